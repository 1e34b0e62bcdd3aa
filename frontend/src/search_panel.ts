// The sidebar's full-text search: the field at its top, and the results that
// take the month list's place while a query stands. Every text from a report
// goes into the page through textContent.
import { SearchReports, onBackendEvent } from './bridge';
import type { SearchHit, SearchResult } from './bridge';
import { titleField, editorElement } from './doc_header';
import { openDaily, openMonthly } from './documents';
import { lineStartOffset, selectInEditor } from './editor_reveal';
import { monthLabelOf } from './month_outline';
import { SEARCH_PAGE_SIZE } from './search_state';
import { pageState } from './state';

export const SEARCH_DEBOUNCE_MS = 200;

function searchInput(): HTMLInputElement | null {
  const el = document.getElementById('search-input');
  return el instanceof HTMLInputElement ? el : null;
}

function node<K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  el.className = cls;
  if (text !== undefined) el.textContent = text;
  return el;
}

/** The hit's text with each match in a mark element. */
function markedText(hit: SearchHit): HTMLSpanElement {
  const out = node('span', 'search-hit-text');
  let at = 0;
  for (const [start, end] of hit.matches) {
    if (start < at || end > hit.text.length || start >= end) continue;
    if (start > at) out.append(hit.text.slice(at, start));
    out.append(node('mark', '', hit.text.slice(start, end)));
    at = end;
  }
  if (at < hit.text.length) out.append(hit.text.slice(at));
  return out;
}

function reportLabel(hit: SearchHit): string {
  const r = hit.report;
  if (r.type === 'monthly') return monthLabelOf(r.year, r.month);
  return r.dateKey;
}

function hitItem(hit: SearchHit): HTMLButtonElement {
  const item = node('button', 'search-hit');
  item.type = 'button';
  item.setAttribute('role', 'listitem');
  item.append(node('span', 'search-hit-line', hit.line === 0 ? 'タイトル' : `${hit.line}行`), markedText(hit));
  // A button turns Enter into a click, so the keyboard opens a hit the same way.
  item.addEventListener('click', () => void openHit(hit));
  return item;
}

function groupOf(hits: SearchHit[]): HTMLDivElement {
  const first = hits[0]!;
  const group = node('div', 'search-group');
  const header = node('div', 'search-group-header');
  const title = first.report.type === 'monthly' ? '月報' : first.report.title || '（無題）';
  header.append(node('span', 'search-group-date', reportLabel(first)), node('span', 'search-group-title', title));
  group.append(header, ...hits.map(hitItem));
  return group;
}

function resultsElement(): HTMLElement | null {
  return document.getElementById('search-results');
}

function showResults(visible: boolean): void {
  resultsElement()?.classList.toggle('hidden', !visible);
  document.getElementById('month-list')?.classList.toggle('hidden', visible);
}

export function renderSearchResults(result: SearchResult): void {
  const list = resultsElement();
  if (!list) return;
  const parts: HTMLElement[] = [node('div', 'search-count', `${result.total}件 (${result.reports}件のレポート)`)];
  if (result.total === 0) parts.push(node('div', 'search-empty', '一致するレポートはありません'));
  // Hits come latest report first, a report's lines together.
  let run: SearchHit[] = [];
  for (const hit of result.hits) {
    if (run.length > 0 && run[0]!.report.fullPath !== hit.report.fullPath) {
      parts.push(groupOf(run));
      run = [];
    }
    run.push(hit);
  }
  if (run.length > 0) parts.push(groupOf(run));
  if (result.hits.length < result.total) {
    const more = node('button', 'search-more btn-secondary', 'さらに表示');
    more.id = 'search-more';
    more.type = 'button';
    more.addEventListener('click', () => void showMore());
    parts.push(more);
  }
  list.replaceChildren(...parts);
  showResults(true);
}

function renderSearchError(message: string): void {
  const list = resultsElement();
  if (!list) return;
  list.replaceChildren(node('div', 'search-error', message));
  showResults(true);
}

/** Sends the field's query; the answer is shown unless a newer search was sent meanwhile. */
export async function runSearch(): Promise<void> {
  const s = pageState.search;
  if (s.timer !== null) {
    clearTimeout(s.timer);
    s.timer = null;
  }
  const query = searchInput()?.value ?? '';
  const generation = ++s.generation;
  if (query.trim() === '') {
    closeSearchResults();
    return;
  }
  if (query !== s.query) s.limit = SEARCH_PAGE_SIZE;
  s.query = query;
  try {
    const result = await SearchReports(query, s.limit);
    if (generation !== s.generation) return;
    s.result = result;
    renderSearchResults(result);
  } catch (err) {
    if (generation !== s.generation) return;
    s.result = null;
    renderSearchError(err instanceof Error ? err.message : String(err));
  }
}

