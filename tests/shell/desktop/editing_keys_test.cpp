/*
 * Checks which key presses the window takes as undo or redo. Each other press must give None,
 * which leaves typing, the clipboard keys and the page's own shortcuts to whoever handles them.
 */
#include "shell/desktop/editing_keys.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(EditingKeyCommand, BindsUndoAndRedoOnly) {
  using enum EditingKeyCommand;
  const KeyModifiers ctrl{.control = true};
  const KeyModifiers ctrlShift{.control = true, .shift = true};
  struct Row {
    const char* name;
    // The letter's case depends on Caps Lock as well as Shift, so it cannot tell undo from redo.
    // Ctrl with 'Z' is undo and Ctrl+Shift with 'z' is redo: the shift flag decides.
    unsigned keyval;
    KeyModifiers modifiers;
    EditingKeyCommand expected;
  };
  // Control must be held without Alt or Super; with either of them the press is no binding.
  const Row rows[] = {
      {"Ctrl+Z", 'z', ctrl, Undo},
      {"Ctrl+Z under Caps Lock", 'Z', ctrl, Undo},
      {"Ctrl+Shift+Z", 'Z', ctrlShift, Redo},
      {"Ctrl+Shift+Z under Caps Lock", 'z', ctrlShift, Redo},
      {"Ctrl+Y", 'y', ctrl, Redo},
      {"Ctrl+Y under Caps Lock", 'Y', ctrl, Redo},
      {"Ctrl+Shift+Y is no binding", 'Y', ctrlShift, None},
      {"Z alone types", 'z', {}, None},
      {"Shift+Z types", 'Z', {.shift = true}, None},
      {"Ctrl+Alt+Z", 'z', {.control = true, .alt = true}, None},
      {"Ctrl+Super+Z", 'z', {.control = true, .super = true}, None},
      {"Ctrl+X stays the web view's cut", 'x', ctrl, None},
      {"Ctrl+C stays the web view's copy", 'c', ctrl, None},
      {"Ctrl+V stays the web view's paste", 'v', ctrl, None},
      {"Ctrl+A stays the web view's select all", 'a', ctrl, None},
      {"Ctrl+S stays the page's save", 's', ctrl, None},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(editingKeyCommand(row.keyval, row.modifiers), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tomeliq
