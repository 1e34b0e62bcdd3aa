#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// A report file's bytes as the search folds them: UTF-8 as it is, Shift_JIS (code page 932)
// decoded, and in a file of neither encoding every byte that does not decode as U+FFFD.
[[nodiscard]] std::string searchableText(std::string bytes);

}  // namespace tomeliq
