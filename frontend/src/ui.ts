// Small view helpers shared by every part of the page. Each finds its element
// by id on every call and skips what is missing, so none can fail on a page
// that is not fully built.
import type { ReportSummary } from './bridge';
import { pageState, weekdayLabels } from './state';

export type ToastKind = 'info' | 'success' | 'error';

/** How long a toast stays, in milliseconds. */
export const TOAST_LIFETIME_MS = 3200;

function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

/** The label of a report: "2026/01/05 (月)", "2026年01月 月報", or empty for none. */
export function formatDocLabel(doc: ReportSummary | null | undefined): string {
  if (!doc) return '';
  if (doc.type === 'monthly') return `${doc.year}年${pad2(doc.month)}月 月報`;
  // setFullYear, because the Date constructor maps years 0 to 99 onto 1900 to 1999.
  const date = new Date(2000, 0, 1);
  date.setFullYear(doc.year, doc.month - 1, doc.day);
  return `${doc.year}/${pad2(doc.month)}/${pad2(doc.day)} (${weekdayLabels[date.getDay()]})`;
}

/** Shows `message` as text (never markup) at the bottom of the stack, for 3200 ms. */
export function showToast(message: string, kind: ToastKind = 'info'): void {
  const container = document.getElementById('toast-container');
  if (!container) return;
  const toast = document.createElement('div');
  toast.className = `toast ${kind}`;
  toast.textContent = message;
  container.append(toast);
  setTimeout(() => toast.remove(), TOAST_LIFETIME_MS);
}

/** The text form of a caught failure: "Error: " and the backend's message, or the error's name and message. */
export function reasonOf(err: unknown): string {
  try {
    return String(err);
  } catch {
    // An object without a usable toString still yields a readable reason.
    return 'Error';
  }
}

/** A failure toast: the fixed prefix followed by the reason. */
export function showFailure(prefix: string, err: unknown): void {
  showToast(prefix + reasonOf(err), 'error');
}

/** Sets the dirty flag (always) and the indicator (when present). */
export function setSaveStatus(text: string, dirty = false): void {
  pageState.isDirty = dirty;
  const status = document.getElementById('save-status');
  if (!status) return;
  status.textContent = text;
  status.classList.toggle('dirty', dirty);
}

/** Writes "N文字 / M行": UTF-16 code units, and line feeds plus one (none for the empty text). */
export function updateCharCount(text: string): void {
  const target = document.getElementById('char-count');
  if (!target) return;
  let lines = 0;
  if (text.length > 0) {
    lines = 1;
    for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lines++;
  }
  target.textContent = `${text.length}文字 / ${lines}行`;
}

// A family name goes into a CSS string; quotes and backslashes inside it must
// not end that string early.
function cssString(text: string): string {
  return `"${text.replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, ' ')}"`;
}

/** Applies the configured font family and size to the editor, the preview and the toolbar. */
export function applyFontSettings(): void {
  const { fontFamily, fontSize } = pageState.config;
  const root = document.documentElement.style;
  root.setProperty('--editor-font-family', `${cssString(fontFamily)}, sans-serif`);
  root.setProperty('--editor-font-size', `${fontSize}px`);
  const select = document.getElementById('font-family-select');
  if (select instanceof HTMLSelectElement) select.value = fontFamily;
  const size = document.getElementById('font-size-value');
  if (size) size.textContent = `${fontSize}px`;
}

/** Fills both family lists from the installed fonts, offering the configured family first when it is not among them. */
export function populateFontSelects(): void {
  const current = pageState.config.fontFamily;
  const names = pageState.fonts.includes(current) ? pageState.fonts : [current, ...pageState.fonts];
  for (const id of ['font-family-select', 'settings-font-family']) {
    const select = document.getElementById(id);
    if (!(select instanceof HTMLSelectElement)) continue;
    select.replaceChildren(
      ...names.map((name) => {
        const opt = document.createElement('option');
        opt.value = name;
        opt.textContent = name;
        return opt;
      }),
    );
    select.value = current;
  }
}
