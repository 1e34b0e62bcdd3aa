#pragma once

// Windows only: text crosses to the Windows API as UTF-16 and comes back as UTF-8.

#include <string>
#include <string_view>

namespace tomeliq {

// UTF-8 to UTF-16; a byte that is not valid UTF-8 becomes U+FFFD.
[[nodiscard]] std::wstring toWide(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string toUtf8(std::wstring_view text);

// The system's own text for a Windows error code, without the trailing line break.
[[nodiscard]] std::string windowsErrorText(unsigned long code);

}  // namespace tomeliq
