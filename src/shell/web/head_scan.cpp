#include "shell/web/head_scan.h"

namespace tomeliq {

HeadScan scanHead(std::string_view bytes, size_t from) {
  HeadScan scan;
  while (scan.skip < bytes.size() && (bytes[scan.skip] == '\r' || bytes[scan.skip] == '\n')) ++scan.skip;
  std::string_view head = bytes.substr(scan.skip);
  const size_t start = from > scan.skip + 3 ? from - scan.skip - 3 : 0;
  const size_t end = head.find("\r\n\r\n", start);
  if (end == std::string_view::npos) {
    scan.scanned = bytes.size();
    return scan;
  }
  scan.length = end + 4;
  scan.scanned = scan.skip + scan.length;
  return scan;
}

}  // namespace tomeliq
