#include "config/data_dir_check.h"

#include "util/file_io.h"
#include "util/file_version.h"
#include "util/paths.h"

namespace tomeliq {

Result<std::vector<std::string>> checkDataDirUsable(const std::string& dataDir) {
  // A relative folder would follow whatever the working folder of the program happens to be.
  if (!isAbsolutePath(dataDir)) {
    return fail(ErrorKind::invalidInput, "データフォルダには絶対パスを指定してください: " + dataDir);
  }
  // The folders that are missing now, from the data folder up, are the ones this makes.
  std::vector<std::string> made;
  for (std::string at = cleanPath(dataDir);; at = parentDir(at)) {
    auto there = fileVersionOf(at);
    if (!there || *there) break;
    made.push_back(at);
    if (parentDir(at) == at) break;
  }
  if (Status ok = makeDirs(dataDir); !ok) {
    removeMadeFolders(made);
    return fail(ok.error().kind, "データフォルダを作成できません: " + dataDir + " (" + ok.error().message + ")");
  }
  if (Status ok = requireNewFilesIn(dataDir); !ok) {
    removeMadeFolders(made);
    return fail(ok.error().kind, "データフォルダに書き込めません: " + dataDir + " (" + ok.error().message + ")");
  }
  return made;
}

void removeMadeFolders(const std::vector<std::string>& made) {
  for (const std::string& folder : made) removeEmptyFolder(folder);
}

}  // namespace tomeliq
