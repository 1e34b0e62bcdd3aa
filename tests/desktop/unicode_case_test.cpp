#include "util/unicode_case.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

// Font families count as one when their lower-case forms agree: letters of every script
// map, text without case and bytes that are not UTF-8 stay.
TEST(ToLowerUnicode, MapsEachCodePointToItsLowerCase) {
  struct Row {
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"SEGOE Print 123", "segoe print 123"},
      {"\xC3\x84RIAL \xC3\x96", "\xC3\xA4rial \xC3\xB6"},                // Ä Ö
      {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"},          // ΣΟΦ (no final-sigma rule)
      {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},          // МИР
      {"\xEF\xBC\xAD\xEF\xBC\xB3", "\xEF\xBD\x8D\xEF\xBD\x93"},          // full-width ＭＳ
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                          // Deseret, outside the BMP
      {"\xE6\x98\x8E\xE6\x9C\x9D \xE3\x82\xA2", "\xE6\x98\x8E\xE6\x9C\x9D \xE3\x82\xA2"},  // no case
#ifndef _WIN32
      // utf8proc's tables; Windows' own (wine's at least) keep these two as they are.
      {"I\xC4\xB0", "ii"},                    // İ maps simply to i, not to i + combining dot
      {"\xE1\xBA\x9E", "\xC3\x9F"},           // capital sharp s
#endif
      {"A\xFF" "B\xC3", "a\xFF" "b\xC3"},     // bytes that are not UTF-8 stay
      {"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(toLowerUnicode(row.text), row.expected) << "text: " << row.text;
  }
}

}  // namespace
}  // namespace tomeliq
