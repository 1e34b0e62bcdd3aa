import { describe, expect, it, vi } from 'vitest';
import { calendarWeeks, shiftDays, shiftMonth } from '../../src/calendar/calendar_grid';
import { adjacentReportKey } from '../../src/calendar/adjacent_report';
import { refreshMonths } from '../../src/app/month_records';
import { openDaily } from '../../src/app/report_workflow';
import { holidayName } from '../../src/calendar/holidays';
import { UNWRITTEN_NOTICE } from '../../src/editor/header_view';
import { pageState } from '../../src/app/page_state';
import {
  byId,
  clearCalls,
  dailyDoc,
  monthlyDoc,
  outlineOf,
  settle,
  usePage,
  summaryOf,
  toasts,
  typeInEditor,
  typeTitle,
} from '../fake_backend';

describe('the weeks of a month', () => {
  const rows: Array<{ year: number; month: number; firstWeekday: number; days: number; weeks: number }> = [
    { year: 2026, month: 2, firstWeekday: 0, days: 28, weeks: 4 }, // starts on a Sunday, common February
    { year: 2026, month: 8, firstWeekday: 6, days: 31, weeks: 6 }, // starts on a Saturday
    { year: 2024, month: 2, firstWeekday: 4, days: 29, weeks: 5 }, // leap February
    { year: 2025, month: 11, firstWeekday: 6, days: 30, weeks: 6 },
    { year: 2026, month: 12, firstWeekday: 2, days: 31, weeks: 5 },
    { year: 2000, month: 2, firstWeekday: 2, days: 29, weeks: 5 }, // a leap year by the 400 rule
    { year: 1900, month: 2, firstWeekday: 4, days: 28, weeks: 5 }, // not one by the 100 rule
  ];
  it.each(rows)('$year-$month', ({ year, month, firstWeekday, days, weeks }) => {
    const grid = calendarWeeks(year, month);
    expect(grid).toHaveLength(weeks);
    for (const week of grid) expect(week.map((d) => d.weekday)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    const inMonth = grid.flat().filter((d) => d.inMonth);
    expect(inMonth.map((d) => d.day)).toEqual(Array.from({ length: days }, (_, i) => i + 1));
    expect(inMonth[0]!.weekday).toBe(firstWeekday);
    // The cells run day after day, across the ends of the month too.
    const keys = grid.flat().map((d) => d.key);
    for (let i = 1; i < keys.length; i++) expect(shiftDays(keys[i - 1]!, 1)).toBe(keys[i]);
  });

  it('moves by months and days across years and leap days', () => {
    expect(shiftMonth(2026, 12, 1)).toEqual({ year: 2027, month: 1 });
    expect(shiftMonth(2026, 1, -1)).toEqual({ year: 2025, month: 12 });
    expect(shiftMonth(2026, 5, -17)).toEqual({ year: 2024, month: 12 });
    expect(shiftDays('2026-12-28', 7)).toBe('2027-01-04');
    expect(shiftDays('2024-03-04', -7)).toBe('2024-02-26');
    expect(shiftDays('2024-02-26', 3)).toBe('2024-02-29');
    expect(shiftDays('2026-02-30', 1)).toBeNull();
    expect(shiftDays('9999-12-31', 1)).toBeNull();
  });
});

describe("Japan's public holidays", () => {
  const rows: Array<[string, string | null]> = [
    ['2026-05-06', 'こどもの日 振替休日'],
    ['2026-09-21', '敬老の日'],
    ['2026-09-22', '国民の休日'], // between 敬老の日 and 秋分の日
    ['2026-09-23', '秋分の日'],
    ['2019-05-01', '休日（祝日扱い）'], // the enthronement
    ['2019-04-30', '国民の休日'],
    ['2020-07-24', 'スポーツの日'], // moved for the Games
    ['2021-07-23', 'スポーツの日'],
    ['2026-11-03', '文化の日'],
    ['2026-05-07', null],
    ['2026-12-30', null],
    ['1970-01-01', '元日'], // the table's first day
    ['2050-11-23', '勤労感謝の日'], // and its last
    ['', null],
    ['2026-05-0', null],
    ['1969-01-01', null], // before the table's years
    ['2051-01-01', null], // after them
  ];
  it.each(rows)('%s', (key, name) => {
    expect(holidayName(key)).toBe(name);
  });
});

describe('the calendar in the sidebar', () => {
  const page = usePage();

  const cell = (key: string) => byId('calendar').querySelector<HTMLButtonElement>(`[data-date="${key}"]`)!;
  const heading = () => byId('calendar-heading').textContent;

  async function openOn(today: string, key: string): Promise<void> {
    page.store.today = today;
    pageState.today = today;
    await openDaily(key);
    await settle();
  }

  it('marks reports, today, the open day, holidays and forgotten working days', async () => {
    for (const key of ['2026-04-30', '2026-05-01', '2026-05-08', '2026-05-11', '2026-05-13']) page.store.put(dailyDoc(key));
    await openOn('2026-05-13', '2026-05-11');
    expect(heading()).toBe('2026年5月');
    const rows: Array<[string, string[], string[]]> = [
      ['2026-05-01', ['has-report'], ['missing']],
      ['2026-05-04', ['holiday'], ['missing']], // みどりの日, a Monday
      ['2026-05-06', ['holiday'], ['missing']], // 振替休日
      ['2026-05-07', ['missing'], ['has-report']], // a Thursday with no report
      ['2026-05-09', ['saturday'], ['missing']],
      ['2026-05-10', ['sunday'], ['missing']],
      ['2026-05-11', ['has-report', 'open'], ['today']],
      ['2026-05-12', ['missing'], []],
      ['2026-05-13', ['has-report', 'today'], ['open', 'missing']],
      ['2026-05-14', [], ['missing', 'has-report']], // the future is not missing
      ['2026-04-30', ['other-month', 'has-report'], ['missing']],
    ];
    for (const [key, present, absent] of rows) {
      const classes = [...cell(key).classList];
      for (const c of present) expect(classes, `${key} ${c}`).toContain(c);
      for (const c of absent) expect(classes, `${key} ${c}`).not.toContain(c);
    }
    expect(cell('2026-05-06').title).toBe('こどもの日 振替休日');
    expect(cell('2026-05-07').title).toBe('');
  });

  it('sets no day before the first report apart', async () => {
    page.store.put(dailyDoc('2026-05-12'));
    await openOn('2026-05-14', '2026-05-12');
    expect(cell('2026-05-11').classList).not.toContain('missing');
    expect(cell('2026-05-13').classList).toContain('missing');
  });

  it('takes the first report from the oldest month that has one, across years', async () => {
    // An older month with only its monthly report, and later years with daily reports.
    page.store.put(monthlyDoc(2023, 12));
    for (const key of ['2024-03-13', '2024-03-15', '2025-06-02', '2026-05-12']) page.store.put(dailyDoc(key));
    await openOn('2026-05-14', '2024-03-13');
    expect(heading()).toBe('2024年3月');
    expect(cell('2024-03-12').classList).not.toContain('missing');
    expect(cell('2024-03-14').classList).toContain('missing');
  });

  it('shows a clicked day without a report as not yet written, and makes it at the first keystroke', async () => {
    page.store.put(dailyDoc('2026-05-08', { title: '設計', content: '昨日の作業' }));
    await openOn('2026-05-13', '2026-05-08');
    const filesBefore = page.store.docs.size;
    clearCalls(page.app);
    cell('2026-05-12').click();
    await settle();
    expect(page.app.OpenOrCreateDaily).not.toHaveBeenCalled();
    expect(page.app.ReadCarryOver).toHaveBeenCalledWith('2026-05-12');
    expect(page.store.docs.size).toBe(filesBefore);
    expect(pageState.currentDoc?.dateKey).toBe('2026-05-12');
    expect(byId<HTMLInputElement>('date-picker').value).toBe('2026-05-12');
    // The carried-over text, greyed, the day still unwritten in the calendar.
    const editor = byId<HTMLTextAreaElement>('report-editor');
    expect(editor.value).toBe('昨日の作業');
    expect(editor.classList).toContain('unwritten');
    expect(byId('doc-notice').textContent).toBe(UNWRITTEN_NOTICE);
    expect(byId('btn-create-report').classList).not.toContain('hidden');
    expect(byId('btn-delete-report').classList).toContain('hidden');
    expect(byId('save-status').textContent).toBe('未作成');
    expect(cell('2026-05-12').classList).not.toContain('has-report');
    expect(cell('2026-05-12').classList).toContain('open');

    // Looking at another day and coming back leaves nothing behind.
    cell('2026-05-11').click();
    await settle();
    cell('2026-05-12').click();
    await settle();
    expect(page.store.docs.size).toBe(filesBefore);
    expect(page.calls().filter((c) => c.startsWith('SaveReportChecked'))).toEqual([]);

    typeInEditor('に追記');
    expect(editor.classList).not.toContain('unwritten');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.store.get('daily', 2026, 5, 12).content).toBe('昨日の作業に追記');
    expect(page.store.get('daily', 2026, 5, 12).title).toBe('設計');
    expect(cell('2026-05-12').classList).toContain('has-report');
    expect(byId('btn-create-report').classList).toContain('hidden');

    byId('calendar-heading').click();
    await settle();
    expect(page.app.OpenOrCreateMonthly).toHaveBeenCalledWith(2026, 5);
    expect(byId('calendar-heading').classList).toContain('open');
  });

  it('makes a day not yet written with its carry-over from the create button', async () => {
    page.store.put(dailyDoc('2026-05-08', { title: '設計', content: '昨日の作業' }));
    await openOn('2026-05-13', '2026-05-08');
    cell('2026-05-11').click();
    await settle();
    byId('btn-create-report').click();
    await settle();
    expect(page.store.get('daily', 2026, 5, 11).content).toBe('昨日の作業');
    expect(byId<HTMLTextAreaElement>('report-editor').classList).not.toContain('unwritten');
    expect(pageState.currentDoc?.version).toBeTruthy();
    expect(cell('2026-05-11').classList).toContain('has-report');
    expect(toasts()).toContain('success: 2026-05-08 の日報から内容とタイトルを引き継いで作成しました');
    // A day with its report opens as it is.
    clearCalls(page.app);
    cell('2026-05-08').click();
    await settle();
    expect(byId<HTMLTextAreaElement>('report-editor').classList).not.toContain('unwritten');
    expect(byId('save-status').textContent).toBe('保存済み');
  });

  it('makes a day not yet written under the title typed for it', async () => {
    page.store.put(dailyDoc('2026-05-08', { title: '設計', content: '昨日の作業' }));
    await openOn('2026-05-13', '2026-05-08');
    cell('2026-05-11').click();
    await settle();
    typeTitle('レビュー');
    await vi.advanceTimersByTimeAsync(700);
    await settle();
    const made = page.store.get('daily', 2026, 5, 11);
    expect(made.title).toBe('レビュー');
    expect(made.content).toBe('昨日の作業');
    expect(pageState.currentDoc?.fileName).toBe('0511-レビュー.txt');
    expect(pageState.unwritten).toBeNull();
  });

  it('moves a month at a time, then follows the next report opened', async () => {
    page.store.put(dailyDoc('2026-12-28'));
    page.store.put(dailyDoc('2027-01-04'));
    await openOn('2027-01-05', '2026-12-28');
    clearCalls(page.app);
    byId('btn-cal-next').click();
    expect(heading()).toBe('2027年1月');
    expect(cell('2027-01-04').classList).toContain('has-report');
    byId('btn-cal-prev').click();
    byId('btn-cal-prev').click();
    expect(heading()).toBe('2026年11月');
    expect(page.calls()).toEqual([]); // moving opens nothing
    await openDaily('2027-01-04');
    await settle();
    expect(heading()).toBe('2027年1月');
  });

  it('names each day by what it shows and what it means', async () => {
    for (const key of ['2026-04-30', '2026-05-01', '2026-05-11']) page.store.put(dailyDoc(key));
    await openOn('2026-05-13', '2026-05-11');
    const rows: Array<[string, string]> = [
      ['2026-05-01', '1日 日報あり'],
      ['2026-05-04', '4日 みどりの日 祝日'],
      ['2026-05-07', '7日 未提出'],
      ['2026-05-09', '9日'],
      ['2026-05-11', '11日 日報あり'],
      ['2026-05-12', '12日 未提出'],
      ['2026-05-13', '13日 今日'],
      ['2026-05-14', '14日'],
      ['2026-04-30', '4月30日 日報あり'],
    ];
    for (const [key, name] of rows) expect(cell(key).getAttribute('aria-label'), key).toBe(name);
    expect(cell('2026-05-11').getAttribute('aria-selected')).toBe('true');
    expect(cell('2026-05-13').getAttribute('aria-current')).toBe('date');
    const grid = byId('calendar').querySelector('[role="grid"]')!;
    expect(grid.getAttribute('aria-label')).toBe('2026年5月');
    expect(grid.querySelectorAll('[role="row"]')).toHaveLength(7);
    expect(grid.querySelectorAll('[role="columnheader"]')).toHaveLength(7);
  });

  it('is one Tab stop that the arrow, page and home keys move, across months', async () => {
    page.store.put(dailyDoc('2026-05-11'));
    await openOn('2026-05-13', '2026-05-11');
    const stops = () => [...byId('calendar').querySelectorAll<HTMLElement>('[role="gridcell"]')].filter((c) => c.tabIndex === 0);
    expect(stops().map((c) => c.dataset.date)).toEqual(['2026-05-11']);
    cell('2026-05-11').focus();
    const steps: Array<[string, string, string]> = [
      ['ArrowRight', '2026-05-12', '2026年5月'],
      ['ArrowDown', '2026-05-19', '2026年5月'],
      ['Home', '2026-05-17', '2026年5月'],
      ['End', '2026-05-23', '2026年5月'],
      ['ArrowLeft', '2026-05-22', '2026年5月'],
      ['ArrowUp', '2026-05-15', '2026年5月'],
      ['PageDown', '2026-06-15', '2026年6月'],
      ['PageUp', '2026-05-15', '2026年5月'],
      ['ArrowUp', '2026-05-08', '2026年5月'],
      ['ArrowUp', '2026-05-01', '2026年5月'],
      ['ArrowLeft', '2026-04-30', '2026年4月'],
    ];
    for (const [keyName, to, shown] of steps) {
      const event = new KeyboardEvent('keydown', { key: keyName, bubbles: true, cancelable: true });
      (document.activeElement as HTMLElement).dispatchEvent(event);
      expect(event.defaultPrevented, keyName).toBe(true);
      expect((document.activeElement as HTMLElement).dataset.date, keyName).toBe(to);
      expect(heading(), keyName).toBe(shown);
      expect(stops().map((c) => c.dataset.date), keyName).toEqual([to]);
    }
    // PageDown from the 31st lands on the next month's last day.
    page.store.put(dailyDoc('2026-01-31'));
    await openDaily('2026-01-31');
    await settle();
    cell('2026-01-31').focus();
    cell('2026-01-31').dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown', bubbles: true }));
    expect((document.activeElement as HTMLElement).dataset.date).toBe('2026-02-28');
    expect(page.app.OpenOrCreateDaily).not.toHaveBeenCalledWith('2026-02-28');
  });

  it('keeps the focus on its day when drawn again under it', async () => {
    page.store.put(dailyDoc('2026-05-11'));
    await openOn('2026-05-13', '2026-05-11');
    cell('2026-05-11').focus();
    cell('2026-05-11').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
    await refreshMonths();
    await settle();
    expect((document.activeElement as HTMLElement).dataset.date).toBe('2026-05-12');
  });

  it('draws report text into no markup', async () => {
    page.store.put(dailyDoc('2026-05-11', { title: '<img src=x onerror=alert(1)>' }));
    await openOn('2026-05-13', '2026-05-11');
    expect(byId('calendar').querySelector('img')).toBeNull();
  });
});

