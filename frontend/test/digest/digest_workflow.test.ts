import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { listenForOutsideChanges } from '../../src/app/outside_changes';
import { pageState } from '../../src/app/page_state';
import { openDaily, openMonthly } from '../../src/app/report_workflow';
import { latestDayBefore } from '../../src/app/digest_workflow';
import { refreshMonths } from '../../src/app/month_records';
import type { OutlineYear } from '../../src/bridge/records';
import {
  byId,
  clearCalls,
  click,
  dailyDoc,
  editor,
  fakeEvents,
  key,
  monthlyDoc,
  select,
  settle,
  setUpPage,
  toasts,
  typeInEditor,
} from '../fake_backend';
import type { Page } from '../fake_backend';

let page: Page;
let emit: (name: string, data: unknown) => void;

const digestShown = () => !byId('digest').classList.contains('hidden');
/** Each entry of the digest as "date: heading | text", or "date: 未作成". */
function entries(): string[] {
  return [...byId('digest-days').children].map((e) => {
    const date = (e as HTMLElement).dataset.date;
    if (e.classList.contains('digest-missing')) return `${date}: ${e.textContent}`;
    return `${date}: ${e.querySelector('.digest-date')!.textContent} | ${e.querySelector('.digest-text')!.textContent}`;
  });
}
const preview = () => byId('digest-draft-preview').textContent;

beforeEach(async () => {
  vi.useFakeTimers();
  page = setUpPage();
  emit = fakeEvents(page.app);
  listenForOutsideChanges();
  page.store.today = '2027-01-13';
  page.store.put(dailyDoc('2026-12-28', { title: '定例', content: '- 継続案件' }));
  page.store.put(dailyDoc('2027-01-05', { title: '定例', content: '- 継続案件\n- 設計' }));
  page.store.put(dailyDoc('2027-01-06', { title: '', content: '- 継続案件\n- 設計\n- <b>実装</b>' }));
  page.store.put(dailyDoc('2027-01-11', { title: '休日出勤', ext: 'md', content: '# 対応\n**障害** <i>x</i>' }));
  page.store.put(dailyDoc('2027-01-13', { title: '定例', content: '' }));
  await openDaily('2027-01-13');
  await refreshMonths();
  clearCalls(page.app);
});

afterEach(() => {
  vi.useRealTimers();
});

async function openJanuary(): Promise<void> {
  const link = [...document.querySelectorAll<HTMLElement>('.month-digest-link')].find((l) =>
    l.parentElement!.textContent!.includes('2027年01月'),
  )!;
  link.click();
  await settle();
}

