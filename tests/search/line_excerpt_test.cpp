/*
 * Checks how a line and its search terms become an excerpt: the text shown, the ranges to mark in
 * it, and the column and length of the first match. Short lines must come back unchanged with
 * their matches placed in UTF-16 units, while long ones are cut around the first match.
 */
#include "search/line_excerpt.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "search/search_query.h"

namespace tomeliq {
namespace {

using Matches = std::vector<std::array<std::int64_t, 2>>;

std::vector<std::string> termsOf(const std::string& query) { return parseSearchQuery(query).value(); }

// Ranges are half-open and count units of the line as written, not of its folded form. In
// "😀ABC😀abc" each emoji takes two units, giving {2, 5} and {7, 10}. "ｶﾞｽ" folds to two characters
// but covers three units, so {0, 3}. Matches come in line order, whatever the order of the terms.
TEST(LineExcerptTest, MarksMatchesInUtf16OfTheLineAsWritten) {
  struct Row {
    const char* name;
    std::string line;
    std::string query;
    Matches matches;
  };
  const std::vector<Row> rows = {
      {"plain", "今日の会議は長い", "会議", {{3, 5}}},
      {"case", "Review the API, api and Api", "API", {{11, 14}, {16, 19}, {24, 27}}},
      {"full-width letters match half-width", "ＡＢＣ社とABC社", "abc", {{0, 3}, {5, 8}}},
      {"half-width katakana", "ﾃｽﾄ環境でテスト", "テスト", {{0, 3}, {6, 9}}},
      {"voiced half-width katakana is one match", "ｶﾞｽ代", "ガス", {{0, 3}}},
      {"hiragana does not match katakana", "てすと", "テスト", {}},
      {"emoji before shift by two", "😀ABC😀abc", "abc", {{2, 5}, {7, 10}}},
      {"emoji as the term", "晴れ😀のち😀", "😀", {{2, 4}, {6, 8}}},
      {"two terms", "会議の資料", "資料 会議", {{0, 2}, {3, 5}}},
      {"overlapping terms merge", "abcdef", "abcd cdef", {{0, 6}}},
      {"a unit that folds to many is marked whole", "㍿と株式会社", "式会", {{0, 1}, {3, 5}}},
  };
  for (const Row& row : rows) {
    const LineExcerpt e = excerptLine(row.line, termsOf(row.query));
    EXPECT_EQ(e.text, row.line) << row.name;
    EXPECT_EQ(e.matches, row.matches) << row.name;
    // Rows without a match say nothing about column and length.
    if (!row.matches.empty()) {
      EXPECT_EQ(e.column, row.matches[0][0]) << row.name;
      EXPECT_EQ(e.length, row.matches[0][1] - row.matches[0][0]) << row.name;
    }
  }
}

TEST(LineExcerptTest, CutsALongLineAroundTheFirstMatch) {
  std::string before, after;
  for (int i = 0; i < 300; ++i) before += "あ";
  for (int i = 0; i < 300; ++i) after += "😀";
  const LineExcerpt e = excerptLine(before + "検索" + after, termsOf("検索"));
  // The column counts from the start of the whole line, past 300 one-unit characters, whereas
  // matches count within the cut text.
  EXPECT_EQ(e.column, 300);
  EXPECT_EQ(e.length, 2);
  ASSERT_EQ(e.matches.size(), 1u);
  // The excerpt starts 50 characters before the match, after the "…" mark.
  EXPECT_EQ(e.matches[0], (std::array<std::int64_t, 2>{51, 53}));
  EXPECT_TRUE(e.text.starts_with("\u2026あ"));
  EXPECT_TRUE(e.text.ends_with("😀\u2026"));
  std::size_t codePoints = 0;
  // Counts every byte that is not a UTF-8 continuation byte, so one per code point. The limit is
  // thus in characters: an emoji counts once here though it takes two UTF-16 units. The 2 added
  // below are the "…" marks.
  for (unsigned char c : e.text) codePoints += (c & 0xC0) != 0x80;
  EXPECT_EQ(codePoints, kExcerptLength + 2);

  // A match at the end keeps the excerpt full length, ending at the line's end.
  const LineExcerpt tail = excerptLine(before + "検索", termsOf("検索"));
  EXPECT_TRUE(tail.text.ends_with("検索"));
  ASSERT_EQ(tail.matches.size(), 1u);
  // One "…" and 198 characters come before the match, so it starts at 199; with its own two
  // characters that makes 200 kept from the line.
  EXPECT_EQ(tail.matches[0], (std::array<std::int64_t, 2>{199, 201}));
}

}  // namespace
}  // namespace tomeliq
