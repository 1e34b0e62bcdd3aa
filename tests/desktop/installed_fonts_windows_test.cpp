/*
 * Checks the font list built from the Windows registry. The fonts of the machine are not known in
 * advance, so the first test looks mostly at properties that must hold for whatever is installed:
 * preferred families first, the rest sorted, no letter-case twins, no leftovers of raw names. The
 * second test registers values of its own under the current user's key and follows them into the
 * list.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "desktop/installed_fonts.h"
#include "util/unicode_case.h"

namespace tomeliq {
namespace {

constexpr wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Registers value names under the user's own Fonts key for the test's lifetime.
class UserFontValues {
 public:
  explicit UserFontValues(std::vector<std::wstring> names) : names_(std::move(names)) {
    DWORD disposition = 0;
    // Opens the key or creates it; the disposition tells which, and the destructor relies on that.
    ok_ = RegCreateKeyExW(HKEY_CURRENT_USER, kFontsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                          &disposition) == ERROR_SUCCESS;
    created_ = disposition == REG_CREATED_NEW_KEY;
    static const wchar_t kData[] = L"tomeliq-test.ttf";
    for (const std::wstring& name : names_) {
      // After a failure the && skips the remaining writes, so a key that could not be opened is
      // not used. The size counts the terminating null, which REG_SZ data should include.
      ok_ = ok_ && RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kData),
                                  sizeof kData) == ERROR_SUCCESS;
    }
  }
  ~UserFontValues() {
    if (key_ == nullptr) return;
    for (const std::wstring& name : names_) RegDeleteValueW(key_, name.c_str());
    RegCloseKey(key_);
    // Only a key that this object created is deleted, so one that was there before stays with its
    // other values.
    if (created_) RegDeleteKeyW(HKEY_CURRENT_USER, kFontsKey);
  }
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  std::vector<std::wstring> names_;
  HKEY key_ = nullptr;
  bool created_ = false;
  bool ok_ = false;
};

bool endsWithStyleWord(const std::string& name) {
  // The leading space is part of the match: a family such as "ArialBold" is not reported.
  for (const char* word : {" Bold", " Italic", " Regular", " Light", " Medium", " Black", " Thin"}) {
    if (name.ends_with(word)) return true;
  }
  return false;
}

TEST(InstalledFontsFromRegistry, PreferredFamiliesThenTheSystemsCleaned) {
  const std::vector<std::string> fonts = getInstalledFonts();
  const std::vector<std::string>& preferred = preferredFonts();
  // Must stop the test on failure: the comparison and the iterator arithmetic below need at least
  // as many fonts as there are preferred families.
  ASSERT_GT(fonts.size(), preferred.size()) << "the Fonts key gave no family";
  EXPECT_TRUE(std::equal(preferred.begin(), preferred.end(), fonts.begin()));

  const std::vector<std::string> rest(fonts.begin() + static_cast<long>(preferred.size()), fonts.end());
  EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
  std::set<std::string> keys;
  for (const std::string& font : fonts) {
    EXPECT_TRUE(keys.insert(toLowerUnicode(font)).second) << "twice: " << font;
    EXPECT_EQ(font.find("(TrueType)"), std::string::npos) << font;
    EXPECT_FALSE(endsWithStyleWord(font)) << font;
    EXPECT_NE(font.front(), '@') << font;
  }
  // Wine registers its bitmap fonts; Windows has the first two as well.
  for (const char* family : {"MS Sans Serif", "MS Serif"}) {
    EXPECT_NE(std::find(rest.begin(), rest.end(), family), rest.end()) << family;
  }
}

TEST(InstalledFontsFromRegistry, UserFontsCountAndAreCleanedToo) {
  // The first value holds a face and its vertical "@" twin. The second cleans down to the same
  // name in lower case and loses to the capital T, which sorts first, so one spelling is expected
  // once and the other not at all.
  UserFontValues values({L"Tomeliq Probe \u65E5\u672C & @Tomeliq Probe \u65E5\u672C (TrueType)",
                         L"tomeliq probe \u65E5\u672C Bold Italic (OpenType)", L"Tomeliq Zeta Light"});
  ASSERT_TRUE(values.ok());
  const std::vector<std::string> fonts = getInstalledFonts();
  const std::string probe = "Tomeliq Probe \xE6\x97\xA5\xE6\x9C\xAC";
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), probe), 1);
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), "tomeliq probe \xE6\x97\xA5\xE6\x9C\xAC"), 0);
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), "Tomeliq Zeta"), 1);
}

}  // namespace
}  // namespace tomeliq
