import { describe, expect, it, vi } from 'vitest';
import type { SearchHit, SearchResult } from '../../src/bridge/records';
import { openDaily } from '../../src/app/report_workflow';
import { listenForOutsideChanges } from '../../src/app/outside_changes';
import { SEARCH_DEBOUNCE_MS } from '../../src/app/search_workflow';
import {
  byId,
  clearCalls,
  dailyDoc,
  deferred,
  editor,
  key,
  usePage,
  settle,
  summaryOf,
  typeInEditor,
} from '../fake_backend';

const page = usePage();

const field = () => byId<HTMLInputElement>('search-input');

function typeQuery(value: string, composing = false): void {
  field().value = value;
  field().dispatchEvent(new InputEvent('input', { bubbles: true, isComposing: composing }));
}

function hit(over: Partial<SearchHit> = {}): SearchHit {
  return {
    report: summaryOf(dailyDoc('2026-01-05')),
    line: 1,
    text: '会議の資料',
    matches: [[0, 2]],
    column: 0,
    length: 2,
    ...over,
  };
}

function answer(hits: SearchHit[], total = hits.length, reports = 1): SearchResult {
  return { hits, total, reports };
}

const searches = () => page.calls().filter((c) => c.startsWith('SearchReports'));

describe('the search field', () => {
  it('sits at the top of the sidebar with its placeholder', () => {
    expect(field().placeholder).toBe('全文検索 (Ctrl+Shift+F)');
  });

  it('searches once, 200 ms after the last keystroke', async () => {
    typeQuery('会');
    await vi.advanceTimersByTimeAsync(150);
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS - 1);
    expect(searches()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(searches()).toEqual(['SearchReports("会議",100)']);
  });

  it('waits while the input method composes, then searches the confirmed text', async () => {
    typeQuery('kai');
    field().dispatchEvent(new CompositionEvent('compositionstart'));
    typeQuery('かいぎ', true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(searches()).toEqual([]);
    typeQuery('会議', true);
    field().dispatchEvent(new CompositionEvent('compositionend', { data: '会議' }));
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    expect(searches()).toEqual(['SearchReports("会議",100)']);
  });

  it('Ctrl+Shift+F focuses the field', () => {
    const ev = key(window, { key: 'F', ctrlKey: true, shiftKey: true });
    expect(ev.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(field());
  });
});

describe('the results', () => {
  it('take the month list place, grouped by report, with the count', async () => {
    const other = summaryOf(dailyDoc('2026-01-02', { title: '出張' }));
    page.app.SearchReports.mockResolvedValue(
      answer([hit(), hit({ line: 3, text: '会議室', matches: [[0, 2]] }), hit({ report: other, line: 0, text: '出張', matches: [] })], 3, 2),
    );
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    expect(byId('month-list').classList.contains('hidden')).toBe(true);
    expect(byId('search-results').classList.contains('hidden')).toBe(false);
    expect(byId('search-results').querySelector('.search-count')!.textContent).toBe('3件 (2件のレポート)');
    const groups = [...byId('search-results').querySelectorAll('.search-group')].map((g) => [
      g.querySelector('.search-group-date')!.textContent,
      g.querySelector('.search-group-title')!.textContent,
      [...g.querySelectorAll('.search-hit')].map((h) => h.textContent),
    ]);
    expect(groups).toEqual([
      ['2026-01-05', '定例', ['1行会議の資料', '3行会議室']],
      ['2026-01-02', '出張', ['タイトル出張']],
    ]);
    expect([...byId('search-results').querySelectorAll('mark')].map((m) => m.textContent)).toEqual(['会議', '会議']);
    expect(document.getElementById('search-more')).toBeNull();
  });

  it('escape every text from a report', async () => {
    const evil = summaryOf(dailyDoc('2026-01-05', { title: '<img src=x onerror=alert(1)>' }));
    page.app.SearchReports.mockResolvedValue(
      answer([hit({ report: evil, text: '<b>会議</b>&amp;<script>x</script>', matches: [[3, 5]] })]),
    );
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    const results = byId('search-results');
    expect(results.querySelector('img, b, script')).toBeNull();
    expect(results.querySelector('.search-group-title')!.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(results.querySelector('.search-hit-text')!.textContent).toBe('<b>会議</b>&amp;<script>x</script>');
    expect(results.querySelector('mark')!.textContent).toBe('会議');
  });

  it('offer more when hits were left out, asking for the next page', async () => {
    page.app.SearchReports.mockResolvedValue(answer([hit()], 250, 200));
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    const more = byId('search-more');
    expect(more.textContent).toBe('さらに表示');
    more.click();
    await settle();
    expect(searches()).toEqual(['SearchReports("会議",100)', 'SearchReports("会議",200)']);
  });

  it('show the backend message for a refused query', async () => {
    page.app.SearchReports.mockRejectedValue(new Error('検索語が長すぎます（256文字まで、入力は300文字）'));
    typeQuery('a'.repeat(300));
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    expect(byId('search-results').textContent).toBe('検索語が長すぎます（256文字まで、入力は300文字）');
  });

  it('set an older answer aside when a newer search was sent', async () => {
    const slow = deferred<SearchResult>();
    page.app.SearchReports.mockReturnValueOnce(slow.promise).mockResolvedValueOnce(answer([hit({ text: '新しい' })]));
    typeQuery('古');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    typeQuery('新しい');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    slow.resolve(answer([hit({ text: '古い' })]));
    await settle();
    expect(byId('search-results').querySelector('.search-hit-text')!.textContent).toBe('新しい');
  });

  it('give way to the month list on Escape or when the field is cleared', async () => {
    page.app.SearchReports.mockResolvedValue(answer([hit()]));
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    key(field(), { key: 'Escape' });
    expect(field().value).toBe('');
    expect(byId('month-list').classList.contains('hidden')).toBe(false);
    expect(byId('search-results').classList.contains('hidden')).toBe(true);

    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    typeQuery('');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    expect(byId('month-list').classList.contains('hidden')).toBe(false);
    expect(searches()).toHaveLength(2);
  });
});

describe('changes on disk', () => {
  it('ask for the results shown again, and nothing while the month list shows', async () => {
    const listeners = new Map<string, (data: unknown) => void>();
    window.tomeliq!.on = (name: string, fn: (data: unknown) => void) => void listeners.set(name, fn);
    listenForOutsideChanges();
    const changed = listeners.get('reports-changed')!;
    changed({ paths: [] });
    expect(searches()).toEqual([]);

    page.app.SearchReports.mockResolvedValue(answer([hit()], 250, 200));
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    byId('search-more').click();
    await settle();
    changed({ paths: ['/data/2026/0105-定例.txt'] });
    await settle();
    expect(searches()).toEqual(['SearchReports("会議",100)', 'SearchReports("会議",200)', 'SearchReports("会議",200)']);
  });
});

describe('opening a hit', () => {
  it('saves pending edits, opens the report and selects the match', async () => {
    page.store.put(dailyDoc('2026-01-04', { content: '下書き' }));
    page.store.put(dailyDoc('2026-01-05', { content: '一行目\n二行目の会議メモ\n三行目' }));
    await openDaily('2026-01-04');
    typeInEditor('追記');
    clearCalls(page.app);
    page.app.SearchReports.mockResolvedValue(answer([hit({ line: 2, text: '二行目の会議メモ', matches: [[4, 6]], column: 4, length: 2 })]));
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();

    byId('search-results').querySelector<HTMLButtonElement>('.search-hit')!.click();
    await settle();
    const methods = page.calls().map((c) => c.slice(0, c.indexOf('(')));
    expect(methods.indexOf('SaveReportChecked')).toBeGreaterThan(-1);
    expect(methods.indexOf('SaveReportChecked')).toBeLessThan(methods.indexOf('OpenOrCreateDaily'));
    expect(page.store.get('daily', 2026, 1, 4).content).toBe('下書き追記');
    const ed = editor();
    expect(document.activeElement).toBe(ed);
    expect(ed.value.slice(ed.selectionStart, ed.selectionEnd)).toBe('会議');
    expect(ed.selectionStart).toBe('一行目\n二行目の'.length);
  });

  it('selects a title match in the title field', async () => {
    page.store.put(dailyDoc('2026-01-05', { title: '月次会議', content: '本文' }));
    page.app.SearchReports.mockResolvedValue(
      answer([hit({ report: summaryOf(dailyDoc('2026-01-05', { title: '月次会議' })), line: 0, text: '月次会議', matches: [[2, 4]], column: 2, length: 2 })]),
    );
    typeQuery('会議');
    await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS);
    await settle();
    byId('search-results').querySelector<HTMLButtonElement>('.search-hit')!.click();
    await settle();
    const title = byId<HTMLInputElement>('doc-title-input');
    expect(document.activeElement).toBe(title);
    expect([title.selectionStart, title.selectionEnd]).toEqual([2, 4]);
  });
});
