/*
 * Checks that a font family name is written into a style sheet as one CSS string, whatever
 * characters it holds.
 */
#include "desktop/font_stack_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tomeliq {
namespace {

std::string sheet(const std::string& name) {
  return ":root { --system-fonts: " + name + "; --system-mono-fonts: monospace, " + name + "; }";
}

TEST(FontStackStyleTest, NamesTheFamilyAsOneCssString) {
  struct Row {
    const char* name;
    std::string family;
    std::string css;
  };
  // The space after \A in the line break row ends the escape; without it, CSS would read \AB as
  // one hexadecimal code. An empty family gives an empty text, not a sheet with an empty name.
  const std::vector<Row> rows = {
      {"plain", "IPAGothic", sheet(R"("IPAGothic")")},
      {"spaces", "Noto Sans CJK JP", sheet(R"("Noto Sans CJK JP")")},
      {"japanese name", "IPAゴシック", sheet(R"("IPAゴシック")")},
      {"a quote cannot end the string", R"(A"; } * { x: ")", sheet(R"("A\"; } * { x: \"")")},
      {"a backslash stays itself", R"(A\B)", sheet(R"("A\\B")")},
      {"a line break cannot end the declaration", "A\nB", sheet("\"A\\A B\"")},
      {"no family, no sheet", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(fontStackStyleSheet(row.family), row.css) << row.name;
}

}  // namespace
}  // namespace tomeliq
