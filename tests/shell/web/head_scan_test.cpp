#include "shell/web/head_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

TEST(ScanHead, FindsTheBlankLineThatEndsAHead) {
  struct Row {
    const char* what;
    std::string bytes;
    size_t skip;
    size_t length;
  };
  const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n";
  const Row rows[] = {
      {"whole head", get, 0, get.size()},
      {"body bytes after it", get + "[\"x\"]", 0, get.size()},
      {"the next request after it", get + get, 0, get.size()},
      {"empty lines before it", "\r\n\r\n" + get, 4, get.size()},
      {"bare line feeds before it", "\n\n" + get, 2, get.size()},
      {"nothing yet", "", 0, 0},
      {"only empty lines", "\r\n\r\n", 4, 0},
      {"request line only", "GET / HTTP/1.1\r\n", 0, 0},
      {"last line feed missing", get.substr(0, get.size() - 1), 0, 0},
      // Ended, so that the parser refuses it now rather than the deadline later.
      {"line feeds without returns", "GET / HTTP/1.1\nHost: x\n\n", 0, 24},
      {"last line ended by a bare LF", "GET / HTTP/1.1\r\nHost: x\n\r\n", 0, 26},
      {"blank line of a bare LF", "GET / HTTP/1.1\r\nHost: x\r\n\n", 0, 26},
      {"a lone LF inside a line", "GET / HTTP/1.1\nHost: x\r\n", 0, 0},
  };
  for (const Row& row : rows) {
    HeadScan scan = scanHead(row.bytes);
    EXPECT_EQ(scan.skip, row.skip) << row.what;
    EXPECT_EQ(scan.length, row.length) << row.what;
  }
}

TEST(ScanHead, ResumesWhereItStoppedWhenTheHeadArrivesInPieces) {
  const std::string head = "\r\nPOST /api/call/GetConfig HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n";
  // Every split, the blank line's four bytes included, is found once the last byte is in.
  for (size_t split = 0; split < head.size(); ++split) {
    HeadScan first = scanHead(std::string_view(head).substr(0, split));
    ASSERT_EQ(first.length, 0u) << "split at " << split;
    HeadScan second = scanHead(head, first.scanned);
    EXPECT_EQ(second.skip, 2u) << "split at " << split;
    EXPECT_EQ(second.length, head.size() - 2) << "split at " << split;
  }
  // A byte at a time, each scan resuming from the last.
  HeadScan scan;
  for (size_t have = 1; have <= head.size(); ++have) {
    scan = scanHead(std::string_view(head).substr(0, have), scan.scanned);
    if (have < head.size()) ASSERT_EQ(scan.length, 0u) << "after " << have << " bytes";
  }
  EXPECT_EQ(scan.length, head.size() - 2);
}

}  // namespace
}  // namespace tomeliq
