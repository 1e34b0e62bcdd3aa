#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// A JSON text in pieces: bytes of its own, and long string values left as the texts they are,
// escaped only as the text is read out. A report's text of tens of MiB is then held once,
// not a second time escaped beside it.
class JsonPieces {
 public:
  JsonPieces() = default;
  explicit JsonPieces(std::string json);

  // Appends bytes of JSON text.
  void append(std::string_view json);
  void push_back(char c);
  // Appends the inside of the JSON string of `value` (its quotes are the caller's), as
  // appendJsonStringPart writes it. A long value is kept as a view: what holds its bytes must
  // live as long as the pieces (see keep()).
  void appendString(std::string_view value);
  void append(JsonPieces&& more);
  // Holds `owner` as long as the pieces: the record whose texts appendString viewed.
  void keep(std::shared_ptr<const void> owner);

  // The length of the whole text; a long value is written out once to count it.
  [[nodiscard]] std::size_t size() const;
  // The whole text at once.
  [[nodiscard]] std::string joined() const;

  // Reads the text out in order, a part at a time.
  class Reader;

 private:
  // Text of its own, or a long value to write out (never empty: see kLongJsonValue).
  struct Piece {
    std::string json;
    std::string_view value;
    [[nodiscard]] bool isValue() const { return !value.empty(); }
  };
  std::string& ownText();

  std::vector<Piece> pieces_;
  std::vector<std::shared_ptr<const void>> owners_;
};

class JsonPieces::Reader {
 public:
  // Each part but the last is at least `partBytes` long, or one piece of the text's own.
  Reader(JsonPieces pieces, std::size_t partBytes);
  // The next part, valid until the next call; empty once all has been read.
  [[nodiscard]] std::string_view next();

 private:
  JsonPieces pieces_;
  std::size_t partBytes_;
  std::size_t piece_ = 0;
  std::size_t written_ = 0;  // of the long value being written
  std::string part_;
};

// A string value from this length on is kept as a view by JsonPieces::appendString.
inline constexpr std::size_t kLongJsonValue = 64 * 1024;

}  // namespace tomeliq
