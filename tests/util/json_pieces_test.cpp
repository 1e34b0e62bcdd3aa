#include "util/json_pieces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "util/json_text.h"

namespace tomeliq {
namespace {

std::string jsonString(const std::string& text) { return dumpJson(nlohmann::ordered_json(toValidUtf8(text))); }

// A text of at least `size` bytes made of `unit` over and over, cut short by `cut` bytes, so
// that a part's end falls inside a character or an escape.
std::string repeated(std::string_view unit, size_t size, size_t cut = 0) {
  std::string out;
  while (out.size() < size) out += unit;
  out.resize(out.size() - cut);
  return out;
}

// Long values are kept as views and written out only as the text is read, short ones at once:
// either way, the parts read, the whole text and its length must be the library's bytes.
TEST(JsonPieces, ReadsOutInPartsTheBytesOfTheWholeText) {
  const struct {
    const char* what;
    std::string value;
  } rows[] = {
      {"short", "本文\n"},
      {"empty", ""},
      {"long ASCII", repeated("plain line of text\n", 200 * 1024)},
      {"long Japanese", repeated("本日の作業: 設計レビュー。\n", kLongJsonValue)},
      {"long Japanese cut inside a character", repeated("日報", kLongJsonValue + 3, 1)},
      {"long with control characters and quotes", repeated("\x01\t\"\\q\x1f", 3 * kLongJsonValue)},
      {"long with bad bytes", repeated("a\xff\xe6\x97x\xed\xa0\x80", kLongJsonValue)},
      {"long four-byte characters", repeated("😀", kLongJsonValue + 5)},
  };
  for (const auto& row : rows) {
    auto held = std::make_shared<const std::string>(row.value);
    JsonPieces pieces(std::string(R"({"a":1,"content":")"));
    pieces.appendString(*held);
    pieces.append(R"(","after":)");
    JsonPieces tail;
    tail.push_back('"');
    tail.appendString(*held);
    tail.append("\"}");
    pieces.append(std::move(tail));
    pieces.keep(held);
    const std::string want = R"({"a":1,"content":)" + jsonString(row.value) + R"(,"after":)" + jsonString(row.value) + "}";

    EXPECT_EQ(pieces.joined(), want) << row.what;
    EXPECT_EQ(pieces.size(), want.size()) << row.what;
    for (size_t part : {1u, 4093u, 64u * 1024}) {
      JsonPieces::Reader reader(pieces, part);
      std::string read;
      for (std::string_view next = reader.next(); !next.empty(); next = reader.next()) read += next;
      EXPECT_EQ(read, want) << row.what << ", parts of " << part;
    }
  }
  JsonPieces::Reader empty(JsonPieces{}, 16);
  EXPECT_TRUE(empty.next().empty());
}

}  // namespace
}  // namespace tomeliq
