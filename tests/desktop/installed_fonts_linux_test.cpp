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

// Every family name fontconfig's own lister reports, one raw name per family.
std::vector<std::string> familiesFromFcList() {
  std::vector<std::string> names;
  FILE* pipe = popen("fc-list : family 2>/dev/null", "r");
  if (pipe == nullptr) return names;
  std::string line;
  int c;
  while ((c = std::fgetc(pipe)) != EOF) {
    if (c == '\n') {
      // A font with several family names lists them comma-separated.
      std::size_t start = 0;
      while (start <= line.size()) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) comma = line.size();
        names.push_back(line.substr(start, comma - start));
        start = comma + 1;
      }
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  pclose(pipe);
  return names;
}

TEST(InstalledFonts, FontconfigFamiliesFollowThePreferredOnes) {
  const std::vector<std::string> fonts = getInstalledFonts();
  const std::vector<std::string>& preferred = preferredFonts();
  ASSERT_GT(fonts.size(), preferred.size()) << "fontconfig gave no family";
  EXPECT_TRUE(std::equal(preferred.begin(), preferred.end(), fonts.begin()));

  const std::vector<std::string> rest(fonts.begin() + static_cast<long>(preferred.size()), fonts.end());
  EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
  std::set<std::string> keys;
  for (const std::string& font : fonts) {
    EXPECT_TRUE(keys.insert(toLowerUnicode(font)).second) << "twice: " << font;
  }

  const std::vector<std::string> listed = familiesFromFcList();
  if (listed.empty()) GTEST_SKIP() << "fc-list is not installed";
  // Each family fc-list knows is in the list, after the same cleanup.
  EXPECT_EQ(fontListFromRawNames(listed), fonts);
}

}  // namespace
}  // namespace tomeliq
