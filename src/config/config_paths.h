#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

// Where this user's settings live: <configuration folder>/Brivane/config.json. The
// configuration folder is $XDG_CONFIG_HOME when it is set and absolute, else $HOME/.config
// (Windows: %AppData%). Fails when neither can be determined.
[[nodiscard]] Result<std::string> configFilePath();

// <home>/Documents/DailyReport, the home folder being $HOME (Windows: %USERPROFILE%); just
// "DailyReport", relative to the working folder, when the home folder is unset or empty.
[[nodiscard]] std::string defaultDataDir();

}  // namespace tomeliq
