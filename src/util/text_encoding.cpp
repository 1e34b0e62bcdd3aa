#include "util/text_encoding.h"

#include <cstdio>

#include "util/json_text.h"
#include "util/utf8_decode.h"

namespace tomeliq {

const char* encodingName(TextEncoding encoding) noexcept {
  switch (encoding) {
    case TextEncoding::utf8: return "utf-8";
    case TextEncoding::cp932: return "cp932";
    case TextEncoding::unknown: return "unknown";
  }
  return "unknown";
}

TextEncoding detectEncoding(std::string_view bytes) {
  if (isValidUtf8(bytes)) return TextEncoding::utf8;
  if (cp932ToUtf8(bytes)) return TextEncoding::cp932;
  return TextEncoding::unknown;
}

DecodedText decodeFileText(std::string bytes) {
  if (isValidUtf8(bytes)) return {std::move(bytes), TextEncoding::utf8};
  if (auto text = cp932ToUtf8(bytes)) return {std::move(*text), TextEncoding::cp932};
  return {toValidUtf8(bytes), TextEncoding::unknown};
}

Result<std::string> encodeFileText(std::string_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::utf8: return std::string(text);
    case TextEncoding::unknown: return fail("文字コードを判別できないファイルには書き込めません");
    case TextEncoding::cp932: break;
  }
  std::size_t bad = 0;
  if (auto bytes = utf8ToCp932(text, bad)) return std::move(*bytes);
  const Utf8Step step = bad < text.size() ? decodeUtf8(text.substr(bad)) : Utf8Step{0xFFFD, 0, false};
  const std::string shown = step.valid ? std::string(text.substr(bad, step.length)) : std::string("\xEF\xBF\xBD");
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(step.valid ? step.codePoint : 0xFFFD));
  return fail("このファイルは Shift_JIS (CP932) で保存されているため、Shift_JIS で表せない文字「" + shown + "」(" +
              code + ") を含む内容は保存できません");
}

}  // namespace tomeliq
