#include "desktop/font_stack_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tomeliq {
namespace {

TEST(FontStackStyleTest, NamesTheFamilyAsOneCssString) {
  struct Row {
    const char* name;
    std::string family;
    std::string css;
  };
  const std::vector<Row> rows = {
      {"plain", "IPAGothic", R"(:root { --system-font: "IPAGothic"; })"},
      {"spaces and Japanese", "Noto Sans CJK JP", R"(:root { --system-font: "Noto Sans CJK JP"; })"},
      {"japanese name", "IPAゴシック", R"(:root { --system-font: "IPAゴシック"; })"},
      {"a quote cannot end the string", R"(A"; } * { x: ")", R"(:root { --system-font: "A\"; } * { x: \""; })"},
      {"a backslash stays itself", R"(A\B)", R"(:root { --system-font: "A\\B"; })"},
      {"a line break cannot end the declaration", "A\nB", ":root { --system-font: \"A\\A B\"; }"},
      {"no family, no sheet", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(fontStackStyleSheet(row.family), row.css) << row.name;
}

}  // namespace
}  // namespace tomeliq
