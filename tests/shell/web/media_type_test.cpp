#include "shell/media_type.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(MediaTypeForPath, ChoosesByExtension) {
  struct Row {
    const char* path;
    const char* expected;
  };
  const Row rows[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-D7QMmiOw.js", "text/javascript; charset=utf-8"},
      {"/assets/style-YIOHoYDD.css", "text/css; charset=utf-8"},
      {"/assets/INDEX.JS", "text/javascript; charset=utf-8"},
      {"/assets/index.js.map", "application/json"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/font.woff2", "font/woff2"},
      {"/assets/font.woff", "font/woff"},
      // The extension is the end of the file name, not of a folder.
      {"/assets.css/readme", "application/octet-stream"},
      // A name that is only the extension has none.
      {"/.css", "application/octet-stream"},
      {"/assets/data.bin", "application/octet-stream"},
      {"/noextension", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(mediaTypeForPath(row.path), row.expected) << row.path;
  }
}

}  // namespace
}  // namespace tomeliq
