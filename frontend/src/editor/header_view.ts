// The header above the editor: which report is open, its title field, its format and the
// editor/preview switch, the copy and history buttons, and the notice of a read-only file.
import type { PageState } from '../app/page_state';
import type { ReportDocument, ReportExt } from '../bridge/records';
import { trimWhitespace } from '../text/text_trim';
import { formatDocLabel } from '../ui/doc_label';
import { part } from '../ui/find_element';
import { isInputMethodKey } from './input_method';

export const READ_ONLY_NOTICE =
  'このファイルは UTF-8 でも Shift_JIS でもないため、読み取り専用で表示しています。' +
  '表示できない文字は � になっています。保存・タイトル変更・形式の切り替えはできません。';
/** The notice of a report that may not be written: its permissions or its folder's forbid it. */
export const WRITE_PROTECTED_NOTICE = 'このファイルは読み取り専用です';

/** Why the open report is read-only, as the header tells it; empty when it may be written. */
export function readOnlyNotice(doc: ReportDocument): string {
  if (doc.readOnly !== true) return '';
  return doc.encoding === 'unknown' ? READ_ONLY_NOTICE : WRITE_PROTECTED_NOTICE;
}

/** The header's name for a report's encoding; empty for UTF-8. */
export function encodingLabel(doc: ReportDocument): string {
  if (doc.encoding === 'cp932') return 'Shift_JIS';
  if (doc.encoding === 'unknown') return '文字コード不明';
  return '';
}

/** Shown over a day that has no report yet. */
export const UNWRITTEN_NOTICE =
  'この日の日報はまだありません。前の日報から引き継ぐ内容を薄く表示しています。書き始めるか「この日の日報を作成」を押すと作成します。';

export interface HeaderHandlers {
  titleInput(): void;
  titleBlur(): void;
  /** Enter in the title field, outside a composition: the title is done. */
  titleDone(): void;
  copyToMonthly(): void;
  changeExt(ext: ReportExt): void;
  showEdit(): void;
  showPreview(): void;
  openHistory(): void;
  /** The day shown as not yet written gets its report. */
  createReport(): void;
  deleteReport(): void;
  /** The digest of the open 月報's month. */
  openMonthDigest(): void;
}

export interface HeaderView {
  readonly titleField: HTMLInputElement;
  title(): string;
  setTitle(text: string): void;
  isTitleFocused(): boolean;
  focusTitle(): void;
  blurTitle(): void;
  selectInTitle(start: number, end: number): void;
  render(state: PageState): void;
  /** Shown for a daily report, filled while text is selected, disabled in preview. */
  renderCopyButton(state: PageState, selected: string): void;
}

export function createHeaderView(root: ParentNode, handlers: HeaderHandlers): HeaderView {
  const badge = part(root, 'doc-badge');
  const label = part(root, 'doc-date-label');
  const encoding = part(root, 'doc-encoding');
  const notice = part(root, 'doc-notice');
  const title = part(root, 'doc-title-input', HTMLInputElement);
  const path = part(root, 'file-path-display');
  const copy = part(root, 'btn-copy-monthly', HTMLButtonElement);
  const extButtons = { txt: part(root, 'btn-ext-txt', HTMLButtonElement), md: part(root, 'btn-ext-md', HTMLButtonElement) };
  const previewGroup = part(root, 'preview-toggle-group');
  const editMode = part(root, 'btn-mode-edit');
  const previewMode = part(root, 'btn-mode-preview');
  const create = part(root, 'btn-create-report', HTMLButtonElement);
  const remove = part(root, 'btn-delete-report', HTMLButtonElement);

  title.addEventListener('input', () => handlers.titleInput());
  title.addEventListener('blur', () => handlers.titleBlur());
  title.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || isInputMethodKey(event)) return;
    event.preventDefault();
    handlers.titleDone();
  });
  copy.addEventListener('click', () => handlers.copyToMonthly());
  extButtons.txt.addEventListener('click', () => handlers.changeExt('txt'));
  extButtons.md.addEventListener('click', () => handlers.changeExt('md'));
  editMode.addEventListener('click', () => handlers.showEdit());
  previewMode.addEventListener('click', () => handlers.showPreview());
  part(root, 'btn-history').addEventListener('click', () => handlers.openHistory());
  create.addEventListener('click', () => handlers.createReport());
  remove.addEventListener('click', () => handlers.deleteReport());
  const monthDigest = part(root, 'btn-month-digest');
  monthDigest.addEventListener('click', () => handlers.openMonthDigest());

  return {
    titleField: title,
    title: () => title.value,
    setTitle(text) {
      title.value = text;
    },
    isTitleFocused: () => document.activeElement === title,
    focusTitle() {
      title.focus();
    },
    blurTitle() {
      title.blur();
    },
    selectInTitle(start, end) {
      title.focus();
      title.setSelectionRange(start, end);
    },
    render(state) {
      const doc = state.currentDoc;
      if (!doc) return;
      const monthly = doc.type === 'monthly';
      badge.textContent = monthly ? '月報' : '日報';
      badge.classList.toggle('monthly', monthly);
      label.textContent = formatDocLabel(doc);

      const readOnly = doc.readOnly === true;
      const unwritten = state.unwritten !== null && state.unwritten === doc;
      const text = encodingLabel(doc);
      encoding.textContent = text;
      encoding.title = text ? `文字コード: ${text}` : '';
      encoding.classList.toggle('hidden', text === '');
      notice.textContent = readOnly ? readOnlyNotice(doc) : unwritten ? UNWRITTEN_NOTICE : '';
      notice.classList.toggle('hidden', !readOnly && !unwritten);
      create.classList.toggle('hidden', !unwritten);
      remove.classList.toggle('hidden', unwritten);
      remove.title = `${doc.fileName} を削除 (履歴から復元できます)`;

      title.readOnly = readOnly;
      title.classList.toggle('hidden', monthly);
      monthDigest.classList.toggle('hidden', !monthly);
      // Never overwrite what the user is typing.
      if (!monthly && document.activeElement !== title) title.value = doc.title ?? '';

      path.textContent = doc.relPath;
      path.title = doc.fullPath;

      for (const ext of ['txt', 'md'] as const) {
        extButtons[ext].classList.toggle('active', doc.ext === ext);
        extButtons[ext].disabled = readOnly || unwritten;
      }
      previewGroup.classList.toggle('hidden', doc.ext !== 'md');
      editMode.classList.toggle('active', !state.isPreview);
      previewMode.classList.toggle('active', state.isPreview);
    },
    renderCopyButton(state, selected) {
      const daily = state.currentDoc?.type === 'daily';
      copy.classList.toggle('hidden', !daily);
      if (!daily) return;
      const hasText = trimWhitespace(selected) !== '';
      const readOnly = state.currentDoc?.readOnly === true;
      copy.classList.toggle('has-selection', !state.isPreview && !readOnly && hasText);
      copy.disabled = state.isPreview || readOnly;
    },
  };
}