async function showMore(): Promise<void> {
  pageState.search.limit += SEARCH_PAGE_SIZE;
  await runSearch();
}

/** Back to the month list; an answer still on its way is set aside. */
export function closeSearchResults(): void {
  const s = pageState.search;
  if (s.timer !== null) clearTimeout(s.timer);
  s.timer = null;
  s.generation++;
  s.query = '';
  s.result = null;
  s.limit = SEARCH_PAGE_SIZE;
  resultsElement()?.replaceChildren();
  showResults(false);
}

function scheduleSearch(): void {
  const s = pageState.search;
  if (s.timer !== null) clearTimeout(s.timer);
  s.timer = setTimeout(() => {
    s.timer = null;
    void runSearch();
  }, SEARCH_DEBOUNCE_MS);
}

export function onSearchInput(event: Event): void {
  // Half-typed kana or an unchosen candidate is not the query yet.
  if (pageState.search.composing || (event instanceof InputEvent && event.isComposing)) return;
  if ((searchInput()?.value ?? '') === '') {
    closeSearchResults();
    return;
  }
  scheduleSearch();
}

export function onSearchCompositionStart(): void {
  const s = pageState.search;
  s.composing = true;
  if (s.timer !== null) clearTimeout(s.timer);
  s.timer = null;
}

export function onSearchCompositionEnd(): void {
  pageState.search.composing = false;
  scheduleSearch();
}

function clearSearch(): void {
  const field = searchInput();
  if (field) field.value = '';
  closeSearchResults();
}

export function onSearchKeydown(event: KeyboardEvent): void {
  if (event.isComposing || event.keyCode === 229) return;
  if (event.key === 'Escape') {
    event.preventDefault();
    clearSearch();
  } else if (event.key === 'Enter') {
    event.preventDefault();
    void runSearch();
  } else if (event.key === 'ArrowDown') {
    const first = resultsElement()?.querySelector<HTMLElement>('.search-hit');
    if (first) {
      event.preventDefault();
      first.focus();
    }
  }
}

/** Escape among the results goes back to the month list, and the focus to the field. */
export function onResultsKeydown(event: KeyboardEvent): void {
  if (event.key !== 'Escape') return;
  event.preventDefault();
  clearSearch();
  searchInput()?.focus();
}

export function focusSearch(): void {
  const field = searchInput();
  if (!field) return;
  field.focus();
  field.select();
}

/** Opens the hit's report (saving pending edits first) and selects the match in it. */
export async function openHit(hit: SearchHit): Promise<void> {
  const r = hit.report;
  if (r.type === 'monthly') await openMonthly(r.year, r.month);
  else await openDaily(r.dateKey);
  const doc = pageState.currentDoc;
  // The open failed, or the user kept the unsaved report.
  if (!doc || doc.type !== r.type || doc.dateKey !== r.dateKey) return;
  if (hit.line === 0) {
    const title = titleField();
    if (!title) return;
    title.focus();
    title.setSelectionRange(hit.column, hit.column + hit.length);
    return;
  }
  const editor = editorElement();
  if (!editor) return;
  const lineStart = lineStartOffset(editor.value, hit.line);
  const lineBreak = editor.value.indexOf('\n', lineStart);
  const lineEnd = lineBreak === -1 ? editor.value.length : lineBreak;
  const start = Math.min(lineStart + hit.column, lineEnd);
  selectInEditor(editor, start, Math.min(start + hit.length, lineEnd));
}

/** A report changed on disk while results are shown: they are asked for again, as many as shown. */
export function onReportsChanged(): void {
  const s = pageState.search;
  if (s.query === '' || s.timer !== null) return;
  void runSearch();
}

export function bindSearchPanel(): void {
  onBackendEvent('reports-changed', onReportsChanged);
  const field = searchInput();
  field?.addEventListener('input', onSearchInput);
  field?.addEventListener('compositionstart', onSearchCompositionStart);
  field?.addEventListener('compositionend', onSearchCompositionEnd);
  field?.addEventListener('keydown', onSearchKeydown);
  resultsElement()?.addEventListener('keydown', onResultsKeydown);
}
