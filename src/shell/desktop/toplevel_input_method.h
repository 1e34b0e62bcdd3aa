#pragma once

#include <webkit2/webkit2.h>

namespace tomeliq {

// The web view's input-method context for GTK's X input-method module (xim) with an XIM server
// running. WebKit's own context makes the view's GdkWindow the client window, and xim asks for
// that window's X id, which turns it into a native child window (GDK_WINDOW_XID): the web view
// then never paints into it again and the screen keeps the frame shown before. This context gives
// the same GTK input method the toplevel's window, which is native from the start, and places
// the candidate window by the caret's position in it. Owned by the caller (a new reference).
[[nodiscard]] WebKitInputMethodContext* newToplevelInputMethodContext(GtkWidget* view);

// Lets the input method go of the toplevel's window for good, while the window is still shown:
// a query the XIM server leaves unanswered (one for a window it has dropped) blocks for ever,
// and the teardown's focus change would otherwise send one. Nothing reaches the server after.
void releaseToplevelInputMethod(WebKitInputMethodContext* context);

}  // namespace tomeliq
