#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// A report file's bytes as the search reads them: valid UTF-8, every byte that does not
// decode standing as U+FFFD.
[[nodiscard]] std::string searchableText(std::string_view bytes);

}  // namespace tomeliq
