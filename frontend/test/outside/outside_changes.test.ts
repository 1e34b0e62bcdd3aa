import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReportDocument } from '../../src/bridge/records';
import { COMPARE_FOLLOW_DELAY_MS, openDaily } from '../../src/app/report_workflow';
import { listenForOutsideChanges } from '../../src/app/outside_changes';
import { refreshMonths } from '../../src/app/month_records';
import { pageState } from '../../src/app/page_state';
import {
  byId,
  clearCalls,
  click,
  dailyDoc,
  editor,
  fakeEvents,
  saveStatus,
  settle,
  setUpPage,
  storedConfig,
  titleInput,
  toasts,
  typeInEditor,
  typeTitle,
} from '../fake_backend';
import type { Page } from '../fake_backend';

let page: Page;
let emit: (name: string, data: unknown) => void;
const FIFTH = '/data/2026/0105-定例.txt';

/** What the watcher sends after another program touched the fifth's file. */
async function changedOnDisk(paths: string[] = [FIFTH]): Promise<void> {
  emit('reports-changed', { paths, months: ['2026-01'], everything: false });
  await settle();
}

/** Another program writes the fifth's file. */
function writeOutside(content: string): ReportDocument {
  const doc = page.store.atPath(FIFTH)!;
  return page.store.put({ ...doc, content });
}

const bar = () => byId('change-bar');
/** A column of compared lines as "class: text". */
const rows = (id: string) =>
  [...byId(id).children].map((r) => `${r.className.replace('diff-line', '').trim() || 'same'}: ${r.textContent}`);
const barShown = () => !bar().classList.contains('hidden');
const message = () => byId('change-bar-message').textContent;

