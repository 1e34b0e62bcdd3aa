#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

enum class AppOutput { Inherit, Discard };

// Opens `uri` (file:// for a folder, http(s):// for a link) in the program the desktop has
// for it, through GIO: the default application for its type or scheme (the portal's inside
// a sandbox), started without a shell and not waited for. Fails with ErrorKind::notFound and
// GIO's text when no program is registered for it, with ErrorKind::io when one could not be
// started. With Discard, what a started program prints goes nowhere.
[[nodiscard]] Status openWithDefaultApp(const std::string& uri, AppOutput output);

}  // namespace tomeliq