describe('the digest of a month', () => {
  it('opens from the list in the editor\'s place with one read of the period and every working day', async () => {
    await openJanuary();
    expect(digestShown()).toBe(true);
    expect(byId('digest-title').textContent).toBe('2027年01月');
    expect(page.calls()).toEqual([
      'ReadReportRange("2027-01-01","2027-01-31")',
      // The report before the period, the first day's earlier one.
      'ReadReportRange("2026-12-28","2026-12-28")',
    ]);
    const shown = entries();
    expect(shown.slice(0, 5)).toEqual([
      '2027-01-04: 2027/01/04 (月) 未作成',
      '2027-01-05: 2027/01/05 (火) 定例 | - 継続案件\n- 設計',
      '2027-01-06: 2027/01/06 (水) | - 継続案件\n- 設計\n- <b>実装</b>',
      '2027-01-07: 2027/01/07 (木) 未作成',
      '2027-01-08: 2027/01/08 (金) 未作成',
    ]);
    // Weekends and the holiday without a report are not missing; a holiday's report shows its name.
    expect(shown).not.toContainEqual(expect.stringMatching(/^2027-01-0[239]|^2027-01-01/));
    expect(shown[5]).toBe('2027-01-11: 2027/01/11 (月) 成人の日 休日出勤 | 対応\n障害 <i>x</i>');
    // Nineteen working days (元日 and 成人の日 are not), three with a report (today's among them).
    expect(shown.filter((s) => s.endsWith('未作成'))).toHaveLength(16);
    // Markup in a report is text, or what the one renderer makes of it.
    const days = byId('digest-days');
    expect(days.querySelector('b, i, script')).toBeNull();
    expect(days.querySelector('.digest-md h1')!.textContent).toBe('対応');
    expect(days.querySelector('.digest-md strong')!.textContent).toBe('障害');
    // Nothing was created for the missing days.
    expect(page.app.OpenOrCreateDaily).not.toHaveBeenCalled();
  });

  it('opens from the header of a 月報, and Escape returns to it with its caret', async () => {
    page.store.put(monthlyDoc(2027, 1, { content: '月報の本文' }));
    await openMonthly(2027, 1);
    expect(byId('btn-month-digest').classList.contains('hidden')).toBe(false);
    select(2, 4);
    click('btn-month-digest');
    await settle();
    expect(digestShown()).toBe(true);
    expect(byId('digest-from')).toHaveProperty('value', '2027-01-01');
    expect(byId('digest-to')).toHaveProperty('value', '2027-01-31');
    key(window, { key: 'Escape' });
    expect(digestShown()).toBe(false);
    expect(editor().selectionStart).toBe(2);
    expect(editor().selectionEnd).toBe(4);
    expect(document.activeElement).toBe(editor());

    await openDaily('2027-01-05');
    expect(byId('btn-month-digest').classList.contains('hidden')).toBe(true);
  });

  it.each([
    ['digest-next', '2027-02-01', '2027-02-28', '2027年02月'],
    ['digest-prev', '2026-12-01', '2026-12-31', '2026年12月'],
  ])('%s moves a month by a month', async (button, from, to, title) => {
    await openJanuary();
    click(button);
    await settle();
    expect(byId('digest-title').textContent).toBe(title);
    expect(page.app.ReadReportRange).toHaveBeenCalledWith(from, to);
  });

  it('shows this week and last week, Sunday to Saturday, and moves a week by a week', async () => {
    await openJanuary();
    click('digest-this-week');
    await settle();
    expect(byId('digest-title').textContent).toBe('2027/01/10〜2027/01/16');
    click('digest-last-week');
    await settle();
    expect(byId('digest-title').textContent).toBe('2027/01/03〜2027/01/09');
    expect(entries().map((e) => e.slice(0, 10))).toEqual(['2027-01-04', '2027-01-05', '2027-01-06', '2027-01-07', '2027-01-08']);
    click('digest-prev');
    await settle();
    expect(byId('digest-title').textContent).toBe('2026/12/27〜2027/01/02');
  });

  it('takes a period from the two date inputs, and refuses one too long or backwards', async () => {
    await openJanuary();
    const from = byId<HTMLInputElement>('digest-from');
    const to = byId<HTMLInputElement>('digest-to');
    from.value = '2027-01-05';
    to.value = '2027-01-14';
    to.dispatchEvent(new Event('change'));
    await settle();
    expect(byId('digest-title').textContent).toBe('2027/01/05〜2027/01/14');
    click('digest-next');
    await settle();
    expect(byId('digest-title').textContent).toBe('2027/01/15〜2027/01/24');

    clearCalls(page.app);
    from.value = '2026-01-01';
    to.value = '2027-01-02';
    to.dispatchEvent(new Event('change'));
    await settle();
    expect(page.app.ReadReportRange).not.toHaveBeenCalled();
    expect(toasts().at(-1)).toBe('info: 期間は始まりから終わりまで 1〜366 日で選んでください');
    expect(byId('digest-title').textContent).toBe('2027/01/15〜2027/01/24');
  });

  it('shows a report changed on disk while it is shown', async () => {
    await openJanuary();
    page.store.put({ ...page.store.get('daily', 2027, 1, 5), content: '外で書き換えた' });
    emit('reports-changed', { paths: ['/data/2027/0105-定例.txt'], months: ['2027-01'], everything: false });
    await settle();
    expect(entries()[1]).toBe('2027-01-05: 2027/01/05 (火) 定例 | 外で書き換えた');
    clearCalls(page.app);
    emit('reports-changed', { paths: ['/data/2025/0105.txt'], months: ['2025-01'], everything: false });
    await settle();
    expect(page.app.ReadReportRange).not.toHaveBeenCalled();
  });

  it('opens a day in the editor from its 編集 button, saving the pending edits first', async () => {
    typeInEditor('書きかけ');
    await openJanuary();
    const edit = document.querySelector<HTMLElement>('.digest-day[data-date="2027-01-06"] .digest-edit')!;
    expect(edit.textContent).toBe('編集');
    edit.click();
    await settle();
    expect(digestShown()).toBe(false);
    const calls = page.calls();
    const saved = calls.findIndex((c) => c.startsWith('SaveReportChecked(daily:2027-01-13,"書きかけ")'));
    expect(saved).toBeGreaterThanOrEqual(0);
    expect(calls.indexOf('OpenOrCreateDaily("2027-01-06")')).toBeGreaterThan(saved);
    expect(editor().value).toBe('- 継続案件\n- 設計\n- <b>実装</b>');
  });
});