beforeEach(async () => {
  vi.useFakeTimers();
  page = setUpPage();
  emit = fakeEvents(page.app);
  pageState.config = { ...storedConfig };
  listenForOutsideChanges();
  page.store.put(dailyDoc('2026-01-05', { content: '本文' }));
  await openDaily('2026-01-05');
  clearCalls(page.app);
  byId('toast-container').replaceChildren();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the open report changed by another program', () => {
  it('with no unsaved edits, takes the disk text and says so', async () => {
    writeOutside('外で書いた');
    await changedOnDisk();
    expect(editor().value).toBe('外で書いた');
    expect(saveStatus()).toBe('保存済み');
    expect(barShown()).toBe(false);
    expect(toasts()).toEqual(['info: 別の場所で変更された内容を読み込みました']);
  });

  // The page may have read the report before the backend began to send it events; the stream's
  // first "connected" comes after that, and every later one after a stream lost meanwhile.
  it('written before the event stream connected, or while it was lost, is taken once it connects', async () => {
    for (const content of ['接続の前に外で書いた', '切断中に外で書いた']) {
      writeOutside(content);
      emit('connected', {});
      await settle();
      expect(editor().value).toBe(content);
      expect(barShown()).toBe(false);
    }
  });

  it('with unsaved edits, shows the bar, keeps the text and holds the autosave', async () => {
    typeInEditor('と追記');
    writeOutside('外で書いた');
    await changedOnDisk();
    expect(barShown()).toBe(true);
    expect(message()).toBe('このファイルは別の場所で変更されました。保存されていない変更があります。');
    expect(editor().value).toBe('本文と追記');
    await vi.advanceTimersByTimeAsync(2000);
    typeInEditor('さらに');
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
    expect(page.store.atPath(FIFTH)!.content).toBe('外で書いた');
  });

  it('a save that meets the change shows the bar instead of writing', async () => {
    writeOutside('外で書いた');
    typeInEditor('と追記');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(barShown()).toBe(true);
    expect(page.store.atPath(FIFTH)!.content).toBe('外で書いた');
    expect(saveStatus()).toBe('未保存 (dirty)');
  });

  describe('the bar\'s actions', () => {
    beforeEach(async () => {
      typeInEditor('と追記');
      writeOutside('外で書いた');
      await changedOnDisk();
      clearCalls(page.app);
    });

    it('"take the disk\'s version" keeps the page\'s text beside the report, then shows the disk\'s', async () => {
      click('btn-change-take-disk');
      await settle();
      expect(page.calls()[0]).toBe(`SaveConflictCopy(daily:2026-01-05,"本文と追記")`);
      expect(editor().value).toBe('外で書いた');
      expect(barShown()).toBe(false);
      expect(saveStatus()).toBe('保存済み');
      expect(toasts()).toEqual(['success: 自分の内容を 0105-定例.txt.conflict-20260105-120000 に残しました']);
    });

    it('"keep mine and overwrite" keeps the disk\'s text beside the report, then writes the page\'s', async () => {
      click('btn-change-keep-mine');
      await settle();
      expect(page.calls()).toEqual([
        `SaveConflictCopy(daily:2026-01-05,"外で書いた")`,
        `SaveReportChecked(daily:2026-01-05,"本文と追記")`,
      ]);
      expect(page.store.atPath(FIFTH)!.content).toBe('本文と追記');
      expect(barShown()).toBe(false);
      expect(saveStatus()).toBe('保存済み');
      typeInEditor('!');
      await vi.advanceTimersByTimeAsync(500);
      await settle();
      expect(page.store.atPath(FIFTH)!.content).toBe('本文と追記!');
    });

    it('"keep mine" that meets yet another change keeps the bar with the newest disk text', async () => {
      writeOutside('三度目');
      click('btn-change-keep-mine');
      await settle();
      expect(page.store.atPath(FIFTH)!.content).toBe('三度目');
      expect(barShown()).toBe(true);
      click('btn-change-compare');
      expect(rows('compare-disk')).toEqual(['diff-added: 三度目']);
    });

    it('"compare" shows both texts side by side, and hides them again', () => {
      click('btn-change-compare');
      expect(byId('change-compare').classList.contains('hidden')).toBe(false);
      expect(rows('compare-mine')).toEqual(['diff-removed: 本文と追記']);
      expect(rows('compare-disk')).toEqual(['diff-added: 外で書いた']);
      expect(byId('btn-change-compare').textContent).toBe('比較を閉じる');
      click('btn-change-compare');
      expect(byId('change-compare').classList.contains('hidden')).toBe(true);
      expect(byId('compare-mine').children).toHaveLength(0);
      expect(page.calls()).toEqual([]);
    });
  });
});

describe('comparing the two texts', () => {
  const hostile = '<img src=x onerror="window.hacked=1">&amp;';

  afterEach(() => {
    delete (window as { hacked?: number }).hacked;
  });

  it('marks the lines of one side only, a changed line facing its other form, all as text', async () => {
    typeInEditor(`\n${hostile}\n三\n`);
    writeOutside('本文\n外の <b>行</b>\n三\n四\n');
    await changedOnDisk();
    click('btn-change-compare');
    expect(rows('compare-mine')).toEqual(['same: 本文', `diff-removed: ${hostile}`, 'same: 三', 'diff-gap: \u200b']);
    expect(rows('compare-disk')).toEqual(['same: 本文', 'diff-added: 外の <b>行</b>', 'same: 三', 'diff-added: 四']);
    // Nothing from a report became an element.
    expect(bar().querySelector('img, b')).toBeNull();
    expect(byId('compare-mine').innerHTML).toContain('&lt;img src=x onerror=');
    expect((window as { hacked?: number }).hacked).toBeUndefined();
  });

  it('follows the typing while shown, and the newest disk text', async () => {
    typeInEditor('\n二');
    writeOutside('本文\n外');
    await changedOnDisk();
    click('btn-change-compare');
    expect(rows('compare-mine')).toEqual(['same: 本文', 'diff-removed: 二']);
    typeInEditor('\n外');
    await vi.advanceTimersByTimeAsync(COMPARE_FOLLOW_DELAY_MS - 1);
    expect(rows('compare-mine')).toEqual(['same: 本文', 'diff-removed: 二']);
    await vi.advanceTimersByTimeAsync(1);
    expect(rows('compare-mine')).toEqual(['same: 本文', 'diff-removed: 二', 'same: 外']);
    expect(rows('compare-disk')).toEqual(['same: 本文', 'diff-gap: \u200b', 'same: 外']);
    writeOutside('本文\n二\n外');
    await changedOnDisk();
    expect(rows('compare-mine')).toEqual(['same: 本文', 'same: 二', 'same: 外']);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
  });
});

