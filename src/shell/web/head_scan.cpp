#include "shell/web/head_scan.h"

namespace tomeliq {

HeadScan scanHead(std::string_view bytes, size_t from) {
  HeadScan scan;
  while (scan.skip < bytes.size() && (bytes[scan.skip] == '\r' || bytes[scan.skip] == '\n')) ++scan.skip;
  std::string_view head = bytes.substr(scan.skip);
  const size_t start = from > scan.skip + 3 ? from - scan.skip - 3 : 0;
  // The blank line is found however its lines end, so a head sent with bare LFs is refused
  // at once rather than left to its deadline; the parser takes only CRLF.
  for (size_t lf = head.find('\n', start); lf != std::string_view::npos; lf = head.find('\n', lf + 1)) {
    size_t end = std::string_view::npos;
    if (lf + 1 < head.size() && head[lf + 1] == '\n') end = lf + 2;
    if (lf + 2 < head.size() && head[lf + 1] == '\r' && head[lf + 2] == '\n') end = lf + 3;
    if (end == std::string_view::npos) continue;
    scan.length = end;
    scan.scanned = scan.skip + scan.length;
    return scan;
  }
  scan.scanned = bytes.size();
  return scan;
}

}  // namespace tomeliq
