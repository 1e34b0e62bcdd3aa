/*
 * Checks how raw font names turn into the list of families offered, using fixed names so that the
 * fonts of the machine do not matter. A raw name may hold several faces joined by "&" and end in a
 * parenthesised group; its pieces are trimmed, stripped of style words, freed of duplicates and
 * sorted. Preferred families come before the rest, either the whole set or, on request, only those
 * found among the names.
 */
#include "desktop/installed_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tomeliq {
namespace {

// Both order and spelling are part of the expectation, since the lists below are compared element
// by element.
const std::vector<std::string> kPreferred = {
    "Yu Gothic UI", "Yu Gothic", "Meiryo",    "BIZ UDPGothic", "BIZ UDGothic", "BIZ UDPMincho",
    "Yu Mincho",    "MS Gothic", "MS Mincho", "Cascadia Mono", "Consolas",     "Segoe UI",
};

TEST(TrimFontStyleSuffix, CutsTrailingStyleWords) {
  struct Row {
    std::string name;
    std::string expected;
  };
  // Style words come off the end one after another until none matches: "Foo Thin Medium Light"
  // loses Light, Medium and Thin. The cut stops where nothing would be left, so "Bold Bold" ends
  // as "Bold".
  const Row rows[] = {
      {"Meiryo UI Bold Italic", "Meiryo UI"},
      {"Segoe UI Semibold Italic", "Segoe UI"},  // " Italic" first, then " Semibold"
      {"Yu Gothic UI Semilight", "Yu Gothic UI"},
      {"Arial Black", "Arial"},
      {"Segoe UI Variable Display", "Segoe UI Variable Display"},
      {"Foo SemiBold Italic", "Foo"},
      {"Foo Regular Bold", "Foo"},
      {"Foo Thin Medium Light", "Foo"},
      {"Foo  \xE3\x80\x80 Bold", "Foo"},  // white space before the cut word goes, U+3000 too
      {"Arial bold", "Arial bold"},        // letter case counts
      {"ArialBold", "ArialBold"},          // the word needs its space
      {"Bold", "Bold"},
      {" Bold", " Bold"},  // a suffix is cut only when something is left
      {"X Bold", "X"},
      {"Bold Bold", "Bold"},
      {"Foo Bold Extra", "Foo Bold Extra"},
      {"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(trimFontStyleSuffix(row.name), row.expected) << "name: \"" << row.name << "\"";
  }
}

TEST(FontList, PreferredFamiliesHeadTheList) {
  EXPECT_EQ(preferredFonts(), kPreferred);
  // By default the preferred families are listed even when no font name was given.
  EXPECT_EQ(fontListFromRawNames({}), kPreferred);
}

TEST(FontList, CleansRawNamesAfterThePreferredFamilies) {
  struct Row {
    std::string what;
    std::vector<std::string> raw;
    std::vector<std::string> expectedAfterPreferred;
  };
  // Sorting is by byte, so "SEGOE PRINT" comes before "Segoe Print" ('E' is 0x45, 'e' is 0x65) and
  // is the twin that stays; the full-width name starts with 0xEF and goes last. The group that is
  // dropped may contain "(" but not ")": "Foo ((X)" becomes "Foo", while "Foo (Bar) (TrueType)"
  // keeps "(Bar)".
  const Row rows[] = {
      {"joined faces, preferred one not repeated",
       {"MS Gothic & MS UI Gothic & MS PGothic (TrueType)"},
       {"MS PGothic", "MS UI Gothic"}},
      {"vertical faces only", {"@MS Gothic & @MS PGothic (TrueType)"}, {}},
      {"style words reduce to a preferred family", {"Yu Gothic UI Semilight (TrueType)"}, {}},
      {"letter-case twins: the one sorting first wins", {"Segoe Print", "SEGOE PRINT"}, {"SEGOE PRINT"}},
      {"letter-case twin of a preferred family", {"yu gothic", "MEIRYO (TrueType)"}, {}},
      {"non-ASCII letter-case twins", {"\xC3\xA4rial", "\xC3\x84rial"}, {"\xC3\x84rial"}},
      {"only a parenthesised group", {"(TrueType)", "  (OpenType)  "}, {}},
      {"only the last group goes", {"Foo (Bar) (TrueType)"}, {"Foo (Bar)"}},
      {"a group not at the end stays", {"Foo (Bar) Baz"}, {"Foo (Bar) Baz"}},
      {"a group holding an open parenthesis", {"Foo ((X)"}, {"Foo"}},
      {"unclosed group stays", {"Foo (Bar"}, {"Foo (Bar"}},
      {"ASCII white space around the group", {"Gadugi\t(TrueType)\r\n"}, {"Gadugi"}},
      {"Unicode white space is trimmed from each piece",
       {"\xE3\x80\x80 Foo \xC2\xA0& \xE2\x80\x83 (TrueType)"},
       {"Foo"}},
      {"style words of each piece",
       {"Arial Bold Italic & Arial Narrow (TrueType)", "Arial Black (TrueType)"},
       {"Arial", "Arial Narrow"}},
      {"byte order, upper case before lower case",
       {"zeta", "\xEF\xBC\xAD\xEF\xBC\xB3 Mincho", "beta", "Alpha", "Zulu"},
       {"Alpha", "Zulu", "beta", "zeta", "\xEF\xBC\xAD\xEF\xBC\xB3 Mincho"}},
      {"duplicates kept once", {"Tahoma (TrueType)", "Tahoma", "Tahoma Bold (TrueType)"}, {"Tahoma"}},
      {"empty pieces", {"&&", "", " & Webdings & "}, {"Webdings"}},
  };
  for (const Row& row : rows) {
    // Rows spell only what follows the preferred families; one of those repeated further down
    // would make the lists differ.
    std::vector<std::string> expected = kPreferred;
    expected.insert(expected.end(), row.expectedAfterPreferred.begin(), row.expectedAfterPreferred.end());
    EXPECT_EQ(fontListFromRawNames(row.raw), expected) << row.what;
  }
}

TEST(FontList, PreferredFamiliesWhenInstalledAreThoseAmongTheNames) {
  struct Row {
    std::string what;
    std::vector<std::string> raw;
    std::vector<std::string> expected;
  };
  // Preferred families keep their fixed order, not that of the input: "Segoe UI" is given before
  // "Meiryo" but listed after it. The match is on the whole cleaned name, so "Meiryo UI" does not
  // bring in "Meiryo" and is sorted among the others.
  const Row rows[] = {
      {"no names, no families", {}, {}},
      {"none preferred", {"IPAGothic", "DejaVu Sans"}, {"DejaVu Sans", "IPAGothic"}},
      {"a preferred family first, in its own place among them",
       {"IPAGothic", "Segoe UI", "Meiryo"},
       {"Meiryo", "Segoe UI", "IPAGothic"}},
      {"a letter-case twin counts, spelled as preferred", {"meiryo", "MS GOTHIC"}, {"Meiryo", "MS Gothic"}},
      {"style words reduce to a preferred family", {"Yu Gothic UI Semilight"}, {"Yu Gothic UI"}},
      {"a longer name is not the family", {"Yu Gothic UI Variable", "Meiryo UI"}, {"Meiryo UI", "Yu Gothic UI Variable"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fontListFromRawNames(row.raw, PreferredFonts::WhenInstalled), row.expected) << row.what;
  }
}

}  // namespace
}  // namespace tomeliq
