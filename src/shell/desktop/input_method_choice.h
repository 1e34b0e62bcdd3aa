#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// GTK's own input: compose sequences and Ctrl+Shift+U, with no server behind it.
inline constexpr std::string_view kGtkOwnInputMethod = "gtk-im-context-simple";

// The input-method module the window should take instead of GTK's choice `chosenModule`, or
// nothing to keep it. GTK picks its X input-method module (xim) for a Japanese locale; the web
// view then stops showing new frames, and without an XIM server xim gives the user nothing
// that GTK's own input does not. `xmodifiers` is XMODIFIERS as set (its "@im=NAME" names the
// server Xlib asks for; none or an empty name takes any), `ximServers` the names the display
// lists in its XIM_SERVERS property ("@server=NAME").
[[nodiscard]] std::optional<std::string> replacementInputMethod(std::string_view chosenModule,
                                                                std::optional<std::string_view> xmodifiers,
                                                                const std::vector<std::string>& ximServers);

}  // namespace tomeliq
