import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MonthGroup, ReportSummary } from '../../src/bridge/records';
import { openDaily, openMonthly } from '../../src/app/report_workflow';
import { refreshMonth, refreshMonths } from '../../src/app/month_records';
import { pageState } from '../../src/app/page_state';
import {
  byId,
  clearCalls,
  click,
  dailyDoc,
  deferred,
  monthlyDoc,
  outlineOf,
  settle,
  usePage,
  summaryOf,
  toasts,
  typeTitle,
} from '../fake_backend';

const page = usePage();

function daily(dateKey: string, title: string, ext: 'txt' | 'md' = 'txt'): ReportSummary {
  return summaryOf(dailyDoc(dateKey, { title, ext }));
}

function group(year: number, month: number, over: Partial<MonthGroup> = {}): MonthGroup {
  const key = `${year}-${String(month).padStart(2, '0')}`;
  return {
    year,
    month,
    key,
    label: `${year}年${String(month).padStart(2, '0')}月`,
    hasMonthly: false,
    monthlyReport: null,
    dailyReports: [],
    ...over,
  };
}

function editor(): HTMLTextAreaElement {
  return byId<HTMLTextAreaElement>('report-editor');
}

function groups(): HTMLElement[] {
  return [...byId('month-list').querySelectorAll<HTMLElement>('.month-group')];
}

function groupByLabel(label: string): HTMLElement {
  const found = groups().find((g) => g.querySelector('.month-header-left')?.textContent?.includes(label));
  if (!found) throw new Error(`no group ${label}`);
  return found;
}

function activeItems(): string[] {
  return [...byId('month-list').querySelectorAll('.nav-item.active')].map((i) => i.querySelector('.nav-title')!.textContent!);
}

// The backend answers from `listing`: its outline, and each month's records.
async function showListing(listing: MonthGroup[]): Promise<void> {
  page.app.ListMonthOutline.mockResolvedValue(outlineOf(listing));
  page.app.ListMonth.mockImplementation(
    async (y: number, m: number) => listing.find((g) => g.year === y && g.month === m) ?? group(y, m),
  );
  await refreshMonths();
  await settle();
}

