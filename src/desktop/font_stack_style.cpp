#include "desktop/font_stack_style.h"

#include <cstdio>

namespace tomeliq {

std::string fontStackStyleSheet(std::string_view family) {
  if (family.empty()) return {};
  std::string css = ":root { ";
  css += kSystemFontProperty;
  css += ": \"";
  for (const char c : family) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      css += '\\';
      css += c;
    } else if (b < 0x20 || b == 0x7F) {
      // A control character as a hex escape, ended by the space the escape takes.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%X ", b);
      css += escape;
    } else {
      css += c;
    }
  }
  css += "\"; }";
  return css;
}

}  // namespace tomeliq
