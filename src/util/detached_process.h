#pragma once

#include <string>

namespace tomeliq {

enum class ChildOutput { Inherit, Discard };

// Starts `program`, found on PATH, with `argument` as its one argument: no shell, so the
// argument can never become a second command. The child starts with no blocked signals
// and SIGPIPE at its default, whatever the calling thread has set up. It is not waited
// for, but reaped when it ends, so no zombie stays. Answers 0, or the errno of the start.
[[nodiscard]] int startDetached(const char* program, const std::string& argument, ChildOutput output);

}  // namespace tomeliq
