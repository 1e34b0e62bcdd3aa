#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/file_version.h"

namespace tomeliq {

// A folder held open while many of its files are looked at and read: each file is opened
// relative to the folder (no walk of the whole path each time) and its version is taken
// from the open file. Files are named by their full path, which must lie directly in the
// folder. Safe to use from several threads at once.
class FolderFiles {
 public:
  // A folder that cannot be opened reads as holding no files.
  explicit FolderFiles(std::string path);
  ~FolderFiles();
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;

  [[nodiscard]] const std::string& path() const noexcept { return path_; }

  // The version of the file `path`; nothing when it is gone or cannot be looked at.
  [[nodiscard]] std::optional<FileVersion> versionOf(std::string_view path) const;

  // Reads the whole file `path` into `bytes`, replacing what they held (their capacity is kept,
  // so a reused buffer allocates nothing). Gives the version of the open file, taken before
  // its bytes were read; nothing when it cannot be opened or read.
  [[nodiscard]] std::optional<FileVersion> read(std::string_view path, std::string& bytes) const;

 private:
  std::string path_;
  std::intptr_t handle_ = -1;  // the open folder where the system has one
};

}  // namespace tomeliq
