// The header above the editor and the editor/preview switch, drawn from
// pageState.currentDoc. Also the editor's selection, which the copy button
// and the context menu read.
import { renderMarkdown } from './markdown';
import { pageState } from './state';
import { trimWhitespace } from './text_trim';
import { formatDocLabel } from './ui';

function byId(id: string): HTMLElement | null {
  return document.getElementById(id);
}

export function editorElement(): HTMLTextAreaElement | null {
  const el = byId('report-editor');
  return el instanceof HTMLTextAreaElement ? el : null;
}

export function titleField(): HTMLInputElement | null {
  const el = byId('doc-title-input');
  return el instanceof HTMLInputElement ? el : null;
}

/** The editor's selected text; also read while the preview hides the editor. */
export function getSelectedText(): string {
  const editor = editorElement();
  if (!editor) return '';
  const { selectionStart, selectionEnd, value } = editor;
  return selectionStart === selectionEnd ? '' : value.slice(selectionStart, selectionEnd);
}

/** The copy button: shown for a daily report, filled while text is selected, disabled in preview. */
export function updateCopyButton(): void {
  const button = byId('btn-copy-monthly');
  if (!(button instanceof HTMLButtonElement)) return;
  const daily = pageState.currentDoc?.type === 'daily';
  button.classList.toggle('hidden', !daily);
  if (!daily) return;
  const hasText = trimWhitespace(getSelectedText()) !== '';
  button.classList.toggle('has-selection', !pageState.isPreview && hasText);
  button.disabled = pageState.isPreview;
}

export function renderDocHeader(): void {
  const doc = pageState.currentDoc;
  if (!doc) return;
  const monthly = doc.type === 'monthly';

  const badge = byId('doc-badge');
  if (badge) {
    badge.textContent = monthly ? '月報' : '日報';
    badge.classList.toggle('monthly', monthly);
  }
  const label = byId('doc-date-label');
  if (label) label.textContent = formatDocLabel(doc);

  const title = titleField();
  if (title) {
    title.classList.toggle('hidden', monthly);
    // Never overwrite what the user is typing.
    if (!monthly && document.activeElement !== title) title.value = doc.title ?? '';
  }

  const path = byId('file-path-display');
  if (path) {
    path.textContent = doc.relPath;
    path.title = doc.fullPath;
  }

  byId('btn-ext-txt')?.classList.toggle('active', doc.ext === 'txt');
  byId('btn-ext-md')?.classList.toggle('active', doc.ext === 'md');

  const markdown = doc.ext === 'md';
  if (!markdown) pageState.isPreview = false;
  byId('preview-toggle-group')?.classList.toggle('hidden', !markdown);
  byId('btn-mode-edit')?.classList.toggle('active', !pageState.isPreview);
  byId('btn-mode-preview')?.classList.toggle('active', pageState.isPreview);

  const editor = editorElement();
  editor?.classList.toggle('hidden', pageState.isPreview);
  const preview = byId('markdown-preview');
  if (preview) {
    preview.classList.toggle('hidden', !pageState.isPreview);
    // renderMarkdown escapes every text it takes from the report.
    if (pageState.isPreview) preview.innerHTML = renderMarkdown(editor?.value ?? '');
  }

  updateCopyButton();
}
