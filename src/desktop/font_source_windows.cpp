#include <windows.h>

#include "desktop/font_source.h"
#include "util/wide_text.h"

namespace tomeliq {

const PreferredFonts kSystemPreferredFonts = PreferredFonts::Always;

namespace {

constexpr wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The value names of the Fonts key under one root, in enumeration order. Only the names
// are read, never the data. A key that cannot be opened or enumerated gives nothing.
std::vector<std::string> fontValueNames(HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  DWORD valueCount = 0;
  DWORD maxNameLength = 0;
  std::vector<std::string> names;
  bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount,
                             &maxNameLength, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  std::wstring buffer(static_cast<std::size_t>(maxNameLength) + 1, L'\0');
  for (DWORD i = 0; ok && i < valueCount; ++i) {
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG status = RegEnumValueW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;  // values removed while we read
    if (status != ERROR_SUCCESS) {
      ok = false;
      break;
    }
    names.push_back(toUtf8(std::wstring_view(buffer.data(), length)));
  }
  RegCloseKey(key);
  if (!ok) return {};
  return names;
}

}  // namespace

std::vector<std::string> systemFontNames() {
  std::vector<std::string> names = fontValueNames(HKEY_LOCAL_MACHINE);
  std::vector<std::string> userNames = fontValueNames(HKEY_CURRENT_USER);
  names.insert(names.end(), std::make_move_iterator(userNames.begin()), std::make_move_iterator(userNames.end()));
  return names;
}

}  // namespace tomeliq
