// The sidebar's full-text search: the field at its top, and the results that take the month
// list's place while a query stands. Every text from a report goes into the page through
// textContent.
import type { SearchHit, SearchResult } from '../bridge/records';
import { monthLabelOf } from '../month_list/month_outline';
import { part } from '../ui/find_element';

export interface SearchHandlers {
  /** The field's text changed; `composing` while an input method is still composing it. */
  input(composing: boolean): void;
  compositionStarted(): void;
  compositionEnded(): void;
  /** Enter in the field: search now. */
  submit(): void;
  /** Escape in the field or among the results: back to the month list. */
  clear(fromResults: boolean): void;
  openHit(hit: SearchHit): void;
  showMore(): void;
}

export interface SearchView {
  query(): string;
  setQuery(text: string): void;
  /** The focus to the field, its text selected. */
  focus(): void;
  focusField(): void;
  renderResults(result: SearchResult): void;
  renderError(message: string): void;
  /** The results emptied and hidden. */
  clearResults(): void;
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

export function createSearchView(root: ParentNode, handlers: SearchHandlers): SearchView {
  const field = part(root, 'search-input', HTMLInputElement);
  const results = part(root, 'search-results');

  function hitItem(hit: SearchHit): HTMLButtonElement {
    const item = node('button', 'search-hit');
    item.type = 'button';
    item.setAttribute('role', 'listitem');
    item.append(node('span', 'search-hit-line', hit.line === 0 ? 'タイトル' : `${hit.line}行`), markedText(hit));
    // A button turns Enter into a click, so the keyboard opens a hit the same way.
    item.addEventListener('click', () => handlers.openHit(hit));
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

  field.addEventListener('input', (event) => handlers.input(event instanceof InputEvent && event.isComposing));
  field.addEventListener('compositionstart', () => handlers.compositionStarted());
  field.addEventListener('compositionend', () => handlers.compositionEnded());
  field.addEventListener('keydown', (event) => {
    if (event.isComposing || event.keyCode === 229) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      handlers.clear(false);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      handlers.submit();
    } else if (event.key === 'ArrowDown') {
      const first = results.querySelector<HTMLElement>('.search-hit');
      if (first) {
        event.preventDefault();
        first.focus();
      }
    }
  });
  results.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    handlers.clear(true);
  });

  return {
    query: () => field.value,
    setQuery(text) {
      field.value = text;
    },
    focus() {
      field.focus();
      field.select();
    },
    focusField() {
      field.focus();
    },
    renderResults(result) {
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
        more.addEventListener('click', () => handlers.showMore());
        parts.push(more);
      }
      results.replaceChildren(...parts);
      results.classList.remove('hidden');
    },
    renderError(message) {
      results.replaceChildren(node('div', 'search-error', message));
      results.classList.remove('hidden');
    },
    clearResults() {
      results.replaceChildren();
      results.classList.add('hidden');
    },
  };
}
