/*
 * Decides from plain strings whether GTK's xim module has a server to talk to, and names GTK's own
 * input as the replacement when it has not. It makes no X or GTK calls; the caller gathers the
 * facts.
 */
#include "shell/desktop/input_method_choice.h"

#include <algorithm>

namespace tomeliq {
namespace {

// The NAME of "@im=NAME" among the modifiers; empty when none is named.
std::string_view serverAskedFor(std::string_view modifiers) {
  constexpr std::string_view key = "@im=";
  const std::size_t at = modifiers.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view name = modifiers.substr(at + key.size());
  // "@im=fcitx@x=1" gives "fcitx"; without a second '@', find returns npos and substr keeps the
  // whole rest.
  return name.substr(0, name.find('@'));
}

// An unset XMODIFIERS counts as an empty one, so a single listed server of whatever name is
// enough.
bool serverAnswers(std::optional<std::string_view> xmodifiers, const std::vector<std::string>& ximServers) {
  const std::string_view name = serverAskedFor(xmodifiers.value_or(""));
  if (name == "none") return false;  // Xlib's own compose table only
  if (name.empty()) return !ximServers.empty();
  // The match is exact, case included: "fcitx" needs the entry "@server=fcitx".
  const std::string wanted = "@server=" + std::string(name);
  return std::ranges::find(ximServers, wanted) != ximServers.end();
}

}  // namespace

std::optional<std::string> replacementInputMethod(std::string_view chosenModule,
                                                  std::optional<std::string_view> xmodifiers,
                                                  const std::vector<std::string>& ximServers) {
  if (chosenModule != "xim" || serverAnswers(xmodifiers, ximServers)) return std::nullopt;
  return std::string(kGtkOwnInputMethod);
}

}  // namespace tomeliq
