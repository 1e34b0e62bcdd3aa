/*
 * Checks the fast folding of a whole text against foldedText, which serves as the reference
 * result. Each text goes through foldFast, which folds it into Parts and lays the report out in a
 * buffer the test owns. expectSameAsUnitFolding then compares the folded text and walks both texts
 * line by line, mapping each folded line back to its original. Fixed rows cover single folding
 * rules, random mixtures cover how they meet, and a separate test covers input that must be
 * refused.
 */
#include "search/folded_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/text_fold.h"

namespace tomeliq {
namespace {

// The report lies inside storage, so it is valid only as long as this buffer is. Moving a Placed
// keeps the vector's heap block and so the pointer; a copy would still point into the source's
// block.
struct Placed {
  std::vector<std::byte> storage;
  const FoldedReport* report = nullptr;
};

// Folds `text` the fast way and places the result; nothing when it is not valid UTF-8.
std::optional<Placed> foldFast(std::string_view text) {
  FoldedReport::Parts parts;
  if (!parts.foldValid(text)) return std::nullopt;
  Placed p;
  // A byte vector promises no alignment for Stretch, so there is room to shift the start: with an
  // alignment of 8, at most 7 bytes are skipped and the report still fits.
  p.storage.resize(parts.placedBytes() + alignof(FoldedReport::Stretch));
  void* at = p.storage.data();
  std::size_t space = p.storage.size();
  // Moves `at` up to the first aligned address in place, which is why the result is not used.
  std::align(alignof(FoldedReport::Stretch), parts.placedBytes(), at, space);
  p.report = &parts.place(static_cast<std::byte*>(at));
  EXPECT_EQ(p.report->placedBytes(), parts.placedBytes());
  return p;
}

// The fast folding must give exactly what folding unit by unit gives, and every line's
// original must come back as written.
void expectSameAsUnitFolding(std::string_view text, const std::string& name) {
  const auto fast = foldFast(text);
  // A failed ASSERT leaves only this helper, so the caller's loop still goes on to its next text.
  ASSERT_TRUE(fast) << name;
  const std::string_view folded = fast->report->folded();
  ASSERT_EQ(folded, foldedText(text)) << name;
  std::size_t origLine = 0, foldLine = 0;
  for (;;) {
    // After the last line break find gives npos, which min turns into the text's end, so a last
    // line without a break is compared too. Only '\n' splits: in "Ａ\r\nＢ" the first original must
    // come back as "Ａ\r".
    const std::size_t origEnd = std::min(text.find('\n', origLine), text.size());
    const std::size_t foldEnd = std::min(folded.find('\n', foldLine), folded.size());
    EXPECT_EQ(fast->report->original(foldLine, foldEnd), text.substr(origLine, origEnd - origLine))
        << name << ": the line at byte " << origLine;
    // Stops as soon as either text runs out. If folding had lost a line break, folded would end
    // first and the comparison below would fail.
    if (origEnd == text.size() || foldEnd == folded.size()) {
      EXPECT_EQ(origEnd == text.size(), foldEnd == folded.size()) << name << ": lines differ in number";
      break;
    }
    origLine = origEnd + 1;
    foldLine = foldEnd + 1;
  }
}

TEST(FoldedReportTest, FastFoldingIsUnitFolding) {
  struct Row {
    const char* name;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"plain ascii", "report abc-12 done."},
      {"upper case between runs", "the API and Review"},
      {"full-width ascii", "ＡＰＩ（２件）ｒｅｖｉｅｗ"},
      {"half-width kana", "ﾃｽﾄ環境"},
      {"half-width voiced marks at a run's end", "テストｶﾞ\nﾊﾟ"},
      {"combining voiced mark after kana", "ありか\u3099とう"},
      {"combining mark after an ideograph", "日\u0301本"},
      {"combining mark after ascii", "cafe\u0301 ok"},
      {"combining mark after upper case", "A\u030Angstrom"},
      {"marks after a kana that ends the text", "か\u3099\u309A"},
      {"a mark that starts the text", "\u0301abc"},
      {"a mark that starts a line", "ｶ\nﾞ次の行"},
      {"variation selector after an ideograph", "葛\U000E0100城"},
      {"nfkc compatibility forms", "㍿①ﬁ㌔ｷﾛ"},
      {"greek and full case folding", "ΣΑΣ Straße"},
      {"hangul jamo join", "\u1100\u1161\u11A8 한국"},
      {"emoji with skin tone and zwj", "👍🏽 👨‍👩‍👧 ok"},
      {"line breaks of every kind", "Ａ\r\nＢ\n\nC\r\n"},
      {"changes far apart on one line", "ＡＢＣ" + std::string(40, 'x') + "ＤＥＦ"},
      {"changes close together", "Ａx Ｂy Ｃ"},
      {"the replacement character itself", "a\uFFFDb"},
      {"empty", ""},
  };
  for (const Row& row : rows) expectSameAsUnitFolding(row.text, row.name);
}

TEST(FoldedReportTest, FastFoldingRefusesBytesThatDoNotDecode) {
  // Bytes that cannot occur in UTF-8, an overlong form, an encoded surrogate, sequences cut short
  // at the end and a continuation byte with no lead.
  for (const std::string bad : {"ok \xff", "\xc0\xaf", "\xed\xa0\x80", "cut \xe3\x81", "\x80", "あ\xe3"}) {
    EXPECT_FALSE(foldFast(bad)) << bad;
  }
}

// Random texts from the pieces real reports mix, with the marks, forms and line breaks where
// the fast path must hand over to the normaliser.
TEST(FoldedReportTest, FastFoldingMatchesUnitFoldingOverVariedText) {
  const std::vector<std::string> pieces = {
      "作業", "確認", "てすと", "テスト", "ﾃｽﾄ", "ｶﾞ", "ﾊﾟ", "ﾞ", "ﾟ", "\u3099", "\u309A", "\u0301", "\u0308",
      "ＡＰＩ", "API", "api", "Review", "ＰＲ", "１２", "12", "（", "）", "、", "。", "「", "」", "ー", "・", " ",
      "\u3000", "\n", "\r\n", "- ", "㍿", "①", "ﬁ", "Ω", "ß", "ǅ", "é", "e", "A", "\U000E0100", "👍", "🏽", "\u200D",
      "\u1100", "\u1161", "\u11A8", "한", "\uFFFD", "\t", "x"};
  // A fixed seed repeats the same texts on every run with the same standard library, so a failing
  // round can be run again.
  std::mt19937 random(20270104);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 60);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = length(random); k > 0; --k) text += pieces[pick(random)];
    expectSameAsUnitFolding(text, "round " + std::to_string(round) + ": " + text);
    // The first failing round ends the test, as its message already carries the whole text.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tomeliq
