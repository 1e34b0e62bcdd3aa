#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

// %LOCALAPPDATA%, the user's folder for data kept on this machine alone, as UTF-8; an error
// when it is not defined. Windows only.
[[nodiscard]] Result<std::string> localAppDataDir();

}  // namespace tomeliq
