#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

// Where the history lives, outside every data folder so that synced folders stay small:
// <data folder>/Brivane/history.sqlite3, the data folder being $XDG_DATA_HOME when it is set
// and absolute, else $HOME/.local/share (Windows: %LOCALAPPDATA%). Fails when neither is set.
[[nodiscard]] Result<std::string> historyDatabasePath();

}  // namespace tomeliq
