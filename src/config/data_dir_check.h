#pragma once

#include <string>
#include <vector>

#include "util/error.h"

namespace tomeliq {

// Whether `dataDir` can be the data folder, tried as the store would use it: an absolute path,
// made with its parents where missing, and taking a new file. Gives the folders it made, the
// deepest first, so that a caller whose next step fails can take them away again
// (removeMadeFolders). Fails naming the folder, having left nothing made:
// "データフォルダには絶対パスを指定してください: <folder>", "データフォルダを作成できません:
// <folder> (<reason>)" or "データフォルダに書き込めません: <folder> (<reason>)".
[[nodiscard]] Result<std::vector<std::string>> checkDataDirUsable(const std::string& dataDir);

// Removes the folders checkDataDirUsable made, each only while it is empty.
void removeMadeFolders(const std::vector<std::string>& made);

}  // namespace tomeliq
