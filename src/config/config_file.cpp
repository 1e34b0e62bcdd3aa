#include "config/config_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "config/config_json.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

bool isMissing(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
  return st.type() == std::filesystem::file_type::not_found;
}

}  // namespace

LoadedConfig loadConfigFrom(const std::string& path) {
  if (path.empty()) return {defaultConfig(), {}};
  auto text = readFile(path);
  if (!text) {
    if (isMissing(path)) return {defaultConfig(), {}};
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
  if (Status s = makeDirs(parentDir(path)); !s) return std::unexpected(s.error());
  if (Status s = writeFileAtomic(path, encodeConfigText(normalized)); !s) return std::unexpected(s.error());
  return normalized;
}

}  // namespace tomeliq
