#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tomeliq::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tomeliq-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string at(const std::string& rel) const { return path_ + "/" + rel; }

  // Writes `content` to `rel`, making the folders above it.
  void put(const std::string& rel, const std::string& content) const {
    const std::filesystem::path p = at(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + p.string());
  }
  void mkdir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }

  [[nodiscard]] std::string read(const std::string& rel) const {
    std::ifstream in(at(rel), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + at(rel));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  [[nodiscard]] bool exists(const std::string& rel) const { return std::filesystem::exists(at(rel)); }

  // The names in `rel` (the folder itself when empty), sorted; empty when it does not exist.
  [[nodiscard]] std::vector<std::string> names(const std::string& rel = "") const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(rel.empty() ? path_ : at(rel), ec)) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  [[nodiscard]] unsigned mode(const std::string& rel) const {
    struct stat st {};
    if (::stat(at(rel).c_str(), &st) != 0) throw std::runtime_error("cannot stat " + at(rel));
    return st.st_mode & 07777;
  }

 private:
  std::string path_;
};

}  // namespace tomeliq::testing
