// The editor's context menu and its entries.
import { trimWhitespace } from '../text/text_trim';
import { pageState } from './page_state';
import { copySelectionToMonthly } from './report_workflow';
import { renderCopyButton, views } from './views';

export function showContextMenu(x: number, y: number): void {
  views.contextMenu.show(x, y, {
    copyToMonthly: pageState.currentDoc?.type === 'daily',
    hasText: trimWhitespace(views.editor.selectedText()) !== '',
  });
}

export function onMenuCopyToMonthly(): void {
  views.contextMenu.hide();
  void copySelectionToMonthly();
}

export async function onMenuCopyText(): Promise<void> {
  views.contextMenu.hide();
  const text = views.editor.selectedText();
  if (text === '') return;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // The copy command copies the focused selection; the click took the focus to the menu.
    views.editor.focus();
    document.execCommand('copy');
  }
}

export function onMenuSelectAll(): void {
  views.contextMenu.hide();
  views.editor.selectAll();
  renderCopyButton();
}
