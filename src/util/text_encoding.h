#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// The encodings a report file is kept in. A file is read as UTF-8 when its bytes are valid
// UTF-8 (a byte-order mark included, kept as text), else as code page 932 (Shift_JIS as
// Windows writes it) when they decode as such; anything else cannot be written back safely.
enum class TextEncoding { utf8, cp932, unknown };

// The record's name of the encoding: "utf-8", "cp932" or "unknown".
[[nodiscard]] const char* encodingName(TextEncoding encoding) noexcept;

// The encoding of a file's bytes, by the rule above.
[[nodiscard]] TextEncoding detectEncoding(std::string_view bytes);

// Whether bytes handed over piece by piece are valid UTF-8, a sequence cut between two pieces
// included, without holding them.
class Utf8Checker {
 public:
  // Takes the next piece; false once the bytes so far are not UTF-8.
  bool feed(std::string_view piece);
  // Whether all the bytes fed were valid UTF-8.
  [[nodiscard]] bool valid() const noexcept { return valid_ && carry_.empty(); }

 private:
  std::string carry_;  // the start of a sequence the next piece finishes
  bool valid_ = true;
};

struct DecodedText {
  std::string text;  // UTF-8; for an unknown encoding, every invalid byte shown as U+FFFD
  TextEncoding encoding = TextEncoding::utf8;
};

// The text of a file's bytes, by the rule above.
[[nodiscard]] DecodedText decodeFileText(std::string bytes);

// The bytes of UTF-8 `text` in `encoding`. For code page 932, a character it cannot hold is
// an error that names it; nothing is encoded then. An unknown encoding is an error.
[[nodiscard]] Result<std::string> encodeFileText(std::string_view text, TextEncoding encoding);

// The platform's code page 932 conversions (iconv, or MultiByteToWideChar and
// WideCharToMultiByte on Windows).
// The UTF-8 text of CP932 bytes; nothing when the bytes are not valid CP932.
[[nodiscard]] std::optional<std::string> cp932ToUtf8(std::string_view bytes);
// The CP932 bytes of valid UTF-8 text; nothing when a character has no CP932 form, with
// `badOffset` set to the byte offset of the first such character in `text`.
[[nodiscard]] std::optional<std::string> utf8ToCp932(std::string_view text, std::size_t& badOffset);

}  // namespace tomeliq
