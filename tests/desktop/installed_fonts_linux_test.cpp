#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "desktop/installed_fonts.h"
#include "util/unicode_case.h"

namespace tomeliq {
namespace {

// The family names of each font fontconfig's own lister reports, one font a row.
std::vector<std::vector<std::string>> fontsFromFcList() {
  std::vector<std::vector<std::string>> fonts;
  FILE* pipe = popen("fc-list : family 2>/dev/null", "r");
  if (pipe == nullptr) return fonts;
  std::string line;
  int c;
  while ((c = std::fgetc(pipe)) != EOF) {
    if (c == '\n') {
      // A font with several family names lists them comma-separated.
      std::vector<std::string> names;
      std::size_t start = 0;
      while (start <= line.size()) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) comma = line.size();
        names.push_back(line.substr(start, comma - start));
        start = comma + 1;
      }
      fonts.push_back(std::move(names));
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  pclose(pipe);
  return fonts;
}

// Windows' preferred families head the list only where fontconfig has them: the page names
// no family the web view would look up in vain.
TEST(InstalledFonts, FontconfigFamiliesFollowThePreferredOnesItHas) {
  const std::vector<std::string> fonts = getInstalledFonts();
  const std::vector<std::string>& preferred = preferredFonts();
  ASSERT_FALSE(fonts.empty()) << "fontconfig gave no family";
  std::size_t head = 0;
  while (head < fonts.size() && std::find(preferred.begin(), preferred.end(), fonts[head]) != preferred.end()) ++head;
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.begin() + static_cast<long>(head), [&](const std::string& a, const std::string& b) {
    return std::find(preferred.begin(), preferred.end(), a) < std::find(preferred.begin(), preferred.end(), b);
  })) << "the preferred families in their own order";

  const std::vector<std::string> rest(fonts.begin() + static_cast<long>(head), fonts.end());
  EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
  std::set<std::string> keys;
  for (const std::string& font : fonts) {
    EXPECT_TRUE(keys.insert(toLowerUnicode(font)).second) << "twice: " << font;
  }

  const std::vector<std::vector<std::string>> listed = fontsFromFcList();
  if (listed.empty()) GTEST_SKIP() << "fc-list is not installed";
  const std::set<std::string> shown(rest.begin(), rest.end());
  std::set<std::string> known;
  std::set<std::string> preferredKnown;
  for (const std::vector<std::string>& names : listed) {
    // Each font is listed under one of its names, after the same cleanup; a preferred family
    // heads the list already.
    std::set<std::string> cleaned;
    bool preferredName = false;
    for (const std::string& name : names) {
      const std::vector<std::string> alone = fontListFromRawNames({name});
      if (alone.size() > preferred.size()) {
        cleaned.insert(alone.back());
      } else {
        preferredName = true;
        for (const std::string& family : fontListFromRawNames({name}, PreferredFonts::WhenInstalled)) {
          preferredKnown.insert(family);
        }
      }
    }
    known.insert(cleaned.begin(), cleaned.end());
    const auto listedNames = std::count_if(cleaned.begin(), cleaned.end(), [&](const std::string& n) { return shown.contains(n); });
    if (!preferredName) {
      EXPECT_EQ(listedNames, 1) << "font named " << ::testing::PrintToString(names);
    }
  }
  for (const std::string& font : rest) EXPECT_TRUE(known.contains(font)) << "not a font of fc-list: " << font;
  const std::set<std::string> headed(fonts.begin(), fonts.begin() + static_cast<long>(head));
  EXPECT_EQ(headed, preferredKnown) << "the preferred families are those fc-list has";
}

}  // namespace
}  // namespace tomeliq
