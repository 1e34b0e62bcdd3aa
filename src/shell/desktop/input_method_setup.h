#pragma once

namespace tomeliq {

// Once GTK is up and before any window: when GTK would take its X input-method module and no
// XIM server runs for it, GTK's own input is taken instead (see input_method_choice.h).
void avoidInputMethodWithoutServer();

}  // namespace tomeliq
