// The parts of file_io.h built on the platform calls, the same on every platform.
#include "util/file_io.h"

#include <expected>

namespace tomeliq {

Error fileError(std::string_view operation, std::string_view from, std::string_view to, int errnum) {
  std::string paths;
  paths.append(from).append(" ").append(to);
  return fileError(operation, paths, errnum);
}

Result<std::string> readFile(const std::string& path) {
  std::string content;
  Status read = readFileInPieces(path, [&](std::string_view piece) {
    content.append(piece);
    return true;
  });
  if (!read) return std::unexpected(read.error());
  return content;
}

}  // namespace tomeliq