describe('the month list', () => {
  it('builds each group with its header, monthly item and daily items in the order received', async () => {
    await showListing([
      group(2026, 2),
      group(2026, 1, {
        hasMonthly: true,
        monthlyReport: summaryOf(monthlyDoc(2026, 1, { ext: 'md' })),
        dailyReports: [daily('2026-01-06', '<b>&', 'md'), daily('2026-01-05', '')],
      }),
    ]);
    const [feb, jan] = groups();
    // One block per year, laid out off screen at the size of its months' headers and items.
    const years = [...byId('month-list').children] as HTMLElement[];
    expect(years.map((y) => `${y.className} ${y.dataset.year}`)).toEqual(['year-block 2026']);
    expect(years[0]!.style.getPropertyValue('contain-intrinsic-size')).toBe('auto 222px');
    expect(feb!.outerHTML).toBe(
      '<div class="month-group">' +
        '<button class="month-header"><span class="month-header-left"><span class="chevron">▾</span><span>2026年02月</span></span>' +
        '<span class="month-count">0日</span></button>' +
        '<button class="month-digest-link" title="この月の日報を一覧する">まとめ</button>' +
        '<div class="month-items"><button class="nav-item monthly-item"><span>★</span><span class="nav-title">02月の月報</span>' +
        '<span class="ext-pill uncreated">未作成</span></button></div></div>',
    );
    expect(jan!.querySelector('.month-count')!.textContent).toBe('2日');
    const items = [...jan!.querySelectorAll('.month-items > .nav-item')];
    expect(items.map((i) => i.outerHTML)).toEqual([
      '<button class="nav-item monthly-item"><span>★</span><span class="nav-title">01月の月報</span><span class="ext-pill md">.md</span></button>',
      '<button class="nav-item" title="2026/0106-<b>&amp;.md"><span class="nav-date">01/06</span>' +
        '<span class="nav-title">&lt;b&gt;&amp;</span><span class="ext-pill md">.md</span></button>',
      '<button class="nav-item" title="2026/0105.txt"><span class="nav-date">01/05</span>' +
        '<span class="nav-title">（無題）</span><span class="ext-pill">.txt</span></button>',
    ]);
  });

  it.each([
    { case: 'a monthly report on file', g: { hasMonthly: true, monthlyReport: summaryOf(monthlyDoc(2026, 1)) }, pill: 'ext-pill|.txt' },
    { case: 'no monthly report', g: { hasMonthly: false, monthlyReport: null }, pill: 'ext-pill uncreated|未作成' },
    { case: 'a flag without its record', g: { hasMonthly: true, monthlyReport: null }, pill: 'ext-pill uncreated|未作成' },
  ])('gives the monthly item of $case its pill', async ({ g, pill }) => {
    await showListing([group(2026, 1, g)]);
    const el = byId('month-list').querySelector('.monthly-item .ext-pill')!;
    expect(`${el.className}|${el.textContent}`).toBe(pill);
  });

  it('opens the report of the item clicked, creating a missing monthly report', async () => {
    page.store.put(dailyDoc('2026-01-03', { content: '三日' }));
    await refreshMonths();
    await settle();
    clearCalls(page.app);
    (byId('month-list').querySelector('.monthly-item') as HTMLElement).click();
    await settle();
    expect(page.app.OpenOrCreateMonthly).toHaveBeenCalledWith(2026, 1);
    expect(toasts()).toEqual(['success: 2026年1月の月報を作成しました']);
    expect(groupByLabel('2026年01月').querySelector('.monthly-item .ext-pill')!.textContent).toBe('.txt');
    (byId('month-list').querySelector('.nav-item:not(.monthly-item)') as HTMLElement).click();
    await settle();
    expect(page.app.OpenOrCreateDaily).toHaveBeenCalledWith('2026-01-03');
    expect(pageState.currentDoc?.content).toBe('三日');
  });

  it('marks only the open report as active', async () => {
    page.store.put(dailyDoc('2026-01-03', { title: '三日' }));
    page.store.put(dailyDoc('2025-12-03', { title: '昨年の三日' }));
    page.store.put(monthlyDoc(2025, 12));
    await openDaily('2026-01-03');
    expect(activeItems()).toEqual(['三日']);
    await openMonthly(2025, 12);
    expect(activeItems()).toEqual(['12月の月報']);
    await openDaily('2025-12-03');
    expect(activeItems()).toEqual(['昨年の三日']);
  });

  it('marks only the open file when two files claim its date', async () => {
    page.store.put(dailyDoc('2026-12-10', { title: '' }));
    await openDaily('2026-12-10');
    await showListing([
      group(2026, 12, { dailyReports: [daily('2026-12-10', '開発作業'), daily('2026-12-10', '')] }),
    ]);
    const active = [...byId('month-list').querySelectorAll<HTMLElement>('.nav-item.active')];
    expect(active.map((i) => i.title)).toEqual(['2026/1210.txt']);
  });

  it('keeps the previous list when the listing fails', async () => {
    await showListing([group(2026, 1)]);
    const before = byId('month-list').innerHTML;
    page.app.ListMonthOutline.mockRejectedValueOnce(new Error('list'));
    await expect(refreshMonths()).rejects.toThrow('list');
    expect(byId('month-list').innerHTML).toBe(before);
    expect(pageState.outline).toHaveLength(1);
  });
});

describe('folding', () => {
  const header = (label: string) => groupByLabel(label).querySelector<HTMLElement>('.month-header')!;
  const folded = (label: string) => groupByLabel(label).classList.contains('collapsed');

  beforeEach(async () => {
    page.store.put(dailyDoc('2026-01-05'));
    page.store.put(dailyDoc('2025-12-24'));
    page.store.put(monthlyDoc(2025, 12));
    await refreshMonths();
    clearCalls(page.app);
  });

  it('toggles a month on each header click, without a call or a rebuild', () => {
    const el = groupByLabel('2025年12月');
    header('2025年12月').click();
    expect(folded('2025年12月')).toBe(true);
    expect(folded('2026年01月')).toBe(false);
    header('2025年12月').click();
    expect(folded('2025年12月')).toBe(false);
    expect(groupByLabel('2025年12月')).toBe(el);
    expect(page.calls()).toEqual([]);
  });

  it('survives a refresh, also for a month that drops out of the listing and returns', async () => {
    header('2025年12月').click();
    await refreshMonths();
    expect(folded('2025年12月')).toBe(true);
    const listing = page.store.listMonths();
    await showListing(listing.filter((g) => g.key !== '2025-12'));
    await showListing(listing);
    expect(folded('2025年12月')).toBe(true);
  });

  it('is undone by opening a daily report of that month, but not by opening its monthly report', async () => {
    header('2025年12月').click();
    await openMonthly(2025, 12);
    expect(folded('2025年12月')).toBe(true);
    byId<HTMLInputElement>('date-picker').value = '2025-12-24';
    click('btn-open-date');
    await settle();
    expect(folded('2025年12月')).toBe(false);
  });
});

