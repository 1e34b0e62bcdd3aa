#pragma once

namespace tomeliq {

// The modifier keys held with a key press, as far as the editing keys care.
struct KeyModifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
};

enum class EditingKeyCommand { None, Undo, Redo };

// The undo and redo keys, which the web view does not bind by itself: Ctrl+Z undoes,
// Ctrl+Shift+Z and Ctrl+Y redo. `keyval` is the key's symbol (X11 and GDK give Latin letters
// their ASCII codes, in capitals while Shift is held). Any other key, or Alt or Super held
// too, is None: it goes to the page as usual.
[[nodiscard]] EditingKeyCommand editingKeyCommand(unsigned keyval, KeyModifiers modifiers);

}  // namespace tomeliq
