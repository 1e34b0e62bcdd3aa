// The window's keyboard shortcuts; at most one applies to a key.
import { isInputMethodKey } from '../editor/input_method';
import { findStep, openFindBar } from './find_in_report';
import { closeHistory } from './history_workflow';
import { closeDigest, printPage } from './digest_workflow';
import { closeCompare } from './outside_changes';
import { pageState } from './page_state';
import { copySelectionToMonthly, flushPending } from './report_workflow';
import { focusSearch } from './search_workflow';
import { closeSettings } from './settings_workflow';
import { renderDocHeader, showToast, views } from './views';

async function saveNow(): Promise<void> {
  // Success is announced only once it is true; a failure shows its own message.
  if (await flushPending()) showToast('保存しました', 'success');
}

/** Ctrl+S, Ctrl+Shift+M, Ctrl+Shift+P, Ctrl+P, Escape, F6 and Ctrl+. (the bar over the editor). */
export function onWindowKeydown(event: KeyboardEvent): void {
  if (isInputMethodKey(event)) return;
  // Some synthetic key events (form autofill) carry no key name.
  const key = (event.key ?? '').toLowerCase();
  if (event.ctrlKey && !event.shiftKey && key === 's') {
    event.preventDefault();
    void saveNow();
  } else if (event.ctrlKey && event.shiftKey && key === 'm') {
    event.preventDefault();
    void copySelectionToMonthly();
  } else if (event.ctrlKey && event.shiftKey && key === 'p') {
    // Only a Markdown report has a preview; otherwise the key keeps its usual effect.
    if (pageState.currentDoc?.ext !== 'md') return;
    event.preventDefault();
    pageState.isPreview = !pageState.isPreview;
    renderDocHeader();
  } else if (event.ctrlKey && !event.shiftKey && !event.altKey && key === 'p') {
    // The open report or the digest, on the page's own print sheet.
    event.preventDefault();
    printPage();
  } else if (event.key === 'Escape') {
    // One press closes the topmost of what is shown: the menu or the dialog, else the panel, else the comparison.
    const menuOrDialog = views.contextMenu.isOpen() || views.settings.isOpen();
    views.contextMenu.hide();
    closeSettings();
    // A field that has its own use of Escape (the find bar, the search) has taken it.
    if (menuOrDialog || event.defaultPrevented) return;
    if (pageState.history.isOpen) {
      event.preventDefault();
      closeHistory();
    } else if (pageState.digest) {
      event.preventDefault();
      closeDigest();
    } else if (closeCompare()) {
      event.preventDefault();
      views.editor.focus();
    } else if (document.activeElement === views.editor.element && !views.findBar.isOpen()) {
      // Tab indents in the editor, so Escape is the way out: to the header, where Tab goes on.
      event.preventDefault();
      views.regions.focusHeader();
    }
  } else if (event.key === 'F6' && !event.ctrlKey && !event.altKey) {
    event.preventDefault();
    views.regions.cycle(!event.shiftKey);
  } else if (event.ctrlKey && !event.shiftKey && !event.altKey && event.key === '.') {
    // The bar over the editor, when one is shown; its message is read as it appears.
    if (views.regions.focusBar()) event.preventDefault();
  }
}

/** Ctrl+Shift+F to the sidebar search, Ctrl+F to the find bar, F3 and Shift+F3 from match to match. */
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
