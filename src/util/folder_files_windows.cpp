#include "util/file_io.h"
#include "util/folder_files.h"

namespace tomeliq {

// Windows opens a file by its full path; the folder is only named.
FolderFiles::FolderFiles(std::string path) : path_(std::move(path)) {}

FolderFiles::~FolderFiles() = default;

std::optional<FileVersion> FolderFiles::versionOf(std::string_view path) const {
  auto version = fileVersionOf(std::string(path));
  if (!version) return std::nullopt;
  return *version;
}

std::optional<FileVersion> FolderFiles::read(std::string_view path, std::string& bytes) const {
  const std::string full(path);
  auto version = fileVersionOf(full);
  if (!version || !*version) return std::nullopt;
  auto content = readFile(full);
  if (!content) return std::nullopt;
  bytes = std::move(*content);
  return *version;
}

}  // namespace tomeliq
