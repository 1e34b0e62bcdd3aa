import { beforeEach, describe, expect, it } from 'vitest';
import { listenForOutsideChanges } from '../src/outside_changes';
import { refreshMonths } from '../src/months';
import { pageState } from '../src/state';
import { byId, clearCalls, dailyDoc, settle, setUpPage, storedConfig } from './fake_backend';
import type { Page } from './fake_backend';

let page: Page;
const listeners = new Map<string, Array<(data: unknown) => void>>();

function emit(name: string, data: unknown): void {
  for (const fn of listeners.get(name) ?? []) fn(data);
}

beforeEach(() => {
  page = setUpPage();
  listeners.clear();
  window.tomeliq = {
    App: page.app,
    on: (name: string, fn: (data: unknown) => void) => {
      listeners.set(name, [...(listeners.get(name) ?? []), fn]);
    },
  };
  pageState.config = { ...storedConfig };
  listenForOutsideChanges();
});

describe('settings changed by another page', () => {
  it('puts the new font in force on this page without a call of its own', () => {
    emit('settings-changed', { ...storedConfig, fontFamily: 'Yu Gothic UI', fontSize: 22 });
    expect(pageState.config.fontSize).toBe(22);
    expect(byId('font-size-value').textContent).toBe('22px');
    expect(document.documentElement.style.getPropertyValue('--editor-font-family')).toBe('"Yu Gothic UI", sans-serif');
    expect(page.calls()).toEqual([]);
  });

  it('ignores data that is not a settings record', () => {
    for (const bad of [null, 'x', { fontSize: 'big' }]) emit('settings-changed', bad);
    expect(pageState.config).toEqual(storedConfig);
  });
});

describe('reports changed outside the page', () => {
  const titles = () => [...byId('month-list').querySelectorAll('.nav-item .nav-title')].map((t) => t.textContent);

  beforeEach(async () => {
    page.store.put(dailyDoc('2026-01-05', { title: '五日' }));
    page.store.put(dailyDoc('2025-12-24', { title: 'イブ' }));
    await refreshMonths();
    clearCalls(page.app);
  });

  it('fetches only the months named and shows what they hold now', async () => {
    const january = byId('month-list').querySelector('.month-group');
    page.store.put(dailyDoc('2025-12-25', { title: 'クリスマス' }));
    emit('reports-changed', { paths: ['/data/2025/1225-クリスマス.txt'], months: ['2025-12'], everything: false });
    await settle();
    expect(page.calls()).toEqual(['ListMonth(2025,12)']);
    expect(titles()).toEqual(['01月の月報', '五日', '12月の月報', 'クリスマス', 'イブ']);
    expect(byId('month-list').querySelector('.month-group')).toBe(january);
  });

  it.each([
    { case: 'everything may have changed', data: { paths: [], months: [], everything: true } },
    { case: 'a month name is not one', data: { paths: [], months: ['2025-1'], everything: false } },
  ])('fetches the whole listing when $case', async ({ data }) => {
    emit('reports-changed', data);
    await settle();
    expect(page.calls()).toEqual(['ListMonths()']);
  });

  it('leaves it to the whole listing whether a month emptied outside stays', async () => {
    page.store.docs.clear();
    page.store.put(dailyDoc('2026-01-05', { title: '五日' }));
    emit('reports-changed', { paths: ['/data/2025/1224-イブ.txt'], months: ['2025-12'], everything: false });
    await settle();
    expect(page.calls()).toEqual(['ListMonth(2025,12)', 'ListMonths()']);
    expect(titles()).toEqual(['01月の月報', '五日']);
  });

  it('keeps the list as it is when the data is not a change or the fetch fails', async () => {
    const before = byId('month-list').innerHTML;
    emit('reports-changed', null);
    page.app.ListMonth.mockRejectedValueOnce(new Error('gone'));
    emit('reports-changed', { paths: [], months: ['2025-12'], everything: false });
    await settle();
    expect(byId('month-list').innerHTML).toBe(before);
  });
});
