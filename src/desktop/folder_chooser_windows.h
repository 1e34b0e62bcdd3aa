#pragma once

// Windows only: the system's folder chooser, for the Windows window shell.

#include <windows.h>
#include <shobjidl.h>

#include <optional>
#include <string>

#include "util/error.h"

namespace tomeliq {

// Sets `dialog` up for picking one folder: folders only (file-system folders that exist),
// no file-type filter, titled `title`, opened at `startDir` made absolute against the
// working folder.
[[nodiscard]] Status configureFolderChooser(IFileOpenDialog& dialog, const std::string& title,
                                            const std::string& startDir);

// Shows the chooser modal to `owner` and waits until the user closes it: the chosen
// folder's full path, nothing when cancelled, or the chooser's error. Call it on the
// window's user-interface thread.
[[nodiscard]] Result<std::optional<std::string>> showFolderChooser(HWND owner, const std::string& title,
                                                                   const std::string& startDir);

}  // namespace tomeliq
