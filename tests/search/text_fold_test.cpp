/*
 * Pins down the folded form in which text is compared: NFKC normalization, then case folding.
 * Bytes that are not valid UTF-8 must fold to the same text as their repaired form. The callback
 * of foldText must tie each folded piece to the bytes it came from, since folding changes lengths.
 */
#include "search/text_fold.h"
#include "util/json_text.h"
#include "util/unicode_case.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tomeliq {
namespace {

struct FoldRow {
  const char* name;
  std::string text;
  std::string folded;
};

TEST(TextFoldTest, FoldsByNfkcThenCase) {
  // NFKC unifies widths and composes marks but does not merge the two kana scripts, so てすと and テスト
  // stay different terms.
  const std::vector<FoldRow> rows = {
      {"ascii lower case", "Report ABC-12", "report abc-12"},
      {"full-width letters", "ＡＢＣｄｅｆ", "abcdef"},
      {"full-width digits", "１２３", "123"},
      {"half-width katakana", "ﾃｽﾄ", "テスト"},
      {"half-width voiced marks compose", "ｶﾞｷﾞﾊﾟ", "ガギパ"},
      {"combining voiced mark composes", "か\u3099", "が"},
      {"hiragana stays hiragana", "てすと", "てすと"},
      {"katakana stays katakana", "テスト", "テスト"},
      {"ideographic space", "a\u3000b", "a b"},
      {"square unit", "㍿", "株式会社"},
      {"circled digit", "①", "1"},
      {"greek case", "ΣΑΣ", "σασ"},
      {"emoji unchanged", "😀👍🏽", "😀👍🏽"},
      {"line breaks kept", "Ａ\r\nＢ\nC", "a\r\nb\nc"},
      {"kanji and punctuation", "日報、「確認」。", "日報、「確認」。"},
      {"mark after ascii composes", "e\u0301", "\u00e9"},
      {"empty", "", ""},
#ifndef _WIN32
      // utf8proc's full case folding; Windows lowers code point by code point.
      {"full case folding", "Straße", "strasse"},
#endif
  };
  for (const FoldRow& row : rows) {
    EXPECT_EQ(foldedText(row.text), row.folded) << row.name;
  }
}

TEST(TextFoldTest, BytesThatDoNotDecodeFoldAsTheRepairDoes) {
  // Each bad byte is one U+FFFD, as toValidUtf8 shows the line to the user.
  const std::vector<std::string> rows = {
      "ok \xff\xfe bad", "\xc0\xaf overlong", "\xed\xa0\x80 surrogate", "cut \xe3\x81", "\xf4\x90\x80\x80 too high",
      "\x80 stray", "\xe3\x81\x82\xe3 mixed",
  };
  for (const std::string& row : rows) {
    // The expected text is computed by repairing first and lowering after, so this holds the two
    // paths together rather than fixing a literal result.
    EXPECT_EQ(foldedText(row), toLowerUnicode(toValidUtf8(row))) << row;
  }
}

TEST(TextFoldTest, UnitsTraceBackToTheirBytes) {
  std::string out;
  using Unit = std::array<std::size_t, 4>;
  std::vector<Unit> units;
  // A, then ｶ with its mark as one unit, then a kanji.
  std::vector<bool> same;
  // The callback gets the begin and end of a unit in the original, then in the folded text, and
  // whether folding left its bytes as they were.
  foldText("Aｶﾞ日b", out, [&](std::size_t ob, std::size_t oe, std::size_t fb, std::size_t fe, bool s) {
    units.push_back(Unit{ob, oe, fb, fe});
    same.push_back(s);
  });
  EXPECT_EQ(out, "aガ日b");
  // ｶ and its mark are three bytes each, so bytes 1 to 7 fold into the three bytes of ガ at 1 to 4.
  // From there on the folded offsets lag by three: 日 at 7 is found at 4.
  const std::vector<Unit> want = {Unit{0, 1, 0, 1}, Unit{1, 7, 1, 4}, Unit{7, 10, 4, 7}, Unit{10, 11, 7, 8}};
  EXPECT_EQ(units, want);
  EXPECT_EQ(same, (std::vector<bool>{false, false, true, true}));
}

}  // namespace
}  // namespace tomeliq
