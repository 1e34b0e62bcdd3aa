/*
 * Maps one code point to lower case through utf8proc's own tables.
 */
#include <utf8proc.h>

#include "util/unicode_case.h"

namespace tomeliq {

char32_t lowerCodePoint(char32_t c) noexcept {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

}  // namespace tomeliq
