// The header above the editor and the editor/preview switch, drawn from
// pageState.currentDoc. Also the editor's selection, which the copy button
// and the context menu read.
import type { ReportDocument } from './bridge';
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
  const readOnly = isReadOnlyDoc(pageState.currentDoc);
  button.classList.toggle('has-selection', !pageState.isPreview && !readOnly && hasText);
  button.disabled = pageState.isPreview || readOnly;
}

/** The header's name for a report's encoding; empty for UTF-8. */
export function encodingLabel(doc: ReportDocument): string {
  if (doc.encoding === 'cp932') return 'Shift_JIS';
  if (doc.encoding === 'unknown') return '文字コード不明';
  return '';
}

export const READ_ONLY_NOTICE =
  'このファイルは UTF-8 でも Shift_JIS でもないため、読み取り専用で表示しています。' +
  '表示できない文字は � になっています。保存・タイトル変更・形式の切り替えはできません。';

/** Whether the open report must never be written (its encoding is unknown). */
export function isReadOnlyDoc(doc: ReportDocument | null): boolean {
  return doc?.readOnly === true;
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

  const readOnly = isReadOnlyDoc(doc);
  const encoding = byId('doc-encoding');
  if (encoding) {
    const text = encodingLabel(doc);
    encoding.textContent = text;
    encoding.title = text ? `文字コード: ${text}` : '';
    encoding.classList.toggle('hidden', text === '');
  }
  const notice = byId('doc-notice');
  if (notice) {
    notice.textContent = readOnly ? READ_ONLY_NOTICE : '';
    notice.classList.toggle('hidden', !readOnly);
  }

  const title = titleField();
  if (title) {
    title.readOnly = readOnly;
    title.classList.toggle('hidden', monthly);
    // Never overwrite what the user is typing.
    if (!monthly && document.activeElement !== title) title.value = doc.title ?? '';
  }

  const path = byId('file-path-display');
  if (path) {
    path.textContent = doc.relPath;
    path.title = doc.fullPath;
  }

  for (const ext of ['txt', 'md'] as const) {
    const extButton = byId(`btn-ext-${ext}`);
    extButton?.classList.toggle('active', doc.ext === ext);
    if (extButton instanceof HTMLButtonElement) extButton.disabled = readOnly;
  }

  const markdown = doc.ext === 'md';
  if (!markdown) pageState.isPreview = false;
  byId('preview-toggle-group')?.classList.toggle('hidden', !markdown);
  byId('btn-mode-edit')?.classList.toggle('active', !pageState.isPreview);
  byId('btn-mode-preview')?.classList.toggle('active', pageState.isPreview);

  const editor = editorElement();
  if (editor) editor.readOnly = readOnly;
  editor?.classList.toggle('hidden', pageState.isPreview);
  const preview = byId('markdown-preview');
  if (preview) {
    preview.classList.toggle('hidden', !pageState.isPreview);
    // renderMarkdown escapes every text it takes from the report.
    if (pageState.isPreview) preview.innerHTML = renderMarkdown(editor?.value ?? '');
  }

  updateCopyButton();
}