describe('the page\'s own writes', () => {
  it('come back as changes but show nothing', async () => {
    typeInEditor('自分で');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    await changedOnDisk();
    expect(barShown()).toBe(false);
    expect(toasts()).toEqual([]);
    expect(editor().value).toBe('本文自分で');
  });
});

describe('a rename and a deletion by another program', () => {
  it('moves the page to the new name and title, keeping unsaved edits', async () => {
    typeInEditor('途中');
    page.store.renameOutside(FIFTH, '外部変更');
    await changedOnDisk([FIFTH, '/data/2026/0105-外部変更.txt']);
    expect(pageState.currentDoc?.fullPath).toBe('/data/2026/0105-外部変更.txt');
    expect(titleInput().value).toBe('外部変更');
    expect(editor().value).toBe('本文途中');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.store.atPath('/data/2026/0105-外部変更.txt')!.content).toBe('本文途中');
    expect(page.store.atPath(FIFTH)).toBeUndefined();
  });

  it('shows a bar for a deleted report, and the next save makes it again under the name shown', async () => {
    page.store.remove(FIFTH);
    page.store.put(dailyDoc('2026-01-04', { title: '前日の題', content: '前日' }));
    await changedOnDisk();
    expect(barShown()).toBe(true);
    expect(message()).toBe('このファイルは別の場所で削除されました。次の保存で「0105-定例.txt」として作成し直します。');
    expect(page.store.atPath(FIFTH)).toBeUndefined();
    typeInEditor('残す');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.store.atPath(FIFTH)!.content).toBe('本文残す');
    expect(message()).toBe('このファイルは別の場所で削除されたため、「0105-定例.txt」として作成し直しました。');
  });
});

describe('settings changed by another page', () => {
  it('puts the new font in force on this page without a call of its own', () => {
    emit('settings-changed', { ...storedConfig, fontFamily: 'Yu Gothic UI', fontSize: 22 });
    expect(pageState.config.fontSize).toBe(22);
    expect(byId('font-size-value').textContent).toBe('22px');
    expect(document.documentElement.style.getPropertyValue('--editor-font-family')).toBe('"Yu Gothic UI", var(--system-fonts, sans-serif)');
    expect(page.calls()).toEqual([]);
  });

  it('a new data folder: pending edits go to the old report first, then today\'s opens', async () => {
    typeInEditor('古いフォルダへ');
    emit('settings-changed', { ...storedConfig, dataDir: '/elsewhere' });
    await settle();
    const calls = page.calls();
    expect(calls[0]).toBe(`SaveReportChecked(daily:2026-01-05,"本文古いフォルダへ")`);
    expect(calls).toContain('OpenOrCreateDaily("2026-01-05")');
    expect(pageState.config.dataDir).toBe('/elsewhere');
  });

  it('ignores data that is not a settings record', () => {
    for (const bad of [null, 'x', { fontSize: 'big' }]) emit('settings-changed', bad);
    expect(pageState.config).toEqual(storedConfig);
  });
});

