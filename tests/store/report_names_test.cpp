/*
 * Pins down the text rules that turn dates, titles and extensions into file names, and names back
 * into their parts. The builders clean their input first, so an odd title or extension still gives
 * a usable name. The matchers are strict and return nothing for a name outside the grammar. No
 * test here touches the disk.
 */
#include "store/report_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tomeliq {
namespace {

// Surrounding white space, including the ideographic space, one leading dot and ASCII letter case
// are ignored: " .MD " becomes ".MD", then "MD", then "md". Anything else, even empty input or a
// second dot, falls back to "txt".
TEST(NormalizeExt, OnlyMarkdownSpellingsGiveMd) {
  struct Row {
    std::string in;
    std::string want;
  };
  const Row rows[] = {
      {"md", "md"},       {".md", "md"},   {"Md", "md"},       {" .MD ", "md"},  {"\u3000md\t", "md"},
      {"", "txt"},        {"txt", "txt"},  {"markdown", "txt"}, {"..md", "txt"}, {".mdx", "txt"},
      {"m d", "txt"},     {"md.", "txt"},  {"ｍｄ", "txt"},     {".", "txt"},     {"TXT", "txt"},
  };
  for (const Row& row : rows) EXPECT_EQ(normalizeExt(row.in), row.want) << "input: " << row.in;
}

// Unsafe characters and control codes are deleted, not replaced, so a tab inside a title joins its
// neighbours. At the end, dots and ASCII spaces go together, which turns "end . . ." into "end",
// whereas an ideographic space uncovered by removing a dot remains. Leading dots stay.
TEST(SanitizeTitle, DeletesUnsafeCharactersAndTrims) {
  struct Row {
    std::string in;
    std::string want;
  };
  const Row rows[] = {
      {"  週報: 3/4  ", "週報 34"},
      {"report...", "report"},
      {"...", ""},
      {"   ", ""},
      {"a\tb", "ab"},
      {"a\nb\r\x01\x1f", "ab"},
      {"\\/:*?\"<>|", ""},
      {"..leading", "..leading"},
      {"end . . .", "end"},
      {"定例\u3000.", "定例\u3000"},          // white space is trimmed before the dots
      {"\u3000定例\u3000", "定例"},
      {"／：＊？", "／：＊？"},               // full-width look-alikes stay
      {"a.b", "a.b"},
      {"../../etc", "....etc"},
      {"C:\\Windows", "CWindows"},
      {"x\x7f", "x\x7f"},                     // DEL is not in the deleted set
  };
  for (const Row& row : rows) EXPECT_EQ(sanitizeTitle(row.in), row.want) << "input: " << row.in;
}

// Month and day are padded to two digits. The dash depends on the cleaned title: " ... " is
// reduced to nothing, so 1 and 5 give "0105.md" without a dash.
TEST(BuildFileNames, DailyAndMonthly) {
  struct Row {
    std::int64_t month, day;
    std::string title, ext, want;
  };
  const Row rows[] = {
      {12, 20, "タイトル", "txt", "1220-タイトル.txt"},
      {12, 20, "", "txt", "1220.txt"},
      {12, 20, "a/b", "MD", "1220-ab.md"},
      {1, 5, " ... ", ".md", "0105.md"},
      {3, 9, "x", "html", "0309-x.txt"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(buildDailyFileName(row.month, row.day, row.title, row.ext), row.want) << row.want;
  }
  EXPECT_EQ(buildMonthlyFileName(3, "md"), "03-月報.md");
  EXPECT_EQ(buildMonthlyFileName(12, " TXT"), "12-月報.txt");
  EXPECT_EQ(buildMonthlyFileName(11, "pdf"), "11-月報.txt");
}

// Full-width digits are several bytes each in UTF-8 and do not count as digits. "-202" has the
// right length but is refused for its sign.
TEST(MatchYearFolder, FourAsciiDigitsOnly) {
  EXPECT_EQ(matchYearFolder("2026"), 2026);
  EXPECT_EQ(matchYearFolder("0001"), 1);
  EXPECT_EQ(matchYearFolder("9999"), 9999);
  for (const char* bad : {"", "026", "02026", "2026年", "202a", "２０２６", " 2026", "-202"}) {
    EXPECT_EQ(matchYearFolder(bad), std::nullopt) << bad;
  }
}

// The first dash ends the date and the last ".txt" or ".md" is the extension; all between is
// title. So "1220-メモ.md.txt" has the title "メモ.md", and "1220--.txt" the title "-".
TEST(MatchDailyName, GrammarOfDailyFiles) {
  struct Row {
    std::string name;
    std::int64_t month, day;
    std::string title, ext;
  };
  const Row rows[] = {
      {"1220.txt", 12, 20, "", "txt"},
      {"1220.md", 12, 20, "", "md"},
      {"1220-タイトル.txt", 12, 20, "タイトル", "txt"},
      {"1220-a.b.txt", 12, 20, "a.b", "txt"},
      {"1220-メモ.md.txt", 12, 20, "メモ.md", "txt"},
      {"1220-a-b.md", 12, 20, "a-b", "md"},
      {"1220--.txt", 12, 20, "-", "txt"},
      {"1220-.md.txt", 12, 20, ".md", "txt"},
      {"0230.txt", 2, 30, "", "txt"},          // the grammar checks digits only, not dates
      {"9999.md", 99, 99, "", "md"},
      {"1220-\xff\xfe.txt", 12, 20, "\xff\xfe", "txt"},  // any bytes in the title
  };
  for (const Row& row : rows) {
    const auto got = matchDailyName(row.name);
    ASSERT_TRUE(got) << row.name;
    EXPECT_EQ(got->month, row.month) << row.name;
    EXPECT_EQ(got->day, row.day) << row.name;
    EXPECT_EQ(got->title, row.title) << row.name;
    EXPECT_EQ(got->ext, row.ext) << row.name;
  }
  // A dash needs at least one byte of title after it. The monthly name in this list shows that the
  // daily grammar does not claim monthly files.
  for (const char* bad : {"1220.TXT", "1220.Md", "1220.markdown", "1220-.txt", "1220-.md", "122.txt",
                          "12200.txt", "１２２０.txt", "1220", "1220.", ".1220.txt", "1220 .txt",
                          "1220_x.txt", "1220.txt.bak", "12-月報.txt", "1220.txt ", "x1220.txt", ""}) {
    EXPECT_EQ(matchDailyName(bad), std::nullopt) << bad;
  }
}

// The middle part is fixed, so any other word, added title or missing dash is refused. Digits must
// be two ASCII ones and the extension lower case.
TEST(MatchMonthlyName, GrammarOfMonthlyFiles) {
  const auto md = matchMonthlyName("12-月報.md");
  ASSERT_TRUE(md);
  EXPECT_EQ(md->month, 12);
  EXPECT_EQ(md->ext, "md");
  const auto txt = matchMonthlyName("03-月報.txt");
  ASSERT_TRUE(txt);
  EXPECT_EQ(txt->month, 3);
  EXPECT_EQ(txt->ext, "txt");
  EXPECT_EQ(matchMonthlyName("13-月報.txt")->month, 13);  // range is the scan's business
  for (const char* bad : {"12-月報.TXT", "3-月報.md", "012-月報.md", "12-月報-x.md", "12月報.md", "12-月報.md.txt2",
                          "12-日報.md", "12-月報", "12-月報.txt.md.x", "１２-月報.md", "12-月報 .md"}) {
    EXPECT_EQ(matchMonthlyName(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tomeliq
