#include "config/config_file.h"

#include <cerrno>

#include "config/config_json.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace tomeliq {

LoadedConfig loadConfigFrom(const std::string& path) {
  if (path.empty()) return {defaultConfig(), {}};
  auto text = readFile(path);
  if (!text) {
    if (text.error().is(ErrorKind::notFound)) return {defaultConfig(), {}};
    return {defaultConfig(), std::unexpected(text.error())};
  }
  auto decoded = decodeConfigText(*text, defaultConfig());
  if (!decoded) return {defaultConfig(), std::unexpected(decoded.error())};
  return {normalizeConfig(*std::move(decoded)), {}};
}

Result<AppConfig> saveConfigTo(const std::string& path, const AppConfig& settings) {
  AppConfig normalized = normalizeConfig(settings);
  // An empty path names no file; fail as opening it would rather than write into the working folder.
  if (path.empty()) return std::unexpected(fileError("open", path, ENOENT));
  TRY(makeDirs(parentDir(path)));
  TRY(writeFileAtomic(path, encodeConfigText(normalized)));
  return normalized;
}

}  // namespace tomeliq