describe('quick open', () => {
  it('opens today after writing its date into the picker, also when the open fails', async () => {
    page.app.OpenOrCreateDaily.mockRejectedValueOnce(new Error('x'));
    click('btn-today');
    await settle();
    expect(byId<HTMLInputElement>('date-picker').value).toBe('2026-01-05');
    expect(toasts()).toEqual(['error: 日報を開けませんでした: Error: x']);
    click('btn-today');
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-05');
  });

  it('does nothing and says nothing when today cannot be asked for', async () => {
    byId<HTMLInputElement>('date-picker').value = '2025-06-01';
    page.app.GetTodayDate.mockRejectedValueOnce(new Error('clock'));
    click('btn-today');
    await settle();
    expect(byId<HTMLInputElement>('date-picker').value).toBe('2025-06-01');
    expect(page.app.OpenOrCreateDaily).not.toHaveBeenCalled();
    expect(toasts()).toEqual([]);
  });

  it('asks for a date when the picker is empty', async () => {
    click('btn-open-date');
    await settle();
    expect(toasts()).toEqual(['info: 日付を選択してください']);
    expect(page.calls()).toEqual([]);
  });

  it('opens the picked date and leaves the picker as it is when a report opens otherwise', async () => {
    const picker = byId<HTMLInputElement>('date-picker');
    picker.value = '2025-11-30';
    click('btn-open-date');
    await settle();
    expect(page.app.OpenOrCreateDaily).toHaveBeenCalledWith('2025-11-30');
    await openMonthly(2026, 1);
    expect(picker.value).toBe('2025-11-30');
  });
});

describe('updating in place', () => {
  const element = (label: string) => groupByLabel(label);

  beforeEach(async () => {
    page.store.put(dailyDoc('2026-01-05', { title: '五日' }));
    page.store.put(dailyDoc('2026-01-02', { title: '二日' }));
    page.store.put(dailyDoc('2025-12-24', { title: 'イブ' }));
    page.store.put(dailyDoc('2025-11-10', { title: '十日' }));
    await openDaily('2026-01-05');
    clearCalls(page.app);
  });

  it('keeps the elements of unchanged months, updates a changed one where it stands, adds and drops', async () => {
    const [jan, dec, nov] = [element('2026年01月'), element('2025年12月'), element('2025年11月')];
    const janItems = [...jan.querySelectorAll('.nav-item')];
    const removed: Node[] = [];
    const observer = new MutationObserver((records) => records.forEach((r) => removed.push(...r.removedNodes)));
    observer.observe(byId('month-list'), { childList: true, subtree: true });
    const listing = page.store.listMonths();
    const changed = listing.map((g) =>
      g.key === '2025-12' ? { ...g, dailyReports: [daily('2025-12-25', 'クリスマス'), ...g.dailyReports] } : { ...g },
    );
    await showListing(changed.filter((g) => g.key !== '2025-11').concat(group(2024, 3)));
    observer.takeRecords().forEach((r) => removed.push(...r.removedNodes));
    observer.disconnect();
    expect(groups().map((g) => g.querySelector('.month-header-left')!.textContent)).toEqual([
      '▾2026年01月',
      '▾2025年12月',
      '▾2024年03月',
    ]);
    expect(element('2026年01月')).toBe(jan);
    expect([...jan.querySelectorAll('.nav-item')]).toEqual(janItems);
    expect(element('2025年12月')).toBe(dec);
    expect(dec.querySelector('.month-count')!.textContent).toBe('2日');
    expect([...dec.querySelectorAll('.nav-title')].map((t) => t.textContent)).toEqual(['12月の月報', 'クリスマス', 'イブ']);
    expect(nov.isConnected).toBe(false);
    // Only November's element and December's old items left the list; no year block moved.
    expect(removed.filter((n) => n instanceof HTMLElement && !n.classList.contains('nav-item'))).toEqual([nov]);
    expect(removed.filter((n) => n instanceof HTMLElement && n.classList.contains('nav-item'))).toHaveLength(2);
  });

  it('moves the active mark without a listing call when an existing report opens', async () => {
    const jan = element('2026年01月');
    await openDaily('2025-12-24');
    expect(page.calls()).toEqual(['OpenOrCreateDaily("2025-12-24")']);
    expect(activeItems()).toEqual(['イブ']);
    expect(element('2026年01月')).toBe(jan);
    await openDaily('2025-12-24');
    expect(page.calls()).toEqual(['OpenOrCreateDaily("2025-12-24")', 'OpenOrCreateDaily("2025-12-24")']);
    expect(activeItems()).toEqual(['イブ']);
  });

  it.each([
    { case: 'a title commit', act: async () => {
      typeTitle('新題');
      editor().focus();
      await settle();
    }, month: '2026年01月', shows: '新題' },
    { case: 'a new report', act: () => openDaily('2025-12-26'), month: '2025年12月', shows: 'イブ' },
    { case: 'a format switch', act: async () => {
      click('btn-ext-md');
      await settle();
    }, month: '2026年01月', shows: '五日' },
  ])('updates only the month that $case wrote into, from the write\'s answer', async ({ act, month, shows }) => {
    const months = groups();
    const itemsOf = (g: HTMLElement) => [...g.querySelectorAll('.nav-item')];
    const before = months.map(itemsOf);
    await act();
    expect(page.calls().filter((c) => c.startsWith('List'))).toEqual([]);
    expect(activeItems()).toEqual([shows]);
    expect(groups()).toEqual(months);
    months.forEach((g, i) => {
      if (g === element(month)) expect(itemsOf(g)).not.toEqual(before[i]);
      else expect(itemsOf(g)).toEqual(before[i]);
    });
    // What the list holds is what a fetch of the month would give.
    const key = month === '2026年01月' ? '2026-01' : '2025-12';
    expect(pageState.monthRecords.get(key)).toEqual(page.store.listMonth(Number(key.slice(0, 4)), Number(key.slice(5))));
  });

  it('adds a month that a write filled, in its place, and no month that stays empty', async () => {
    await openMonthly(2025, 10);
    expect(groups().map((g) => g.querySelector('.month-header-left')!.textContent)).toEqual([
      '▾2026年01月',
      '▾2025年12月',
      '▾2025年11月',
      '▾2025年10月',
    ]);
    page.app.ListMonth.mockResolvedValueOnce(group(2020, 1));
    await refreshMonth(2020, 1);
    expect(groups()).toHaveLength(4);
  });
});

