/*
 * Checks which of a font's localized family names is chosen for a user's list of languages,
 * including the fallback when none of them fits.
 */
#include "desktop/font_family_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tomeliq {
namespace {

TEST(FamilyNameFor, TakesTheUserLanguagesNameElseTheFirst) {
  // The order of names matters: the first is the fallback, so a French user gets "IPAGothic".
  const std::vector<LocalizedFamily> ipa = {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}};
  // zh-tw stands before zh-cn on purpose. A user with zh-cn must get the exact match although
  // zh-tw shares the first subtag and comes earlier; zh-hk has no exact match and takes the zh-tw
  // name.
  const std::vector<LocalizedFamily> chinese = {{"Noto Sans CJK TC", "en"}, {"思源黑體", "zh-tw"}, {"思源黑体", "zh-cn"}};
  struct Row {
    const char* name;
    std::vector<LocalizedFamily> names;
    std::vector<std::string> userLangs;
    std::string expected;
  };
  const Row rows[] = {
      {"Japanese user", ipa, {"ja"}, "IPAゴシック"},
      {"English user", ipa, {"en"}, "IPAGothic"},
      {"a language the font lacks", ipa, {"fr"}, "IPAGothic"},
      {"no language known", ipa, {}, "IPAGothic"},
      {"first wanted language that the font has", ipa, {"fr", "ja", "en"}, "IPAゴシック"},
      {"locale spelling of a tag", chinese, {"zh_CN"}, "思源黑体"},
      {"letter case aside", chinese, {"ZH-TW"}, "思源黑體"},
      {"region given by the user only", ipa, {"ja-jp"}, "IPAゴシック"},
      {"exact tag before a shared first subtag", chinese, {"zh-cn"}, "思源黑体"},
      {"shared first subtag, first such name", chinese, {"zh-hk"}, "思源黑體"},
      {"one name without a language", {{"Foo", ""}}, {"ja"}, "Foo"},
      {"a name without a language never matches an empty tag", {{"Foo", "en"}, {"Bar", ""}}, {""}, "Foo"},
      {"no name", {}, {"ja"}, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(familyNameFor(row.names, row.userLangs), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tomeliq
