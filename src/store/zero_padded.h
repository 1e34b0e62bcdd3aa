#pragma once

#include <cstdint>
#include <string>

namespace tomeliq {

// Appends `value` as "%0*lld" with `width` would print it (the sign counts toward the
// width). Hand-written because the scan formats a date key for every report it meets.
inline void appendZeroPadded(std::string& out, std::int64_t value, int width) {
  if (value >= 0 && value < 10000 && width == 4) {
    const int v = static_cast<int>(value);
    const char digits[4] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                            static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
    out.append(digits, 4);
    return;
  }
  if (value >= 0 && value < 100 && width == 2) {
    const int v = static_cast<int>(value);
    const char digits[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    out.append(digits, 2);
    return;
  }
  char digits[24];
  int n = 0;
  // Work in the negative range so that the smallest int64 needs no special case.
  std::int64_t v = value < 0 ? value : -value;
  do {
    digits[n++] = static_cast<char>('0' - v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) {
    out.push_back('-');
    --width;
  }
  for (int pad = width - n; pad > 0; --pad) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace tomeliq
