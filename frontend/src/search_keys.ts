// The window's search shortcuts: Ctrl+Shift+F to the sidebar search, Ctrl+F
// to the find bar, F3 and Shift+F3 from match to match.
import { findStep, openFindBar } from './find_bar';
import { isInputMethodKey } from './input_method';
import { focusSearch } from './search_panel';

export function onSearchShortcut(event: KeyboardEvent): void {
  if (isInputMethodKey(event)) return;
  const key = (event.key ?? '').toLowerCase();
  if (event.ctrlKey && !event.altKey && key === 'f') {
    event.preventDefault();
    if (event.shiftKey) focusSearch();
    else openFindBar();
  } else if (event.key === 'F3' && !event.ctrlKey && !event.altKey) {
    event.preventDefault();
    findStep(!event.shiftKey);
  }
}
