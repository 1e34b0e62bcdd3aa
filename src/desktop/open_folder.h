#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// Shows the folder in the system's file manager (Windows: explorer.exe; Linux: the program
// the desktop has for folders, through GIO, given the folder as a file:// address). The
// folder is made absolute and no shell sees it, so no folder name can become an option or a
// second command. Does not wait for the file manager; fails when it cannot be started, and on
// Linux with ErrorKind::notFound and "このフォルダを開くプログラムが見つかりません: <folder>"
// when the desktop has no program for folders.
[[nodiscard]] Status openFolderInOS(const std::string& folder);

// The Windows command line that starts explorer.exe on an absolute folder: the folder
// quoted as one argument by the rules the C runtime uses to split a command line
// (backslashes before a quote, or at the end, doubled; quotes escaped).
[[nodiscard]] std::string explorerCommandLine(std::string_view absoluteFolder);

#ifdef _WIN32
// The command line that openFolderInOS runs for `folder`: made absolute against the
// working folder (forward slashes become backslashes, a trailing backslash goes unless
// it is a drive root's), then quoted by explorerCommandLine.
[[nodiscard]] Result<std::string> explorerCommandLineForFolder(const std::string& folder);
#endif

}  // namespace tomeliq