describe('a fetch that a write of the page overtakes', () => {
  it('is asked for again, so the month shows its items with the newest version', async () => {
    page.store.put(dailyDoc('2026-01-05', { title: '五日' }));
    const held = deferred<MonthGroup>();
    page.app.ListMonth.mockImplementationOnce(() => held.promise);
    await openDaily('2026-01-05');
    const before = page.store.listMonth(2026, 1);
    editor().value += '追記';
    editor().dispatchEvent(new Event('input', { bubbles: true }));
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    held.resolve(before);
    await settle();
    expect(page.calls().filter((c) => c.startsWith('ListMonth('))).toEqual(['ListMonth(2026,1)', 'ListMonth(2026,1)']);
    expect(activeItems()).toEqual(['五日']);
    expect(pageState.monthRecords.get('2026-01')).toEqual(page.store.listMonth(2026, 1));
    expect(pageState.monthRecords.get('2026-01')!.dailyReports[0]!.version).not.toEqual(before.dailyReports[0]!.version);
  });
});

describe('fetches that answer out of order', () => {
  const older = group(2026, 1, { dailyReports: [daily('2026-01-05', '古い題')] });
  const newer = group(2026, 1, { dailyReports: [daily('2026-01-05', '新しい題'), daily('2026-01-06', '六日')] });
  const february = group(2026, 2, { dailyReports: [daily('2026-02-02', '二月')] });
  const titles = () =>
    [...byId('month-list').querySelectorAll('.nav-item:not(.monthly-item) .nav-title')].map((t) => t.textContent);

  it.each([
    {
      what: 'a month',
      ask: (first: Promise<MonthGroup[]>, second: Promise<MonthGroup[]>) => {
        page.app.ListMonth.mockImplementationOnce(async () => (await first)[0]!).mockImplementationOnce(
          async () => (await second)[0]!,
        );
        return [refreshMonth(2026, 1), refreshMonth(2026, 1)];
      },
      later: [newer],
      shows: ['新しい題', '六日'],
    },
    {
      what: 'the outline',
      ask: (first: Promise<MonthGroup[]>, second: Promise<MonthGroup[]>) => {
        page.app.ListMonthOutline.mockImplementationOnce(async () => outlineOf(await first)).mockImplementationOnce(
          async () => outlineOf(await second),
        );
        page.app.ListMonth.mockImplementation(async (_year: number, m: number) => (m === 2 ? february : older));
        return [refreshMonths(), refreshMonths()];
      },
      later: [february, older],
      shows: ['二月', '古い題'],
    },
  ])('leave the list as the later one answered: $what', async ({ ask, later, shows }) => {
    await showListing([older]);
    const first = deferred<MonthGroup[]>();
    const second = deferred<MonthGroup[]>();
    const done = ask(first.promise, second.promise);
    second.resolve(later);
    await settle();
    await vi.advanceTimersByTimeAsync(20);
    await settle();
    expect(titles()).toEqual(shows);
    first.resolve([older]);
    await Promise.all(done);
    await vi.advanceTimersByTimeAsync(20);
    await settle();
    expect(titles()).toEqual(shows);
  });
});

