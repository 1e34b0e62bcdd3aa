#pragma once

#include <cstdint>
#include <string>

namespace tomeliq {

// The persisted settings. The field order is the order of the keys in config.json.
struct AppConfig {
  std::string DataDir;        // "dataDir": the folder that holds the year folders
  std::string DefaultExt;     // "defaultExt": "txt" or "md", the format of new reports
  std::string DefaultTitle;   // "defaultTitle": title of a new daily report with no predecessor
  std::string FontFamily;     // "fontFamily": the editor's font family
  std::int64_t FontSize = 0;  // "fontSize": the editor's font size in CSS pixels, 10 to 36

  friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

inline constexpr std::int64_t kDefaultFontSize = 14;
inline constexpr std::int64_t kMinFontSize = 10;
inline constexpr std::int64_t kMaxFontSize = 36;
inline constexpr const char* kDefaultFontFamily = "Yu Gothic UI";
inline constexpr const char* kDefaultTitle = "日報";

// The settings a user starts with. The data folder is worked out from the home folder each time.
[[nodiscard]] AppConfig defaultConfig();

// Trims and fills in every field so that no part of the program sees an empty data folder, a
// format other than txt/md or a font size out of range.
[[nodiscard]] AppConfig normalizeConfig(AppConfig config);

}  // namespace tomeliq
