// Editor input beyond plain typing: the Tab key, the editor's own context
// menu and the window's keyboard shortcuts.
import { editorElement, getSelectedText, renderDocHeader, updateCopyButton } from './doc_header';
import { copySelectionToMonthly, flushPending, scheduleAutoSave } from './documents';
import { closeHistory } from './history_panel';
import { isInputMethodKey } from './input_method';
import { closeCompare } from './outside_changes';
import { closeSettings } from './settings_dialog';
import { pageState } from './state';
import { trimWhitespace } from './text_trim';
import { showToast, updateCharCount } from './ui';

const INDENT = '    ';
/** Gap kept between the menu and the window's right and bottom edges. */
const MENU_EDGE_GAP = 8;
/** The menu never comes closer than this to the left and top edges. */
const MENU_MIN_OFFSET = 4;

/** Tab, with any modifiers, puts four spaces in place of the selection instead of leaving the editor. */
export function onEditorKeydown(event: KeyboardEvent): void {
  if (event.key !== 'Tab' || isInputMethodKey(event)) return;
  const editor = editorElement();
  if (!editor) return;
  event.preventDefault();
  // The engine's own editing command keeps the insertion on its undo stack,
  // and raises the input event that counts and saves. The key came from the
  // editor, so the command edits the editor.
  if (typeof document.execCommand === 'function' && document.execCommand('insertText', false, INDENT)) return;
  // Without the command (a DOM that lacks it) the spaces still go in, outside the undo history.
  const start = editor.selectionStart;
  editor.setRangeText(INDENT, start, editor.selectionEnd);
  editor.selectionStart = editor.selectionEnd = start + INDENT.length;
  updateCharCount(editor.value);
  scheduleAutoSave();
}

function menuButton(id: string): HTMLButtonElement | null {
  const el = document.getElementById(id);
  return el instanceof HTMLButtonElement ? el : null;
}

/** Sets the entry states, shows the menu and keeps it inside the window. */
export function showContextMenu(x: number, y: number): void {
  const menu = document.getElementById('context-menu');
  if (!menu) return;
  const applies = pageState.currentDoc?.type === 'daily';
  const hasText = trimWhitespace(getSelectedText()) !== '';
  const copyMonthly = menuButton('ctx-copy-monthly');
  if (copyMonthly) {
    copyMonthly.classList.toggle('hidden', !applies);
    copyMonthly.disabled = !hasText;
  }
  const copyText = menuButton('ctx-copy-text');
  if (copyText) copyText.disabled = !hasText;

  // Shown first, so that it has a size to measure.
  menu.classList.remove('hidden');
  const { width, height } = menu.getBoundingClientRect();
  const left = Math.max(MENU_MIN_OFFSET, Math.min(x, window.innerWidth - width - MENU_EDGE_GAP));
  const top = Math.max(MENU_MIN_OFFSET, Math.min(y, window.innerHeight - height - MENU_EDGE_GAP));
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
}

export function hideContextMenu(): void {
  document.getElementById('context-menu')?.classList.add('hidden');
}

export function onEditorContextMenu(event: MouseEvent): void {
  event.preventDefault();
  showContextMenu(event.clientX, event.clientY);
}

export function onMenuCopyToMonthly(): void {
  hideContextMenu();
  void copySelectionToMonthly();
}

export async function onMenuCopyText(): Promise<void> {
  hideContextMenu();
  const text = getSelectedText();
  if (text === '') return;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // The copy command copies the focused selection; the click took the focus to the menu.
    editorElement()?.focus();
    document.execCommand('copy');
  }
}

export function onMenuSelectAll(): void {
  hideContextMenu();
  const editor = editorElement();
  if (editor) {
    editor.focus();
    editor.select();
  }
  updateCopyButton();
}

async function saveNow(): Promise<void> {
  // Success is announced only once it is true; a failure shows its own message.
  if (await flushPending()) showToast('保存しました', 'success');
}

/** The window's shortcuts; at most one applies to a key. */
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
  } else if (event.key === 'Escape') {
    // One press closes the topmost of what is shown: the menu or the dialog, else the panel, else the comparison.
    const shown = (id: string) => document.getElementById(id)?.classList.contains('hidden') === false;
    const menuOrDialog = shown('context-menu') || shown('settings-modal');
    hideContextMenu();
    closeSettings();
    // A field that has its own use of Escape (the find bar, the search) has taken it.
    if (menuOrDialog || event.defaultPrevented) return;
    if (pageState.history.isOpen) {
      event.preventDefault();
      closeHistory();
    } else if (closeCompare()) {
      event.preventDefault();
      editorElement()?.focus();
    }
  }
}
