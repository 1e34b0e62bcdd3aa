#include "util/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

TEST(ToValidUtf8, ReplacesEveryBadByteAndKeepsGoodText) {
  struct Row {
    std::string in;
    std::string want;
  };
  const std::string bad = "\xef\xbf\xbd";
  const Row rows[] = {
      {"", ""},
      {"1220-定例.txt", "1220-定例.txt"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},           // four-byte sequence
      {"a\xff" "b", "a" + bad + "b"},
      {"\x80\x80", bad + bad},                            // stray continuation bytes
      {"\xe6\x97", bad + bad},                            // truncated at the end
      {"\xe6\x97x", bad + bad + "x"},                     // truncated before ASCII
      {"\xc0\xaf", bad + bad},                            // overlong slash
      {"\xed\xa0\x80", bad + bad + bad},                  // surrogate half
      {"\xf4\x90\x80\x80", bad + bad + bad + bad},        // beyond U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3)},   // NUL is valid UTF-8
      // Past and across the eight-byte ASCII steps and the three-byte fast path.
      {"abcdefgh\xff", "abcdefgh" + bad},
      {"abcdefg\xffhijklmnop", "abcdefg" + bad + "hijklmnop"},
      {"abcdefgh本日は", "abcdefgh本日は"},
      {"本日\xe6\x97", "本日" + bad + bad},                // cut after whole characters
      {"\xe0\x80\xaf", bad + bad + bad},                  // overlong, lead E0
      {"\xed\x9f\xbf", "\xed\x9f\xbf"},                 // the last character before the surrogates
      {"\xef\xbf\xbf" "abcdefgh", "\xef\xbf\xbf" "abcdefgh"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(toValidUtf8(row.in), row.want) << "input bytes: " << ::testing::PrintToString(row.in);
    EXPECT_EQ(isValidUtf8(row.in), row.in == row.want) << ::testing::PrintToString(row.in);
  }
}

// A long text written out in parts must give, part after part, the bytes written at once, which
// are the library's: a part never ends inside a character or an escape, and each but the last
// is at least the budget and at most one character's output over it.
TEST(AppendJsonStringPart, WritesInPartsTheBytesOfTheWholeString) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string text;
  } rows[] = {
      {"empty", ""},
      {"ASCII", "plain words, spaces and digits 0123456789"},
      {"Japanese", "本日の作業: 設計レビューと実装、テストの追加。"},
      {"four-byte characters", "😀a😀bc😀"},
      {"escapes", "q\"b\\s/\b\f\n\r\t end"},
      {"control characters", "\x01\x02\x1f\x7f\0x"s},
      {"bad bytes", "a\xff\xfe\x80" "b"},
      {"a truncated sequence at the end", "本日\xe6\x97"},
      {"a truncated sequence before ASCII", "\xe6\x97x\xe6"},
      {"a surrogate, an overlong form and past U+10FFFF", "\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80"},
      {"a mix", "行1\t\"引用\"\n\x01😀\xff本文\\"},
  };
  for (const auto& row : rows) {
    const std::string library = dumpJson(nlohmann::ordered_json(toValidUtf8(row.text)));
    const std::string inside = library.substr(1, library.size() - 2);
    std::string whole;
    EXPECT_EQ(appendJsonStringPart(whole, row.text, 0, SIZE_MAX), row.text.size()) << row.what;
    EXPECT_EQ(whole, inside) << row.what;
    for (size_t budget : {1u, 2u, 3u, 4u, 5u, 7u, 64u}) {
      std::string joined;
      size_t at = 0;
      int parts = 0;
      while (at < row.text.size() && parts++ < 1000) {
        std::string part = "kept";
        const size_t next = appendJsonStringPart(part, row.text, at, budget);
        ASSERT_GT(next, at) << row.what << ", budget " << budget;
        part.erase(0, 4);
        if (next < row.text.size()) {
          EXPECT_GE(part.size(), budget) << row.what << ", budget " << budget << " at " << at;
          EXPECT_LT(part.size(), budget + 6) << row.what << ", budget " << budget << " at " << at;
        }
        joined += part;
        at = next;
      }
      EXPECT_EQ(joined, inside) << row.what << ", budget " << budget;
    }
  }
}

TEST(DumpJson, InvalidTextDoesNotThrow) {
  nlohmann::ordered_json value = {{"name", std::string("a\xff")}, {"n", 1}};
  EXPECT_EQ(dumpJson(value), "{\"name\":\"a\xef\xbf\xbd\",\"n\":1}");
}

}  // namespace
}  // namespace tomeliq