describe('the 月報 draft', () => {
  it('is previewed from the rules and appended to the period\'s 月報 once', async () => {
    page.store.put(monthlyDoc(2027, 1, { content: '1月のまとめ\r\n' }));
    await openJanuary();
    expect(preview()).toBe('■ 01/05 (火) 定例\n- 設計\n\n■ 01/06 (水)\n- <b>実装</b>\n\n■ 01/11 (月) 休日出勤\n# 対応\n**障害** <i>x</i>');
    const skip = byId<HTMLInputElement>('digest-skip-carried');
    skip.checked = false;
    skip.dispatchEvent(new Event('change'));
    expect(preview()).toContain('■ 01/05 (火) 定例\n- 継続案件\n- 設計');
    skip.checked = true;
    skip.dispatchEvent(new Event('change'));
    const marker = byId<HTMLInputElement>('digest-marker');
    marker.value = '-';
    marker.dispatchEvent(new Event('input'));
    expect(preview()).toBe('■ 01/05 (火) 定例\n- 設計\n\n■ 01/06 (水)\n- <b>実装</b>');

    click('btn-digest-draft');
    await settle();
    // The 月報's own CR LF, after the text it held.
    expect(page.store.get('monthly', 2027, 1, 0).content).toBe(
      '1月のまとめ\r\n■ 01/05 (火) 定例\r\n- 設計\r\n\r\n■ 01/06 (水)\r\n- <b>実装</b>',
    );
    expect(toasts().at(-1)).toBe('success: 2027年1月の月報に下書きを追加しました');

    clearCalls(page.app);
    click('btn-digest-draft');
    await settle();
    expect(page.app.AppendToMonthlyChecked).not.toHaveBeenCalled();
    expect(byId('btn-digest-draft').textContent).toBe('月報は既にこの下書きで終わっています');
    marker.value = '';
    marker.dispatchEvent(new Event('input'));
    expect(byId('btn-digest-draft').textContent).toBe('月報に下書きを追加');
  });

  it('creates the 月報 when the month has none, and shows it in the open 月報', async () => {
    await openJanuary();
    click('btn-digest-draft');
    await settle();
    expect(page.app.AppendToMonthlyChecked).toHaveBeenCalledWith(2027, 1, '', null, expect.stringMatching(/^■ 01\/05/));
    expect(page.store.get('monthly', 2027, 1, 0).content.startsWith('■ 01/05 (火) 定例\n- 設計')).toBe(true);

    await openMonthly(2027, 1);
    click('btn-month-digest');
    await settle();
    const marker = byId<HTMLInputElement>('digest-marker');
    marker.value = '**';
    marker.dispatchEvent(new Event('input'));
    click('btn-digest-draft');
    await settle();
    expect(editor().value.endsWith('\n■ 01/11 (月) 休日出勤\n**障害** <i>x</i>')).toBe(true);
  });
});

describe('export and print', () => {
  it('downloads the period as Markdown where there is no save dialog', async () => {
    await openJanuary();
    const clicked: Array<{ name: string; href: string }> = [];
    const spy = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ name: this.download, href: this.href });
    });
    click('btn-digest-export');
    await settle();
    spy.mockRestore();
    expect(page.app.ExportFile).toHaveBeenCalledWith('日報_20270101-20270131.md', expect.stringMatching(/^# 日報 2027\/01\/01〜2027\/01\/31\n\n## 2027\/01\/05 \(火\) 定例\n/));
    expect(clicked).toHaveLength(1);
    expect(clicked[0]!.name).toBe('日報_20270101-20270131.md');
  });

  it('says where a file saved through the dialog went', async () => {
    await openJanuary();
    page.app.ExportFile.mockResolvedValueOnce({ outcome: 'saved', path: '/home/u/日報_20270101-20270131.md' });
    click('btn-digest-export');
    await settle();
    expect(toasts().at(-1)).toBe('success: 書き出しました: /home/u/日報_20270101-20270131.md');
  });

  it('prints the open report on its sheet with Ctrl+P, the digest alone when it is shown', async () => {
    const print = vi.fn();
    window.print = print;
    typeInEditor('<script>x</script>');
    key(window, { key: 'p', ctrlKey: true });
    expect(print).toHaveBeenCalledTimes(1);
    const sheet = byId('print-sheet');
    expect(sheet.querySelector('.print-heading')!.textContent).toBe('2027/01/13 (水) 定例');
    expect(sheet.querySelector('.print-text')!.textContent).toBe('<script>x</script>');
    expect(sheet.querySelector('script')).toBeNull();

    await openJanuary();
    click('btn-print');
    expect(print).toHaveBeenCalledTimes(2);
    expect(sheet.childElementCount).toBe(0);
  });
});

describe('latestDayBefore', () => {
  const outline: OutlineYear[] = [
    { year: 2027, months: [{ year: 2027, month: 1, key: '2027-01', label: '', hasMonthly: false, days: [20, 5, 3] }] },
    {
      year: 2026,
      months: [
        { year: 2026, month: 12, key: '2026-12', label: '', hasMonthly: true, days: [] },
        { year: 2026, month: 11, key: '2026-11', label: '', hasMonthly: false, days: [30, 2] },
      ],
    },
  ];
  it.each([
    ['2027-01-06', '2027-01-05'],
    ['2027-01-05', '2027-01-03'],
    ['2027-01-03', '2026-11-30'],
    ['2027-02-01', '2027-01-20'],
    ['2026-11-02', null],
  ])('before %s: %s', (key, found) => {
    expect(latestDayBefore(outline, key)).toBe(found);
  });
});

it('keeps the draft and the days in pageState alone', async () => {
  await openJanuary();
  expect(pageState.digest?.reports?.map((r) => r.dateKey)).toEqual(['2027-01-05', '2027-01-06', '2027-01-11', '2027-01-13']);
  expect(pageState.digest?.before?.dateKey).toBe('2026-12-28');
});