describe('building items near the visible part only', () => {
  // Years of one month each laid out one under another, 1,000 pixels each, in a list 500 pixels high.
  function layOut(scrolledBy: number): void {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const list = byId('month-list');
      if (this === list) return new DOMRect(0, 0, 272, 500);
      const year = this.classList.contains('month-group') ? this.parentElement! : this;
      const index = [...list.children].indexOf(year);
      return new DOMRect(0, index * 1000 - scrolledBy, 272, 1000);
    });
  }

  beforeEach(() => layOut(0));
  afterEach(() => vi.restoreAllMocks());

  const built = () => groups().map((g) => g.querySelectorAll('.nav-item').length);

  it('builds the months in reach, then the others as the list scrolls to them', async () => {
    const listing = Array.from({ length: 6 }, (_, i) =>
      group(2026 - i, 1, { dailyReports: [daily(`${2026 - i}-01-02`, '二日')] }),
    );
    await showListing(listing);
    // Only the months in reach were fetched.
    expect(page.calls().filter((c) => c.startsWith('ListMonth('))).toEqual(['ListMonth(2026,1)', 'ListMonth(2025,1)']);
    // The years out of reach are empty blocks of the height their months will take.
    const years = () => [...byId('month-list').children] as HTMLElement[];
    expect(years().map((y) => y.childElementCount)).toEqual([1, 1, 0, 0, 0, 0]);
    expect(years()[2]!.style.height).toBe('111px');
    expect(built()).toEqual([2, 2]);
    layOut(3000);
    byId('month-list').dispatchEvent(new Event('scroll'));
    await vi.advanceTimersByTimeAsync(20);
    await settle();
    expect(years().map((y) => y.childElementCount)).toEqual([1, 1, 1, 1, 1, 0]);
    expect(years()[2]!.style.height).toBe('');
    expect(built()).toEqual([2, 2, 2, 2, 2]);
    expect(page.calls().filter((c) => c.startsWith('ListMonth('))).toHaveLength(5);
    expect(groups()[2]!.querySelector('.month-items')!.hasAttribute('style')).toBe(false);
  });

  it('leaves the list untouched when a month is fetched again unchanged, and resizes a far year that changed', async () => {
    const listing = Array.from({ length: 6 }, (_, i) =>
      group(2026 - i, 1, { dailyReports: [daily(`${2026 - i}-01-02`, '二日')] }),
    );
    await showListing(listing);
    const years = () => [...byId('month-list').children] as HTMLElement[];
    const outline = pageState.outline;
    const observer = new MutationObserver(() => {});
    observer.observe(byId('month-list'), { childList: true, subtree: true, characterData: true });
    await refreshMonth(2026, 1);
    expect(pageState.outline).toBe(outline);
    expect(observer.takeRecords()).toEqual([]);
    observer.disconnect();
    // A far year out of reach, whose month gained a day: its block takes the new height.
    listing[4] = group(2022, 1, { dailyReports: [daily('2022-01-03', '三日'), daily('2022-01-02', '二日')] });
    await showListing(listing);
    expect(years()[4]!.style.height).toBe('142px');
    expect(years()[3]!.style.height).toBe('111px');
  });

  it('builds a folded month only when it is unfolded', async () => {
    pageState.collapsedMonths.add('2026-01');
    await showListing([group(2026, 1, { dailyReports: [daily('2026-01-02', '二日')] })]);
    expect(built()).toEqual([0]);
    expect(page.calls().filter((c) => c.startsWith('ListMonth('))).toEqual([]);
    groups()[0]!.querySelector<HTMLElement>('.month-header')!.click();
    await settle();
    expect(page.calls().filter((c) => c.startsWith('ListMonth('))).toEqual(['ListMonth(2026,1)']);
    expect(built()).toEqual([2]);
  });
});