describe('reports changed outside the page', () => {
  const titles = () => [...byId('month-list').querySelectorAll('.nav-item .nav-title')].map((t) => t.textContent);

  beforeEach(async () => {
    // No report open: only the list is looked at here.
    pageState.currentDoc = null;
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
  ])('fetches the outline, then the months it shows, when $case', async ({ data }) => {
    const january = byId('month-list').querySelector('.month-group');
    emit('reports-changed', data);
    await settle();
    expect(page.calls()).toEqual(['ListMonthOutline()', 'ListMonth(2026,1)', 'ListMonth(2025,12)']);
    // Nothing changed: every element stays.
    expect(byId('month-list').querySelector('.month-group')).toBe(january);
    expect(titles()).toEqual(['01月の月報', '五日', '12月の月報', 'イブ']);
  });

  it('leaves it to the whole listing whether a month emptied outside stays', async () => {
    page.store.docs.clear();
    page.store.put(dailyDoc('2026-01-05', { title: '五日' }));
    emit('reports-changed', { paths: ['/data/2025/1224-イブ.txt'], months: ['2025-12'], everything: false });
    await settle();
    expect(page.calls()).toEqual(['ListMonth(2025,12)', 'ListMonthOutline()', 'ListMonth(2026,1)']);
    expect(titles()).toEqual(['01月の月報', '五日']);
  });

  const OPEN = '/data/2026/0105-五日.txt';

  // The page's own writes come back from the watcher with the versions their answers gave.
  it.each([
    {
      case: 'a title commit',
      act: async () => {
        typeTitle('新題');
        editor().focus();
        await settle();
      },
      shows: ['01月の月報', '新題', '12月の月報', 'イブ'],
    },
    {
      case: 'a save',
      act: async () => {
        typeInEditor('追記');
        await vi.advanceTimersByTimeAsync(500);
        await settle();
      },
      shows: ['01月の月報', '五日', '12月の月報', 'イブ'],
    },
    {
      case: 'a new report',
      act: () => openDaily('2026-01-06'),
      shows: ['01月の月報', '五日', '五日', '12月の月報', 'イブ'],
    },
  ])('takes the event of its own $case as shown, fetching nothing', async ({ act, shows }) => {
    await openDaily('2026-01-05');
    await settle();
    const before = page.store.listMonths().flatMap((g) => g.dailyReports.map((r) => r.fullPath));
    clearCalls(page.app);
    await act();
    const after = page.store.listMonths().flatMap((g) => g.dailyReports.map((r) => r.fullPath));
    const paths = [...new Set([...before, ...after])].filter((p) => !before.includes(p) || !after.includes(p) || p === OPEN);
    const writes = page.calls();
    emit('reports-changed', {
      paths,
      months: ['2026-01'],
      everything: false,
      versions: paths.map((p) => page.store.atPath(p)?.version ?? null),
    });
    await settle();
    expect(page.calls().filter((c) => c.startsWith('List'))).toEqual([]);
    expect(page.calls()).toEqual(writes.concat(page.calls().slice(writes.length).filter((c) => c.startsWith('ReadReport'))));
    expect(titles()).toEqual(shows);
  });

  it('fetches the month when a path of the event is not as the page wrote it', async () => {
    await openDaily('2026-01-05');
    await settle();
    typeInEditor('追記');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    clearCalls(page.app);
    // Another program writes the same file after the page's save, then adds one beside it.
    const outside = [
      () => page.store.put({ ...page.store.atPath(OPEN)!, content: '外から' }),
      () => page.store.put(dailyDoc('2026-01-02', { title: '二日' })),
    ];
    for (const write of outside) {
      const paths = [OPEN, write().fullPath];
      emit('reports-changed', {
        paths,
        months: ['2026-01'],
        everything: false,
        versions: paths.map((p) => page.store.atPath(p)!.version),
      });
      await settle();
    }
    expect(page.calls().filter((c) => c.startsWith('List'))).toEqual(['ListMonth(2026,1)', 'ListMonth(2026,1)']);
    expect(titles()).toEqual(['01月の月報', '五日', '二日', '12月の月報', 'イブ']);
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
