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

TEST(DumpJson, InvalidTextDoesNotThrow) {
  nlohmann::ordered_json value = {{"name", std::string("a\xff")}, {"n", 1}};
  EXPECT_EQ(dumpJson(value), "{\"name\":\"a\xef\xbf\xbd\",\"n\":1}");
}

}  // namespace
}  // namespace tomeliq
