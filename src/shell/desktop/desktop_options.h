#pragma once

#include <string>
#include <vector>

#include "util/error.h"

namespace tomeliq {

// What `tomeliq` was asked to do.
enum class DesktopRequest { OpenWindow, ShowHelp, ShowVersion };

// Reads `--help` (also `-h`) and `--version`; the first of them decides. Anything else fails with
// a message naming it and the usage line.
[[nodiscard]] Result<DesktopRequest> parseDesktopOptions(const std::vector<std::string>& args);

// What `tomeliq --help` prints.
[[nodiscard]] std::string desktopHelpText();

}  // namespace tomeliq
