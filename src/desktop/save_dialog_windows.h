#pragma once

// Windows only: the system's save dialog, for the Windows window shell.

#include <windows.h>
#include <shobjidl.h>

#include <optional>
#include <string>

#include "util/error.h"

namespace tomeliq {

// Sets `dialog` up for saving one Markdown file: titled `title`, `suggestedName` typed in,
// ".md" added to a name typed without an extension, and the dialog's own question before a
// name that holds a file is taken.
[[nodiscard]] Status configureSaveDialog(IFileSaveDialog& dialog, const std::string& title,
                                         const std::string& suggestedName);

// Shows the dialog modal to `owner` and waits until the user closes it: the chosen file's full
// path, nothing when cancelled, or the dialog's error. Call it on a thread that runs messages.
[[nodiscard]] Result<std::optional<std::string>> showSaveDialog(HWND owner, const std::string& title,
                                                                const std::string& suggestedName);

}  // namespace tomeliq
