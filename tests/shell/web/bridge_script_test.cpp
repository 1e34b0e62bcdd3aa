/*
 * Checks the script that gives a page served over the web its bridge, and how it is put into the
 * page. It has to stand before the page's own scripts, so that the bridge exists when they run.
 */
#include "shell/web/bridge_script.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(WithBridgeScript, PutsTheScriptFirstInTheHead) {
  struct Row {
    const char* page;
    const char* expected;
  };
  // B stands for the script. It goes right after the > that ends the head tag, whatever the tag's
  // case, attributes or line breaks; a page with no head gets it in front of everything.
  const Row rows[] = {
      {"<!doctype html><html><head><script src=/a.js></script></head></html>",
       "<!doctype html><html><head><script>B</script><script src=/a.js></script></head></html>"},
      {"<html><HEAD lang=\"ja\">x</HEAD></html>", "<html><HEAD lang=\"ja\"><script>B</script>x</HEAD></html>"},
      {"<html><head\n>x</head>", "<html><head\n><script>B</script>x</head>"},
      // <header> is not the head.
      {"<header>h</header><head>x</head>", "<header>h</header><head><script>B</script>x</head>"},
      {"<body>no head</body>", "<script>B</script><body>no head</body>"},
      {"", "<script>B</script>"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(withBridgeScript(row.page, "B"), row.expected) << row.page;
  }
}

TEST(WebBridgeScript, DefinesEveryMethodGiven) {
  std::string script = webBridgeScript({"GetConfig", "SaveReport"});
  EXPECT_NE(script.find(R"(["GetConfig","SaveReport"])"), std::string::npos);
  // The marker in the script's template must be gone, replaced by the list of names.
  EXPECT_EQ(script.find("@METHODS@"), std::string::npos);
  EXPECT_EQ(script.find("</script"), std::string::npos) << "the script would end the inline tag early";
}

}  // namespace
}  // namespace tomeliq
