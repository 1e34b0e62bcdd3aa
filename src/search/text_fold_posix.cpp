#include <utf8proc.h>

#include <array>
#include <cstdlib>

#include "search/text_fold.h"
#include "util/utf8_decode.h"

namespace tomeliq {

bool joinsUnit(char32_t c) noexcept {
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
  if (p->combining_class != 0) return true;
  switch (p->boundclass) {
    case UTF8PROC_BOUNDCLASS_EXTEND:
    case UTF8PROC_BOUNDCLASS_SPACINGMARK:
    case UTF8PROC_BOUNDCLASS_ZWJ:
    case UTF8PROC_BOUNDCLASS_V:
    case UTF8PROC_BOUNDCLASS_T:
      return true;
    default:
      return false;
  }
}

namespace {

constexpr auto kFoldOptions =
    static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);

}  // namespace

void foldUnitSlow(std::string_view unit, std::string& out) {
  // A unit is a handful of code points; its decomposition fits on the stack, so the hot
  // path never allocates. A longer one (a long run of marks) goes through utf8proc_map.
  std::array<utf8proc_int32_t, 128> buffer;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(unit.data());
  utf8proc_ssize_t length = utf8proc_decompose(bytes, static_cast<utf8proc_ssize_t>(unit.size()), buffer.data(),
                                               static_cast<utf8proc_ssize_t>(buffer.size()), kFoldOptions);
  if (length >= 0 && length <= static_cast<utf8proc_ssize_t>(buffer.size())) {
    length = utf8proc_normalize_utf32(buffer.data(), length, kFoldOptions);
    if (length >= 0) {
      for (utf8proc_ssize_t k = 0; k < length; ++k) appendUtf8(out, static_cast<char32_t>(buffer[k]));
      return;
    }
  }
  utf8proc_uint8_t* mapped = nullptr;
  if (utf8proc_map(bytes, static_cast<utf8proc_ssize_t>(unit.size()), &mapped, kFoldOptions) >= 0 && mapped) {
    out.append(reinterpret_cast<const char*>(mapped));
  } else {
    out.append(unit);  // not reached for valid UTF-8
  }
  std::free(mapped);
}

}  // namespace tomeliq
