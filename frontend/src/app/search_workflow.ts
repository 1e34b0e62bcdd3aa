// The sidebar search: sending the field's query after a pause, showing its answer in the
// month list's place, and opening a hit with its match selected.
import { SearchReports } from '../bridge/bridge';
import type { SearchHit } from '../bridge/records';
import { lineStartOffset } from '../editor/editor_reveal';
import { pageState, SEARCH_PAGE_SIZE } from './page_state';
import { openDaily, openMonthly } from './report_workflow';
import { views } from './views';

export const SEARCH_DEBOUNCE_MS = 200;

function showResults(visible: boolean): void {
  views.monthList.setHidden(visible);
}

/** Sends the field's query; the answer is shown unless a newer search was sent meanwhile. */
export async function runSearch(): Promise<void> {
  const s = pageState.search;
  if (s.timer !== null) {
    clearTimeout(s.timer);
    s.timer = null;
  }
  const query = views.search.query();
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
    views.search.renderResults(result);
    showResults(true);
  } catch (err) {
    if (generation !== s.generation) return;
    s.result = null;
    views.search.renderError(err instanceof Error ? err.message : String(err));
    showResults(true);
  }
}

export async function showMore(): Promise<void> {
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
  views.search.clearResults();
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

export function onSearchInput(composing: boolean): void {
  // Half-typed kana or an unchosen candidate is not the query yet.
  if (pageState.search.composing || composing) return;
  if (views.search.query() === '') {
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

/** Escape in the field or among the results: the month list again; from the results the focus goes to the field. */
export function clearSearch(fromResults: boolean): void {
  views.search.setQuery('');
  closeSearchResults();
  if (fromResults) views.search.focusField();
}

export function focusSearch(): void {
  views.search.focus();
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
    views.header.selectInTitle(hit.column, hit.column + hit.length);
    return;
  }
  const text = views.editor.text();
  const lineStart = lineStartOffset(text, hit.line);
  const lineBreak = text.indexOf('\n', lineStart);
  const lineEnd = lineBreak === -1 ? text.length : lineBreak;
  const start = Math.min(lineStart + hit.column, lineEnd);
  views.editor.select(start, Math.min(start + hit.length, lineEnd));
}

/** A report changed on disk while results are shown: they are asked for again, as many as shown. */
export function refreshSearchResults(): void {
  const s = pageState.search;
  if (s.query === '' || s.timer !== null) return;
  void runSearch();
}
