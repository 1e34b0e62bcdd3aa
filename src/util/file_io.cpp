// The parts of file_io.h built on the platform calls, the same on every platform.
#include "util/file_io.h"

#include <cerrno>
#include <expected>

namespace tomeliq {

ErrorKind errnoKind(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR: return ErrorKind::notFound;
    case EEXIST: return ErrorKind::nameTaken;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorKind::readOnly;
    default: return ErrorKind::io;
  }
}

Error fileError(std::string_view operation, std::string_view from, std::string_view to, int errnum) {
  std::string paths;
  paths.append(from).append(" ").append(to);
  return fileError(operation, paths, errnum);
}

Result<std::string> readFile(const std::string& path) {
  std::string content;
  TRY(readFileInto(path, content));
  return content;
}

}  // namespace tomeliq