describe('moving from day to day with the keyboard', () => {
  const page = usePage();

  function press(key: string, init: KeyboardEventInit = {}): KeyboardEvent {
    const event = new KeyboardEvent('keydown', { key, altKey: true, bubbles: true, cancelable: true, ...init });
    byId('report-editor').dispatchEvent(event);
    return event;
  }

  it('finds the report before and after a day or a month', () => {
    const months = outlineOf([
      { year: 2027, month: 1, key: '2027-01', label: '', hasMonthly: false, monthlyReport: null,
        dailyReports: ['2027-01-04', '2027-01-06'].map((k) => summaryOf(dailyDoc(k))) },
      { year: 2026, month: 12, key: '2026-12', label: '', hasMonthly: false, monthlyReport: null,
        dailyReports: ['2026-12-25', '2026-12-28'].map((k) => summaryOf(dailyDoc(k))) },
    ]);
    expect(adjacentReportKey(months, '2027-01-04', '2027-01-04', -1)).toBe('2026-12-28');
    expect(adjacentReportKey(months, '2026-12-28', '2026-12-28', 1)).toBe('2027-01-04');
    expect(adjacentReportKey(months, '2027-01-05', '2027-01-05', 1)).toBe('2027-01-06');
    expect(adjacentReportKey(months, '2027-01-01', '2027-01-31', -1)).toBe('2026-12-28');
    expect(adjacentReportKey(months, '2026-12-01', '2026-12-31', 1)).toBe('2027-01-04');
    expect(adjacentReportKey(months, '2026-12-25', '2026-12-25', -1)).toBeNull();
    expect(adjacentReportKey(months, '2027-01-06', '2027-01-06', 1)).toBeNull();
  });

  it('saves pending edits, then opens the previous report across the year, and a week on', async () => {
    page.store.put(dailyDoc('2026-12-28'));
    page.store.put(dailyDoc('2027-01-04'));
    await openDaily('2027-01-04');
    await settle();
    typeInEditor('書きかけ');
    clearCalls(page.app);
    const event = press('ArrowLeft');
    await settle();
    expect(event.defaultPrevented).toBe(true);
    const calls = page.calls();
    expect(calls[0]).toMatch(/^SaveReportChecked\(.*"書きかけ"\)$/);
    expect(calls).toContain('ReadCarryOver("2026-12-28")');
    expect(pageState.currentDoc?.dateKey).toBe('2026-12-28');

    press('ArrowDown');
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2027-01-04');
    // A week on has no report: shown as not yet written, and nothing is made.
    press('ArrowDown');
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2027-01-11');
    expect(pageState.unwritten).toBe(pageState.currentDoc);
    expect(page.store.docs.size).toBe(2);
    press('ArrowUp');
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2027-01-04');

    press('ArrowRight');
    await settle();
    expect(toasts()).toContain('info: これより後の日報はありません');
  });

  it('does nothing while composing, or with other modifiers', async () => {
    page.store.put(dailyDoc('2026-12-28'));
    page.store.put(dailyDoc('2027-01-04'));
    await openDaily('2027-01-04');
    await settle();
    clearCalls(page.app);
    press('ArrowLeft', { isComposing: true });
    press('ArrowLeft', { keyCode: 229 });
    press('ArrowLeft', { ctrlKey: true });
    press('ArrowLeft', { shiftKey: true });
    press('ArrowLeft', { altKey: false });
    byId('report-editor').dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }));
    press('ArrowLeft');
    await settle();
    expect(page.calls()).toEqual([]);
    expect(pageState.currentDoc?.dateKey).toBe('2027-01-04');
  });

  it('goes from a monthly report to the reports around its month', async () => {
    page.store.put(dailyDoc('2026-11-30'));
    page.store.put(dailyDoc('2026-12-10'));
    page.store.put(monthlyDoc(2026, 12));
    await openDaily('2026-12-10');
    await settle();
    byId('calendar-heading').click();
    await settle();
    expect(pageState.currentDoc?.type).toBe('monthly');
    press('ArrowLeft');
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2026-11-30');
  });
});
