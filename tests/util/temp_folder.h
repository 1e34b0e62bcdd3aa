#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tomeliq::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
#ifdef _WIN32
    // No mkdtemp here: a random name, created exclusively.
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) throw std::runtime_error("cannot create a temporary folder");
      const auto candidate =
          std::filesystem::temp_directory_path() / ("tomeliq-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = utf8Name(candidate);
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "tomeliq-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
#ifdef _WIN32
  // With the platform's separator, as the store joins its paths.
  [[nodiscard]] std::string at(std::string rel) const {
    std::replace(rel.begin(), rel.end(), '/', '\\');
    return path_ + "\\" + rel;
  }
#else
  [[nodiscard]] std::string at(const std::string& rel) const { return path_ + "/" + rel; }
#endif

  // Writes `content` to `rel`, making the folders above it.
  void put(const std::string& rel, const std::string& content) const {
    const std::filesystem::path p = fsPath(at(rel));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + at(rel));
  }
  void mkdir(const std::string& rel) const { std::filesystem::create_directories(fsPath(at(rel))); }

  [[nodiscard]] std::string read(const std::string& rel) const {
    std::ifstream in(fsPath(at(rel)), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + at(rel));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  [[nodiscard]] bool exists(const std::string& rel) const { return std::filesystem::exists(fsPath(at(rel))); }

  // The names in `rel` (the folder itself when empty), sorted; empty when it does not exist.
  [[nodiscard]] std::vector<std::string> names(const std::string& rel = "") const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fsPath(rel.empty() ? path_ : at(rel)), ec)) {
      out.push_back(utf8Name(e.path().filename()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  [[nodiscard]] unsigned mode(const std::string& rel) const {
    struct stat st {};
    if (::stat(at(rel).c_str(), &st) != 0) throw std::runtime_error("cannot stat " + at(rel));
    return st.st_mode & 07777;
  }

  // Paths are UTF-8 text, as the backend carries them; on Windows std::filesystem would
  // read a narrow string in the ANSI code page.
#ifdef _WIN32
  static std::filesystem::path fsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }
  static std::string utf8Name(const std::filesystem::path& p) {
    const std::u8string name = p.u8string();
    return std::string(name.begin(), name.end());
  }
#else
  static std::filesystem::path fsPath(const std::string& p) { return p; }
  static std::string utf8Name(const std::filesystem::path& p) { return p.string(); }
#endif

 private:
  std::string path_;
};

}  // namespace tomeliq::testing
