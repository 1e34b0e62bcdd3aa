#include "desktop/font_stack_style.h"

#include <cstdio>

namespace tomeliq {

namespace {

// `text` as a CSS string.
std::string cssString(std::string_view text) {
  std::string css = "\"";
  for (const char c : text) {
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
  css += '"';
  return css;
}

}  // namespace

std::string fontStackStyleSheet(std::string_view family) {
  if (family.empty()) return {};
  const std::string name = cssString(family);
  // Text names the family alone: every further family costs the web view another font to
  // set up, and it finds a glyph the family lacks by itself. Code keeps the generic monospace
  // first, for its letters, with the family for its kana.
  return ":root { --system-fonts: " + name + "; --system-mono-fonts: monospace, " + name + "; }";
}

}  // namespace tomeliq
