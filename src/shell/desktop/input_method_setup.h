#pragma once

namespace tomeliq {

// Once GTK is up and before any window: when GTK would take its X input-method module and no
// XIM server runs for it, GTK's own input is taken instead (see input_method_choice.h).
// Answers true when the keys go to that module with a server behind it, where the web view
// needs the toplevel's input-method context (toplevel_input_method.h).
[[nodiscard]] bool chooseInputMethod();

}  // namespace tomeliq
