/*
 * Checks which paths the lookup finds in the table of embedded files, and that the page's document
 * names the scripts embedded with it.
 */
#include "shell/embedded_page.h"

#include <gtest/gtest.h>

#include "shell/embedded_page_table.h"

namespace tomeliq {
namespace {

// The binaries must be self-contained: the page's document and its script are in the table.
TEST(EmbeddedPage, HoldsTheBuiltPage) {
  const EmbeddedFile* index = findEmbeddedFile("/");
  ASSERT_NE(index, nullptr) << "the built page was not embedded";
  // Compares addresses: both paths must lead to one table entry, not to two with equal bytes.
  EXPECT_EQ(index, findEmbeddedFile("/index.html"));
  EXPECT_EQ(index->mediaType, "text/html; charset=utf-8");
  EXPECT_NE(index->bytes.find("<html"), std::string_view::npos);

  bool hasScript = false;
  for (const EmbeddedFile& file : embeddedPageFiles()) {
    EXPECT_TRUE(file.path.starts_with("/")) << file.path;
    // Also fails when two entries share a path, since the lookup can lead back to only one of
    // them.
    EXPECT_EQ(findEmbeddedFile(file.path), &file) << file.path;
    if (file.path.starts_with("/assets/") && file.path.ends_with(".js")) {
      hasScript = true;
      EXPECT_NE(index->bytes.find(file.path), std::string_view::npos) << "index.html does not load " << file.path;
    }
  }
  EXPECT_TRUE(hasScript);
}

TEST(EmbeddedPage, FindsNothingOutsideTheTable) {
  // Paths are matched as written: dot segments, a doubled slash or another letter case do not
  // resolve to index.html.
  const char* paths[] = {"", "/nothing.html", "/assets/", "/assets", "/index.htm", "index.html",
                         "/./index.html", "/assets/../index.html", "//index.html", "/INDEX.HTML"};
  for (const char* path : paths) {
    EXPECT_EQ(findEmbeddedFile(path), nullptr) << path;
  }
}

}  // namespace
}  // namespace tomeliq
