#include <windows.h>

#include "search/file_stamp.h"
#include "util/wide_text.h"

namespace tomeliq {

std::optional<FileStamp> fileStampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FileStamp s;
  const std::uint64_t ticks = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                              data.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100 ns ticks from 1601; the stamp counts from 1970.
  s.modifiedNs = (static_cast<std::int64_t>(ticks) - 116444736000000000LL) * 100;
  s.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // Opening every file for its file index would cost more than reading it; the creation
  // time changes when a save renames a new file over the old one.
  s.identity = (static_cast<std::uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) |
               data.ftCreationTime.dwLowDateTime;
  return s;
}

}  // namespace tomeliq
