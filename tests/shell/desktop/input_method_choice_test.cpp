/*
 * Checks when GTK's XIM module is swapped for GTK's own input method. That happens when no running
 * server matches what XMODIFIERS asks for; a module other than XIM is kept. An empty result means
 * that nothing is replaced.
 */
#include "shell/desktop/input_method_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tomeliq {
namespace {

TEST(ReplacementInputMethod, XimGivesWayOnlyWhenNoServerWouldAnswer) {
  using Servers = std::vector<std::string>;
  const std::optional<std::string> own{std::string(kGtkOwnInputMethod)};
  struct Row {
    const char* module;
    // Unset and empty are separate cases, so both have a row.
    std::optional<std::string_view> xmodifiers;
    Servers servers;
    std::optional<std::string> expected;
  };
  // Names are compared whole: @im=fcitx is not answered by @server=fcitx5. The wanted name ends at
  // the next @, so @im=uim@other=1 asks for uim. An unset variable or a bare @im= names no server,
  // and then the running ibus is enough.
  const Row rows[] = {
      // A Japanese locale with nothing set up: Xlib would find no server.
      {"xim", std::nullopt, {}, own},
      {"xim", "", {}, own},
      {"xim", "@im=none", {"@server=fcitx"}, own},
      {"xim", "@im=fcitx", {}, own},
      {"xim", "@im=fcitx", {"@server=uim"}, own},
      {"xim", "@im=fcitx", {"@server=fcitx5"}, own},
      // A running server keeps the keys.
      {"xim", "@im=fcitx", {"@server=uim", "@server=fcitx"}, std::nullopt},
      {"xim", "@im=uim@other=1", {"@server=uim"}, std::nullopt},
      {"xim", std::nullopt, {"@server=ibus"}, std::nullopt},
      {"xim", "@im=", {"@server=ibus"}, std::nullopt},
      // Any other module is left as chosen.
      {"fcitx", std::nullopt, {}, std::nullopt},
      {"ibus", "@im=ibus", {}, std::nullopt},
      {"gtk-im-context-simple", std::nullopt, {}, std::nullopt},
      {"", std::nullopt, {}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.module) + " XMODIFIERS=" + std::string(row.xmodifiers.value_or("(unset)")));
    EXPECT_EQ(replacementInputMethod(row.module, row.xmodifiers, row.servers), row.expected);
  }
}

}  // namespace
}  // namespace tomeliq
