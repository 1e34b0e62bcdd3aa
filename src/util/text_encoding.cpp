/*
 * Decides how a file's bytes are encoded and converts them to UTF-8 text and back. Detection and
 * decoding try UTF-8 first, then CP932, and otherwise report unknown, so a decoded file's encoding
 * can be passed to encodeFileText when saving. Utf8Checker does the UTF-8 test on a stream,
 * carrying a cut sequence from one piece to the next.
 */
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

namespace {

// The length of the sequence a lead byte starts; 1 for anything else, which the check refuses.
std::size_t sequenceLength(unsigned char lead) noexcept {
  // 0xC0, 0xC1 and everything above 0xF4 start no well-formed sequence, so they are never held
  // back as unfinished.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

// A failure is final: later pieces are not looked at. A carry left after the last piece makes
// valid() false although feed returned true.
bool Utf8Checker::feed(std::string_view piece) {
  if (!valid_) return false;
  std::string joined;
  std::string_view data = piece;
  if (!carry_.empty()) {
    joined = carry_;
    joined.append(piece);
    data = joined;
  }
  // A sequence that the piece's end cuts off waits for the next piece.
  std::size_t complete = data.size();
  // Looks back for the last lead byte, three bytes at most, since a cut sequence lacks at least
  // one of its four. For an end of E3 81, the second step finds E3, which needs 3 bytes and has 2,
  // so both are carried over.
  for (std::size_t back = 1; back <= 3 && back <= data.size(); ++back) {
    const auto b = static_cast<unsigned char>(data[data.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    if (b >= 0xC0 && sequenceLength(b) > back) complete = data.size() - back;
    break;
  }
  valid_ = isValidUtf8(data.substr(0, complete));
  std::string rest(data.substr(complete));
  carry_ = std::move(rest);
  return valid_;
}

TextEncoding detectEncoding(std::string_view bytes) {
  // The order matters: bytes valid as UTF-8 can also decode as CP932, and plain ASCII counts as
  // UTF-8.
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
    case TextEncoding::unknown: return fail(ErrorKind::readOnly, "文字コードを判別できないファイルには書き込めません");
    case TextEncoding::cp932: break;
  }
  std::size_t bad = 0;
  if (auto bytes = utf8ToCp932(text, bad)) return std::move(*bytes);
  // `bad` may equal text.size() when no single character is to blame; the message then shows
  // U+FFFD.
  const Utf8Step step = bad < text.size() ? decodeUtf8(text.substr(bad)) : Utf8Step{0xFFFD, 0, false};
  const std::string shown = step.valid ? std::string(text.substr(bad, step.length)) : std::string("\xEF\xBF\xBD");
  char code[16];
  // Pads to four digits and takes more when needed: U+00E9, but U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(step.valid ? step.codePoint : 0xFFFD));
  return fail(ErrorKind::invalidInput, "このファイルは Shift_JIS (CP932) で保存されているため、Shift_JIS で表せない文字「" +
                                           shown + "」(" + code + ") を含む内容は保存できません");
}

}  // namespace tomeliq
