#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.h"

// Sets or clears environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

  void set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tomeliq-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Each test that reads or writes settings points HOME and XDG_CONFIG_HOME into a temporary folder.
class IsolatedHome {
 public:
  IsolatedHome() {
    env.set("HOME", home.path());
    env.set("XDG_CONFIG_HOME", home / "xdg");
  }
  std::string configFile() const { return home / "xdg/Brivane/config.json"; }
  std::string defaultDataDir() const { return home / "Documents/DailyReport"; }
  std::string operator/(const std::string& rel) const { return home / rel; }

  TempDir home;
  ScopedEnv env;
};

namespace tomeliq {
// Readable failure messages for settings records.
inline void PrintTo(const AppConfig& c, std::ostream* os) {
  *os << "{dataDir: \"" << c.DataDir << "\", defaultExt: \"" << c.DefaultExt << "\", defaultTitle: \"" << c.DefaultTitle
      << "\", fontFamily: \"" << c.FontFamily << "\", fontSize: " << c.FontSize << "}";
}
}  // namespace tomeliq
