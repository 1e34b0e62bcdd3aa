#include "shell/desktop/editing_keys.h"

namespace tomeliq {

EditingKeyCommand editingKeyCommand(unsigned keyval, KeyModifiers modifiers) {
  if (!modifiers.control || modifiers.alt || modifiers.super) return EditingKeyCommand::None;
  // Caps Lock turns the letter without Shift; only Shift itself decides.
  const bool isZ = keyval == 'z' || keyval == 'Z';
  const bool isY = keyval == 'y' || keyval == 'Y';
  if (isZ) return modifiers.shift ? EditingKeyCommand::Redo : EditingKeyCommand::Undo;
  if (isY && !modifiers.shift) return EditingKeyCommand::Redo;
  return EditingKeyCommand::None;
}

}  // namespace tomeliq
