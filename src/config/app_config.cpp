/*
 * Supplies the starting settings and repairs given ones field by field, falling back to the same
 * default values. The repair works on its own by-value copy and returns it.
 */
#include "config/app_config.h"

#include <utility>

#include "config/config_paths.h"
#include "store/report_names.h"
#include "util/unicode_space.h"

namespace tomeliq {

AppConfig defaultConfig() {
  return AppConfig{
      .DataDir = defaultDataDir(),
      .DefaultExt = "txt",
      .DefaultTitle = kDefaultTitle,
      .FontFamily = kDefaultFontFamily,
      .FontSize = kDefaultFontSize,
  };
}

AppConfig normalizeConfig(AppConfig config) {
  config.DataDir = std::string(trimSpace(config.DataDir));
  // Tested after trimming, so a folder of blanks also gets the default.
  if (config.DataDir.empty()) config.DataDir = defaultDataDir();
  config.DefaultExt = normalizeExt(config.DefaultExt);
  config.DefaultTitle = sanitizeTitle(config.DefaultTitle);
  config.FontFamily = std::string(trimSpace(config.FontFamily));
  if (config.FontFamily.empty()) config.FontFamily = kDefaultFontFamily;
  // Zero, the field's initial value, means unset and gives 14. It is tested before the lower
  // bound, which would turn it into 10; 5 gives 10 and 50 gives 36.
  if (config.FontSize == 0) {
    config.FontSize = kDefaultFontSize;
  } else if (config.FontSize < kMinFontSize) {
    config.FontSize = kMinFontSize;
  } else if (config.FontSize > kMaxFontSize) {
    config.FontSize = kMaxFontSize;
  }
  return config;
}

}  // namespace tomeliq
