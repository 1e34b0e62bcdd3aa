/*
 * Checks how typed search text becomes a list of terms: it is split at white space, ASCII and
 * ideographic alike, each term is folded, and a term that turns up again after folding is kept
 * once. Text over the length limit is refused as invalid input.
 */
#include "search/search_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tomeliq {
namespace {

using Terms = std::vector<std::string>;

TEST(SearchQueryTest, SplitsAtTheStoresWhiteSpaceAndFolds) {
  struct Row {
    const char* name;
    std::string query;
    Terms terms;
  };
  const std::vector<Row> rows = {
      {"one term", "会議", {"会議"}},
      {"ascii space", "会議 ABC", {"会議", "abc"}},
      {"ideographic space", "会議\u3000ＡＢＣ", {"会議", "abc"}},
      {"tabs and line breaks", "\t会議\n資料\r\n", {"会議", "資料"}},
      {"runs of white space", "  a \u3000\u3000 b  ", {"a", "b"}},
      {"repeated term once", "ABC abc ａｂｃ", {"abc"}},
      {"half-width katakana", "ﾃｽﾄ", {"テスト"}},
      {"empty", "", {}},
      {"white space only", " \u3000\t", {}},
  };
  for (const Row& row : rows) {
    // Text holding nothing but white space succeeds with an empty list; it is not an error.
    auto terms = parseSearchQuery(row.query);
    ASSERT_TRUE(terms) << row.name << ": " << terms.error().message;
    EXPECT_EQ(*terms, row.terms) << row.name;
  }
}

TEST(SearchQueryTest, RefusesQueriesOverTheLimit) {
  std::string longest;
  // Each あ takes three bytes in UTF-8, so 256 of them are 768 bytes and still pass: the limit
  // counts characters.
  for (std::size_t i = 0; i < kMaxQueryLength; ++i) longest += "あ";
  EXPECT_TRUE(parseSearchQuery(longest));
  auto refused = parseSearchQuery(longest + "い");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "検索語が長すぎます（256文字まで、入力は257文字）");
  EXPECT_TRUE(refused.error().is(ErrorKind::invalidInput));
  // White space counts: the user typed it.
  EXPECT_FALSE(parseSearchQuery(std::string(kMaxQueryLength + 1, ' ')));
}

}  // namespace
}  // namespace tomeliq
