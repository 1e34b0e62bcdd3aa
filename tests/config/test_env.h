#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.h"
#ifdef _WIN32
#include "util/wide_text.h"
#endif

// Paths are UTF-8 text, as the backend carries them; on Windows std::filesystem would read a
// narrow string in the ANSI code page.
inline std::filesystem::path fsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }
inline std::string utf8Name(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

inline std::string readText(const std::string& path) {
  std::ifstream in(fsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(fsPath(path).parent_path());
  std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Sets or clears environment variables for one test and puts the old values back afterwards.
// On Windows a variable cannot hold the empty text: setting it to "" clears it.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        put(it->first, *it->second);
      } else {
        clear(it->first);
      }
    }
  }

  void set(const std::string& name, const std::string& value) {
    remember(name);
    put(name, value);
  }
  void unset(const std::string& name) {
    remember(name);
    clear(name);
  }

 private:
  // On Windows through the wide environment, so that a UTF-8 value (a user folder with a
  // Japanese name) reaches _wgetenv whole rather than through the ANSI code page.
  static void put(const std::string& name, const std::string& value) {
#ifdef _WIN32
    ::_wputenv_s(tomeliq::toWide(name).c_str(), tomeliq::toWide(value).c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
  }
  static void clear(const std::string& name) {
#ifdef _WIN32
    ::_wputenv_s(tomeliq::toWide(name).c_str(), L"");
#else
    ::unsetenv(name.c_str());
#endif
  }
  void remember(const std::string& name) {
#ifdef _WIN32
    const wchar_t* old = ::_wgetenv(tomeliq::toWide(name).c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(tomeliq::toUtf8(old)) : std::nullopt);
#else
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
#endif
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) throw std::runtime_error("cannot create a temporary folder");
      const auto candidate = std::filesystem::temp_directory_path() / ("tomeliq-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = utf8Name(candidate);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(fsPath(path_), ec);
  }
  const std::string& path() const { return path_; }
  // `rel` below the folder, written with "/" and given with the platform's separator.
  std::string operator/(std::string rel) const {
#ifdef _WIN32
    std::replace(rel.begin(), rel.end(), '/', '\\');
    return path_ + "\\" + rel;
#else
    return path_ + "/" + rel;
#endif
  }

 private:
  std::string path_;
};

// Points the home folder and the per-user configuration folder into a temporary folder:
// HOME and XDG_CONFIG_HOME here, USERPROFILE and AppData on Windows.
class IsolatedHome {
 public:
#ifdef _WIN32
  static constexpr const char* kHomeVar = "USERPROFILE";
  static constexpr const char* kConfigVar = "AppData";
#else
  static constexpr const char* kHomeVar = "HOME";
  static constexpr const char* kConfigVar = "XDG_CONFIG_HOME";
#endif

  IsolatedHome() {
    env.set(kHomeVar, home.path());
    env.set(kConfigVar, home / "xdg");
  }
  // Leaves neither a home folder nor a configuration folder to be found.
  void forgetFolders() {
    env.unset(kHomeVar);
    env.unset(kConfigVar);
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
