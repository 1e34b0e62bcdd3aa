/*
 * Converts between CP932 and UTF-8 by way of UTF-16, as the Windows calls offer no direct route.
 * Each conversion calls the system twice, first to measure and then to fill a buffer of that size.
 * utf8ToCp932 tries the whole text at once and searches for the offending character only when that
 * fails.
 */
#include <windows.h>

#include <climits>

#include "util/text_encoding.h"
#include "util/utf8_decode.h"
#include "util/wide_text.h"

namespace tomeliq {

namespace {

constexpr UINT kCp932 = 932;

// The CP932 bytes of `wide`; false when a character had to be replaced.
bool cp932Of(std::wstring_view wide, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  // Set by the system when a character has no CP932 form. Without WC_NO_BEST_FIT_CHARS, a similar
  // character could be put in its place and the change go unnoticed.
  BOOL replaced = FALSE;
  const int length = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, &replaced);
  if (length <= 0 || replaced) return false;
  out.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), length,
                      nullptr, &replaced);
  return !replaced;
}

}  // namespace

std::optional<std::string> cp932ToUtf8(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  // The system calls take lengths as int, so longer input is refused before the cast.
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int length =
      MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // MB_ERR_INVALID_CHARS makes invalid bytes fail here instead of being replaced.
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

std::optional<std::string> utf8ToCp932(std::string_view text, std::size_t& badOffset) {
  std::string out;
  // UTF-16 never needs more units than UTF-8 has bytes, so this limit also covers the int cast in
  // cp932Of.
  if (text.size() <= INT_MAX && cp932Of(toWide(text), out)) return out;
  // Find the first character that has no CP932 form, one character at a time.
  std::string one;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = decodeUtf8(text.substr(i));
    // `one` is scratch space; only the success of the conversion counts.
    if (!step.valid || !cp932Of(toWide(text.substr(i, step.length)), one)) {
      badOffset = i;
      return std::nullopt;
    }
    i += step.length;
  }
  // Each character converts alone, as can happen with text over INT_MAX bytes. The end offset
  // tells encodeFileText that there is no character to name.
  badOffset = text.size();
  return std::nullopt;
}

}  // namespace tomeliq
