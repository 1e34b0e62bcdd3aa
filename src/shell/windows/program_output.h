#pragma once

// Windows only: where a program without a console window says things.

#include <string>

namespace tomeliq {

// Makes stdout and stderr reach the caller when there is one: handles the starter redirected
// (a pipe or a file, as tests and scripts give) are used as they are, and otherwise the
// console of a command prompt that started the program, if any. Started from Explorer there
// is neither, and printing goes nowhere. Call first thing.
void connectStandardOutput();

// True when stdout, or stderr, reaches someone (see connectStandardOutput).
[[nodiscard]] bool standardOutputConnected();
[[nodiscard]] bool standardErrorConnected();

// Tells the user `text` in a message box titled Tomeliq (an error's icon when `isError`).
// Shows nothing and writes the text as one line to stderr instead when TOMELIQ_MESSAGES_TO_STDERR
// is set, which only tests do, so that they can read what the user would have been told.
void tellUser(const std::string& text, bool isError);

}  // namespace tomeliq
