import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CheckedWrite, FileVersion, ReportDocument, ReportExt } from '../../src/bridge/records';
import {
  changeExt,
  commitTitle,
  copySelectionToMonthly,
  DISCARD_UNSAVED_PROMPT,
  openDaily,
  openMonthly,
  TITLE_TOO_LONG,
} from '../../src/app/report_workflow';
import { pageState } from '../../src/app/page_state';
import {
  byId,
  clearCalls,
  click,
  dailyDoc,
  deferred,
  editor,
  key,
  monthlyDoc,
  saveStatus,
  select,
  settle,
  setUpPage,
  usePage,
  titleInput,
  toasts,
  typeInEditor,
  typeTitle,
  outlineOf,
  anyVersion,
  reportAt,
} from '../fake_backend';
import type { Page } from '../fake_backend';

const written = (record: ReportDocument): CheckedWrite => ({ conflict: false, record });

const page = usePage();

const methods = () => page.calls().map((c) => c.slice(0, c.indexOf('(')));

beforeEach(() => {
  window.confirm = vi.fn(() => false);
});

/** A page with the daily report of 5 January 2026 open and clean, and no calls recorded. */
async function openFifth(over: Partial<ReportDocument> = {}): Promise<void> {
  page.store.put(dailyDoc('2026-01-05', { content: '本文', ...over }));
  await openDaily('2026-01-05');
  clearCalls(page.app);
  byId('toast-container').replaceChildren();
}

describe('autosave', () => {
  beforeEach(openFifth);

  it('saves the whole text once, 500 ms after the last of ten keystrokes 100 ms apart', async () => {
    typeInEditor('あ');
    expect(saveStatus()).toBe('未保存 (dirty)');
    for (let i = 1; i < 10; i++) {
      await vi.advanceTimersByTimeAsync(100);
      typeInEditor('あ');
    }
    await vi.advanceTimersByTimeAsync(499);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(page.calls()).toEqual([`SaveReportChecked(daily:2026-01-05,"本文${'あ'.repeat(10)}")`]);
    await settle();
    expect(saveStatus()).toBe('保存済み');
    expect(pageState.isDirty).toBe(false);
    expect(byId('char-count').textContent).toBe('12文字 / 1行');
  });

  it('does nothing but show the dirty status while no report is open', async () => {
    Object.assign(page, setUpPage());
    typeInEditor('x');
    expect(saveStatus()).toBe('未保存 (dirty)');
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.calls()).toEqual([]);
  });
});

describe('the flush before a switch', () => {
  beforeEach(async () => {
    await openFifth();
    page.store.put(dailyDoc('2026-01-06'));
    typeInEditor('追記');
    typeTitle('新しい題');
  });

  // A pending title commits first, saving the dirty text before the rename;
  // only then is the switching call made.
  // The writes' answers update the list themselves: no listing call follows them.
  const flushed = ['SaveReportChecked', 'RenameDailyTitleChecked'];

  it.each([
    {
      action: 'opening a picked date',
      act: () => {
        byId<HTMLInputElement>('date-picker').value = '2026-01-06';
        click('btn-open-date');
      },
      // A report that was there already changes nothing in the listing.
      then: ['OpenOrCreateDaily'],
    },
    { action: 'opening a monthly report', act: () => void openMonthly(2026, 1), then: ['OpenOrCreateMonthly'] },
    { action: 'changing the format', act: () => click('btn-ext-md'), then: ['ChangeReportExtChecked'] },
    {
      action: 'saving the settings',
      // The dialog takes the focus as it opens: leaving the title field commits it there.
      act: async () => {
        click('btn-open-settings');
        await settle();
        click('btn-save-settings');
      },
      then: ['SaveConfig'],
    },
    { action: 'Ctrl+S', act: () => key(window, { key: 's', ctrlKey: true }), then: [] },
  ])('$action saves the text and commits the title first', async ({ act, then }) => {
    await act();
    await settle();
    expect(methods()).toEqual([...flushed, ...then]);
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文追記');
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '新しい題');
    // Both timers were cancelled: nothing is sent later.
    clearCalls(page.app);
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.calls()).toEqual([]);
  });
});

describe('opening a report', () => {
  it.each([
    { case: 'an existing daily report', before: ['2026-01-05'], open: '2026-01-05', toast: [] },
    {
      case: 'a new day after an earlier report',
      before: ['2026-01-02'],
      open: '2026-01-05',
      toast: ['success: 2026-01-02 の日報から内容とタイトルを引き継ぎました'],
    },
    { case: 'a first day', before: [], open: '2026-01-05', toast: ['success: 2026-01-05 の日報を新規作成しました'] },
  ])('$case shows its creation message after the list is rebuilt', async ({ before, open, toast }) => {
    for (const d of before) page.store.put(dailyDoc(d, { content: `${d} の本文` }));
    page.app.ListMonthOutline.mockImplementation(async () => {
      // The message follows the refresh, never precedes it.
      expect(toasts()).toEqual([]);
      return outlineOf(page.store.listMonths());
    });
    await openDaily(open);
    expect(toasts()).toEqual(toast);
    expect(document.activeElement).toBe(editor());
    expect(saveStatus()).toBe('保存済み');
  });

  it.each([
    { case: 'created', stored: false, toast: ['success: 2026年1月の月報を作成しました'] },
    { case: 'existing', stored: true, toast: [] },
  ])('a $case monthly report names the month without a leading zero', async ({ stored, toast }) => {
    if (stored) page.store.put(monthlyDoc(2026, 1, { content: '月のまとめ' }));
    await openMonthly(2026, 1);
    expect(toasts()).toEqual(toast);
    expect(byId('doc-date-label').textContent).toBe('2026年01月 月報');
    expect(editor().value).toBe(stored ? '月のまとめ' : '');
  });

  it('counts the text as received, carriage returns included, and arms no autosave', async () => {
    page.store.put(dailyDoc('2026-01-05', { content: 'a\r\nb' }));
    await openDaily('2026-01-05');
    expect(byId('char-count').textContent).toBe('4文字 / 2行');
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
  });

  it.each([
    {
      case: 'the daily open fails',
      fail: (p: Page) => p.app.OpenOrCreateDaily.mockRejectedValueOnce(new Error('日付が不正です')),
      act: () => openDaily('2026-01-06'),
      toast: 'error: 日報を開けませんでした: Error: 日付が不正です',
      shown: '2026-01-05',
    },
    {
      case: 'the monthly open fails',
      fail: (p: Page) => p.app.OpenOrCreateMonthly.mockRejectedValueOnce(new Error('disk')),
      act: () => openMonthly(2026, 1),
      toast: 'error: 月報を開けませんでした: Error: disk',
      shown: '2026-01-05',
    },
    {
      case: 'the first listing fails after the open',
      fail: (p: Page) => {
        p.app.ListMonthOutline.mockRejectedValueOnce(new Error('list'));
        pageState.outline = [];
      },
      act: () => openDaily('2026-01-06'),
      toast: 'error: 日報を開けませんでした: Error: list',
      shown: '2026-01-06',
    },
  ])('when $case, the failure is reported and nothing more happens', async ({ fail, act, toast, shown }) => {
    await openFifth();
    const listBefore = byId('month-list').innerHTML;
    byId('btn-today').focus();
    fail(page);
    await act();
    // A new report is no creation message when the steps after its open failed.
    expect(toasts()).toEqual([toast]);
    expect(pageState.currentDoc?.dateKey).toBe(shown);
    expect(byId('month-list').innerHTML).toBe(listBefore);
    expect(document.activeElement).toBe(byId('btn-today'));
  });

  it('keeps the previous report in the editor when the open fails', async () => {
    await openFifth();
    page.app.OpenOrCreateDaily.mockRejectedValueOnce(new Error('x'));
    await openDaily('2026-01-06');
    expect(editor().value).toBe('本文');
    expect(byId('doc-date-label').textContent).toBe('2026/01/05 (月)');
  });
});

describe('committing the title', () => {
  beforeEach(openFifth);

  it.each([
    { how: 'a 700 ms pause', act: async () => void (await vi.advanceTimersByTimeAsync(700)), focus: 'title' },
    { how: 'leaving the field', act: async () => editor().focus(), focus: 'editor' },
    { how: 'Enter', act: async () => void key(titleInput(), { key: 'Enter' }), focus: 'editor' },
  ])('renames once after $how and shows the cleaned title', async ({ act, focus }) => {
    typeTitle('会議/メモ');
    await vi.advanceTimersByTimeAsync(699);
    expect(page.app.RenameDailyTitleChecked).not.toHaveBeenCalled();
    await act();
    await settle();
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.calls()).toEqual(['RenameDailyTitleChecked(daily:2026-01-05,"会議/メモ")']);
    expect(pageState.currentDoc?.title).toBe('会議メモ');
    expect(document.activeElement).toBe(focus === 'editor' ? editor() : titleInput());
    if (focus === 'editor') expect(titleInput().value).toBe('会議メモ');
    expect(byId('file-path-display').textContent).toBe('2026/0105-会議メモ.txt');
  });

  it('stops the Enter key from doing anything else', () => {
    typeTitle('x');
    expect(key(titleInput(), { key: 'Enter' }).defaultPrevented).toBe(true);
  });

  it.each([
    { how: 'flagged as composing', init: { isComposing: true } },
    { how: 'reported as key code 229', init: { keyCode: 229 } },
  ])('leaves the Enter that confirms an input-method conversion alone ($how)', async ({ init }) => {
    typeTitle('かいぎ');
    const event = key(titleInput(), { key: 'Enter', ...init });
    await settle();
    expect(event.defaultPrevented).toBe(false);
    expect(document.activeElement).toBe(titleInput());
    expect(page.app.RenameDailyTitleChecked).not.toHaveBeenCalled();
  });


  it.each([
    { typed: '  定例', call: false },
    { typed: '定例\u3000', call: false },
    { typed: '\t定例\u00a0', call: false },
    { typed: '定 例', call: true },
    { typed: '', call: true },
  ])('sends $typed only when it differs from the title beyond surrounding white space', async ({ typed, call }) => {
    typeTitle(typed);
    editor().focus();
    await settle();
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledTimes(call ? 1 : 0);
    if (call) expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, typed);
    else expect(titleInput().value).toBe(typed);
  });

  it('renames to a report without title when the field is cleared', async () => {
    typeTitle('');
    editor().focus();
    await settle();
    expect(pageState.currentDoc?.title).toBe('');
    expect(pageState.currentDoc?.fileName).toBe('0105.txt');
  });

  it('saves dirty text before the rename', async () => {
    typeInEditor('。');
    typeTitle('週報');
    editor().focus();
    await settle();
    expect(methods()).toEqual(['SaveReportChecked', 'RenameDailyTitleChecked']);
    expect(page.store.get('daily', 2026, 1, 5)).toMatchObject({ title: '週報', content: '本文。' });
  });

  it('keeps the typed title after a failed rename and tries again on the next commit', async () => {
    page.app.RenameDailyTitleChecked.mockRejectedValueOnce(new Error('rename 0105-定例.txt: busy'));
    typeTitle('新題');
    editor().focus();
    await settle();
    expect(toasts()).toEqual(['error: タイトル変更に失敗しました: Error: rename 0105-定例.txt: busy']);
    expect(titleInput().value).toBe('新題');
    expect(pageState.currentDoc?.title).toBe('定例');
    await commitTitle();
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledTimes(2);
    expect(pageState.currentDoc?.title).toBe('新題');
  });

  it('puts the field back when the title is refused as too long for a file name', async () => {
    page.app.RenameDailyTitleChecked.mockRejectedValueOnce(new Error(TITLE_TOO_LONG));
    typeTitle('長'.repeat(108));
    editor().focus();
    await settle();
    expect(toasts()).toEqual([`error: タイトル変更に失敗しました: Error: ${TITLE_TOO_LONG}`]);
    expect(titleInput().value).toBe('定例');
    expect(pageState.currentDoc?.fileName).toBe('0105-定例.txt');
  });

  it('makes no call for a monthly report, whose title field is hidden', async () => {
    await openMonthly(2026, 1);
    clearCalls(page.app);
    expect(titleInput().classList.contains('hidden')).toBe(true);
    titleInput().value = '何か';
    await commitTitle();
    expect(page.calls()).toEqual([]);
  });
});

describe('late results', () => {
  beforeEach(async () => {
    await openFifth();
    page.store.put(dailyDoc('2026-01-06', { title: '六日', content: '六日の本文' }));
  });

  it.each([
    {
      outcome: 'succeeds',
      settleLate: (d: ReturnType<typeof deferred<CheckedWrite>>) => d.resolve(written(dailyDoc('2026-01-05'))),
    },
    { outcome: 'fails', settleLate: (d: ReturnType<typeof deferred<CheckedWrite>>) => d.reject(new Error('late')) },
  ])('a save that $outcome after another report opened leaves the new report alone', async ({ settleLate }) => {
    const held = deferred<CheckedWrite>();
    page.app.SaveReportChecked.mockImplementationOnce(() => held.promise);
    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(500);
    await openDaily('2026-01-06');
    settleLate(held);
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-06');
    expect(saveStatus()).toBe('保存済み');
    expect(editor().value).toBe('六日の本文');
    // The flush made a save of its own while the first was still running.
    expect(page.app.SaveReportChecked).toHaveBeenCalledTimes(2);
  });

  it('a late save does not mark the next report clean, even when its text happens to match', async () => {
    page.store.put(dailyDoc('2026-01-07', { content: '本文' }));
    const held = deferred<CheckedWrite>();
    page.app.SaveReportChecked.mockImplementationOnce(() => held.promise);
    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(500);
    await openDaily('2026-01-07');
    typeInEditor('x');
    held.resolve(written(dailyDoc('2026-01-05', { content: '本文x' })));
    await settle();
    expect(saveStatus()).toBe('未保存 (dirty)');
  });

  it('a format switch pressed while the rename of the title is under way is based on its answer', async () => {
    const held = deferred<CheckedWrite>();
    page.app.RenameDailyTitleChecked.mockImplementationOnce(() => held.promise);
    typeTitle('新しい題');
    editor().focus();
    await settle();
    click('btn-ext-md');
    await settle();
    expect(page.app.ChangeReportExtChecked).not.toHaveBeenCalled();
    const renamed = page.store.put(dailyDoc('2026-01-05', { title: '新しい題', content: '本文' }));
    held.resolve(written(renamed));
    await settle();
    expect(page.app.ChangeReportExtChecked).toHaveBeenCalledWith(renamed.fullPath, anyVersion, 'md');
    expect(toasts()).toContain('success: ファイル形式を .md に変更しました');
    expect(pageState.currentDoc?.ext).toBe('md');
  });

  it('a rename answered after another report opened leaves the new report and its title alone', async () => {
    const held = deferred<CheckedWrite>();
    page.app.RenameDailyTitleChecked.mockImplementationOnce(() => held.promise);
    typeTitle('遅い題');
    editor().focus();
    await openDaily('2026-01-06');
    held.resolve(written(dailyDoc('2026-01-05', { title: '遅い題' })));
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-06');
    expect(titleInput().value).toBe('六日');
    expect(byId('doc-date-label').textContent).toBe('2026/01/06 (火)');
  });

  it('a save that succeeds while the text changed keeps the newer text dirty and saves it', async () => {
    const held = deferred<CheckedWrite>();
    page.app.SaveReportChecked.mockImplementationOnce(() => held.promise);
    typeInEditor('a');
    await vi.advanceTimersByTimeAsync(500);
    typeInEditor('b');
    held.resolve(written(page.store.save('daily', 2026, 1, 5, '本文a')));
    await settle();
    expect(saveStatus()).toBe('未保存 (dirty)');
    await vi.advanceTimersByTimeAsync(500);
    expect(page.app.SaveReportChecked).toHaveBeenLastCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文ab');
    await settle();
    expect(saveStatus()).toBe('保存済み');
  });

  // The file is written before the answer comes back (a slow disk syncs in between): a save
  // sent meanwhile meets the page's own write, which is no change made elsewhere.
  it('a save that meets the page\'s own write still unanswered saves again after it, with no bar', async () => {
    const held = deferred<void>();
    page.app.SaveReportChecked.mockImplementationOnce(async (p: string, v: FileVersion | null, c: string) => {
      const answer = page.store.saveChecked(p, v, c);
      await held.promise;
      return answer;
    });
    typeInEditor('a');
    await vi.advanceTimersByTimeAsync(500);
    typeInEditor('b');
    await vi.advanceTimersByTimeAsync(500);
    expect(byId('change-bar').classList.contains('hidden')).toBe(true);
    held.resolve();
    await settle();
    expect(byId('change-bar').classList.contains('hidden')).toBe(true);
    expect(page.store.atPath(pageState.currentDoc!.fullPath)?.content).toBe('本文ab');
    expect(saveStatus()).toBe('保存済み');
  });

  it('a format change answered after another report opened leaves the new report alone', async () => {
    const held = deferred<CheckedWrite>();
    page.app.ChangeReportExtChecked.mockImplementationOnce(() => held.promise);
    click('btn-ext-md');
    await settle();
    await openDaily('2026-01-06');
    held.resolve(written(page.store.changeExt('daily', 2026, 1, 5, 'md')));
    await settle();
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-06');
    expect(byId('btn-ext-txt').classList.contains('active')).toBe(true);
    expect(byId('preview-toggle-group').classList.contains('hidden')).toBe(true);
  });

  it('keeps keystrokes typed into the title field while its rename ran', async () => {
    const held = deferred<CheckedWrite>();
    page.app.RenameDailyTitleChecked.mockImplementationOnce(() => held.promise);
    typeTitle('週');
    await vi.advanceTimersByTimeAsync(700);
    typeTitle('週次');
    held.resolve(written(page.store.rename(2026, 1, 5, '週')));
    await settle();
    expect(titleInput().value).toBe('週次');
    await vi.advanceTimersByTimeAsync(700);
    expect(page.app.RenameDailyTitleChecked).toHaveBeenLastCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '週次');
  });

  it('does not let a save answered after a rename put the old name back', async () => {
    const held = deferred<CheckedWrite>();
    page.app.SaveReportChecked.mockImplementationOnce(() => held.promise);
    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(500);
    const before = written(page.store.save('daily', 2026, 1, 5, '本文x'));
    typeTitle('改名');
    await vi.advanceTimersByTimeAsync(700);
    await settle();
    held.resolve(before);
    await settle();
    expect(pageState.currentDoc?.fileName).toBe('0105-改名.txt');
  });
});

describe('a failed save', () => {
  beforeEach(openFifth);

  it('shows the error status and saves again on the next edit, never by itself', async () => {
    page.app.SaveReportChecked.mockRejectedValueOnce(new Error('open /data/2026/0105-定例.txt: No space left on device'));
    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(saveStatus()).toBe('保存エラー (dirty)');
    expect(toasts()).toEqual(['error: 保存に失敗しました: Error: open /data/2026/0105-定例.txt: No space left on device']);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(page.app.SaveReportChecked).toHaveBeenCalledTimes(1);
    typeInEditor('y');
    expect(saveStatus()).toBe('未保存 (dirty)');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.app.SaveReportChecked).toHaveBeenLastCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文xy');
    expect(saveStatus()).toBe('保存済み');
  });

  it('is saved again by the flush of the next switch', async () => {
    page.app.SaveReportChecked.mockRejectedValueOnce(new Error('busy'));
    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    clearCalls(page.app);
    await openDaily('2026-01-06');
    expect(methods()).toEqual(['SaveReportChecked', 'OpenOrCreateDaily']);
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('本文x');
  });

  it.each([
    { answer: false, shown: '2026-01-05', text: '本文x', status: '保存エラー (dirty)' },
    { answer: true, shown: '2026-01-06', text: '六日', status: '保存済み' },
  ])('asks before a switch drops edits it could not save (answer $answer)', async ({ answer, shown, text, status }) => {
    page.store.put(dailyDoc('2026-01-06', { content: '六日' }));
    page.app.SaveReportChecked.mockRejectedValue(new Error('read-only'));
    vi.mocked(window.confirm).mockReturnValue(answer);
    typeInEditor('x');
    await openDaily('2026-01-06');
    expect(window.confirm).toHaveBeenCalledWith(DISCARD_UNSAVED_PROMPT);
    expect(pageState.currentDoc?.dateKey).toBe(shown);
    expect(editor().value).toBe(text);
    expect(saveStatus()).toBe(status);
  });
});

describe('changing the format', () => {
  beforeEach(openFifth);

  it('does nothing at all for the current format', async () => {
    typeInEditor('x');
    click('btn-ext-txt');
    await settle();
    expect(page.calls()).toEqual([]);
    expect(toasts()).toEqual([]);
    expect(pageState.autoSaveTimer).not.toBeNull();
  });

  it('renames the file, marks the new format and offers the preview for Markdown', async () => {
    click('btn-ext-md');
    await settle();
    expect(page.calls()).toEqual(['ChangeReportExtChecked(daily:2026-01-05,"md")']);
    expect(toasts()).toEqual(['success: ファイル形式を .md に変更しました']);
    expect(byId('btn-ext-md').classList.contains('active')).toBe(true);
    expect(byId('btn-ext-txt').classList.contains('active')).toBe(false);
    expect(byId('preview-toggle-group').classList.contains('hidden')).toBe(false);
    expect(byId('file-path-display').textContent).toBe('2026/0105-定例.md');
  });

  it('leaves the preview when a Markdown report in preview becomes plain text', async () => {
    await changeExt('md');
    click('btn-mode-preview');
    expect(editor().classList.contains('hidden')).toBe(true);
    await changeExt('txt');
    expect(pageState.isPreview).toBe(false);
    expect(byId('preview-toggle-group').classList.contains('hidden')).toBe(true);
    expect(editor().classList.contains('hidden')).toBe(false);
    expect(byId('markdown-preview').classList.contains('hidden')).toBe(true);
  });

  it('works for a monthly report too', async () => {
    await openMonthly(2026, 1);
    await changeExt('md');
    expect(page.app.ChangeReportExtChecked).toHaveBeenCalledWith(reportAt('monthly', 2026, 1, 0), anyVersion, 'md');
    expect(pageState.currentDoc?.ext).toBe('md');
  });

  it('reports a failure and keeps the report as it was', async () => {
    page.app.ChangeReportExtChecked.mockRejectedValueOnce(new Error('rename: exists'));
    const before = pageState.currentDoc;
    await changeExt('md');
    expect(toasts()).toEqual(['error: 拡張子の変更に失敗しました: Error: rename: exists']);
    expect(pageState.currentDoc).toBe(before);
    expect(byId('btn-ext-txt').classList.contains('active')).toBe(true);
  });
});

describe('the header', () => {
  it.each([
    {
      kind: 'daily',
      open: () => openDaily('2026-01-04'),
      badge: '日報',
      monthlyClass: false,
      label: '2026/01/04 (日)',
      titleHidden: false,
      copyHidden: false,
      path: '2026/0104-定例.txt',
    },
    {
      kind: 'monthly',
      open: () => openMonthly(2026, 12),
      badge: '月報',
      monthlyClass: true,
      label: '2026年12月 月報',
      titleHidden: true,
      copyHidden: true,
      path: '2026/12-月報.txt',
    },
  ])('shows a $kind report', async ({ open, badge, monthlyClass, label, titleHidden, copyHidden, path }) => {
    page.store.put(dailyDoc('2026-01-04'));
    await open();
    expect(byId('doc-badge').textContent).toBe(badge);
    expect(byId('doc-badge').classList.contains('monthly')).toBe(monthlyClass);
    expect(byId('doc-date-label').textContent).toBe(label);
    expect(titleInput().classList.contains('hidden')).toBe(titleHidden);
    expect(byId('btn-copy-monthly').classList.contains('hidden')).toBe(copyHidden);
    expect(byId('file-path-display').textContent).toBe(path);
    expect(byId('file-path-display').title).toBe(`/data/${path}`);
  });

  it('sets titles and paths as text, never as markup', async () => {
    const evil = '<img src=x onerror="alert(1)">';
    page.store.put(dailyDoc('2026-01-05', { title: evil, relPath: `2026/${evil}`, fullPath: `"${evil}` }));
    await openDaily('2026-01-05');
    expect(titleInput().value).toBe(evil);
    expect(byId('file-path-display').textContent).toBe(`2026/${evil}`);
    expect(byId('file-path-display').getAttribute('title')).toBe(`"${evil}`);
    expect(document.querySelector('img')).toBeNull();
  });

  it('renders the editor text in the preview, unsaved edits included', async () => {
    await openFifth({ ext: 'md', content: '# 見出し' });
    typeInEditor('\n- 項目');
    click('btn-mode-preview');
    const preview = byId('markdown-preview');
    expect(preview.classList.contains('hidden')).toBe(false);
    expect(preview.querySelector('h1')?.textContent).toBe('見出し');
    expect(preview.querySelector('li')?.textContent).toBe('項目');
    expect(byId('btn-mode-preview').classList.contains('active')).toBe(true);
    expect(byId('btn-mode-edit').classList.contains('active')).toBe(false);
    expect((byId('btn-copy-monthly') as HTMLButtonElement).disabled).toBe(true);
    click('btn-mode-edit');
    expect(editor().classList.contains('hidden')).toBe(false);
    expect(preview.classList.contains('hidden')).toBe(true);
    expect(document.activeElement).toBe(editor());
  });

  it('has no preview for a plain-text report', async () => {
    await openFifth();
    click('btn-mode-preview');
    expect(pageState.isPreview).toBe(false);
    expect(byId('markdown-preview').classList.contains('hidden')).toBe(true);
  });

  it('marks the copy button while non-blank text is selected', async () => {
    await openFifth({ content: '本文 　です' });
    const button = byId('btn-copy-monthly');
    for (const [start, end, filled] of [
      [0, 2, true],
      [2, 4, false],
      [3, 3, false],
    ] as const) {
      select(start, end);
      editor().dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
      expect(button.classList.contains('has-selection'), `${start}-${end}`).toBe(filled);
    }
  });
});

describe('copying to the monthly report', () => {
  it.each([
    { case: 'no selection', content: '本文', sel: [0, 0], call: null, toast: 'info: 月報へコピーするテキストを選択してください' },
    { case: 'only white space', content: 'a \u3000\nb', sel: [1, 4], call: null, toast: 'info: 月報へコピーするテキストを選択してください' },
    { case: 'a selection', content: '今日の成果', sel: [3, 5], call: '成果', toast: 'success: 1月の月報へコピーしました' },
    { case: 'surrounding spaces', content: ' 成果 ', sel: [0, 4], call: ' 成果 ', toast: 'success: 1月の月報へコピーしました' },
  ])('with $case', async ({ content, sel, call, toast }) => {
    await openFifth({ content });
    select(sel[0]!, sel[1]!);
    click('btn-copy-monthly');
    await settle();
    expect(page.calls()).toEqual(call === null ? [] : [`AppendToMonthlyChecked(2026,1,"",${JSON.stringify(call)})`]);
    expect(toasts()).toEqual([toast]);
  });

  it('names December as 12月', async () => {
    page.store.put(dailyDoc('2026-12-24', { content: '年末' }));
    await openDaily('2026-12-24');
    byId('toast-container').replaceChildren();
    select(0, 2);
    await copySelectionToMonthly();
    expect(toasts()).toEqual(['success: 12月の月報へコピーしました']);
    expect(page.store.get('monthly', 2026, 12, 0).content).toBe('年末');
  });

  it('does nothing for a monthly report', async () => {
    page.store.put(monthlyDoc(2026, 1, { content: 'まとめ' }));
    await openMonthly(2026, 1);
    clearCalls(page.app);
    select(0, 3);
    await copySelectionToMonthly();
    expect(page.calls()).toEqual([]);
    expect(toasts()).toEqual([]);
  });

  it('reports a failure', async () => {
    await openFifth({ content: '成果' });
    page.app.AppendToMonthlyChecked.mockRejectedValueOnce(new Error('open 01-月報.txt: denied'));
    select(0, 2);
    await copySelectionToMonthly();
    expect(toasts()).toEqual(['error: 月報へのコピーに失敗しました: Error: open 01-月報.txt: denied']);
  });
});

describe('the checked save', () => {
  beforeEach(openFifth);

  it('writes the version it holds and keeps the text it sent, taking only the new version back', async () => {
    const opened = pageState.currentDoc!;
    typeInEditor('追記');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(opened.fullPath, opened.version, '本文追記');
    expect(pageState.currentDoc?.content).toBe('本文追記');
    expect(pageState.currentDoc?.version).toEqual(page.store.get('daily', 2026, 1, 5).version);
    // The next save is based on the version the first one made.
    typeInEditor('2');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('本文追記2');
    expect(saveStatus()).toBe('保存済み');
  });

  it('writes nothing over a file changed elsewhere and keeps the text, asking before a switch drops it', async () => {
    page.store.put(dailyDoc('2026-01-05', { content: 'ほかで書いた' }));
    typeInEditor('追記');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('ほかで書いた');
    expect(editor().value).toBe('本文追記');
    expect(saveStatus()).toBe('未保存 (dirty)');
    // The bar asks which text to keep (its actions are tested with the outside changes).
    expect(byId('change-bar').classList.contains('hidden')).toBe(false);
    await openDaily('2026-01-06');
    expect(window.confirm).toHaveBeenCalledWith(DISCARD_UNSAVED_PROMPT);
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-05');
  });

  it('waits for a rename in flight, then saves into the renamed file', async () => {
    const held = deferred<ReportDocument>();
    page.app.RenameDailyTitleChecked.mockImplementationOnce(async (p, v, t) => {
      const renamed = page.store.renameChecked(p, v, t);
      await held.promise;
      return renamed;
    });
    typeTitle('改名');
    await vi.advanceTimersByTimeAsync(700);
    typeInEditor('追記');
    await vi.advanceTimersByTimeAsync(500);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
    held.resolve(dailyDoc('2026-01-05'));
    await settle();
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith('/data/2026/0105-改名.txt', expect.anything(), '本文追記');
    expect(page.store.get('daily', 2026, 1, 5)).toMatchObject({ fileName: '0105-改名.txt', content: '本文追記' });
    expect(saveStatus()).toBe('保存済み');
  });
});

describe('a rename and a format change one after the other', () => {
  beforeEach(openFifth);

  // The file is already renamed on disk while the first answer is on its way back: the second
  // change must start from the new name, not the one that is gone.
  it.each([
    {
      first: 'the title',
      second: 'the format',
      start: (): void => typeTitle('改名'),
      held: 'RenameDailyTitleChecked' as const,
      follow: (): Promise<void> => changeExt('md'),
    },
    {
      first: 'the format',
      second: 'the title',
      start: (): void => void changeExt('md'),
      held: 'ChangeReportExtChecked' as const,
      follow: (): Promise<void> => {
        typeTitle('改名');
        return vi.advanceTimersByTimeAsync(700).then(() => undefined);
      },
    },
  ])('changing $second while $first is still answering changes the file $first left', async ({ start, held, follow }) => {
    const answered = deferred<void>();
    const write = (p: string, v: FileVersion | null, arg: string): CheckedWrite =>
      held === 'RenameDailyTitleChecked' ? page.store.renameChecked(p, v, arg) : page.store.changeExtChecked(p, v, arg as ReportExt);
    page.app[held].mockImplementationOnce(async (p: string, v: FileVersion | null, arg: string) => {
      const answer = write(p, v, arg);
      await answered.promise;
      return answer;
    });
    start();
    await vi.advanceTimersByTimeAsync(700);
    const followed = follow();
    await settle();
    answered.resolve();
    await followed;
    await settle();
    expect(toasts().filter((t) => t.startsWith('error'))).toEqual([]);
    expect(pageState.currentDoc).toMatchObject({ fileName: '0105-改名.md', fullPath: '/data/2026/0105-改名.md' });
    expect(page.store.get('daily', 2026, 1, 5)).toMatchObject({ fileName: '0105-改名.md', content: '本文' });
    expect(byId('change-bar').classList.contains('hidden')).toBe(true);
  });
});

describe('a report kept in another encoding', () => {
  it.each([
    { encoding: undefined, label: '' },
    { encoding: 'utf-8' as const, label: '' },
    { encoding: 'cp932' as const, label: 'Shift_JIS' },
    { encoding: 'unknown' as const, label: '文字コード不明' },
  ])('shows the encoding $encoding in the header as "$label"', async ({ encoding, label }) => {
    await openFifth(encoding === undefined ? {} : { encoding, readOnly: encoding === 'unknown' });
    expect(byId('doc-encoding').textContent).toBe(label);
    expect(byId('doc-encoding').classList.contains('hidden')).toBe(label === '');
  });

  it('saves a Shift_JIS report like any other, with no notice', async () => {
    await openFifth({ encoding: 'cp932' });
    expect(byId('doc-notice').classList.contains('hidden')).toBe(true);
    expect(editor().readOnly).toBe(false);
    typeInEditor('あ');
    await vi.advanceTimersByTimeAsync(500);
    expect(methods()).toEqual(['SaveReportChecked']);
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('本文あ');
  });

  it('shows a report that may not be written read-only with its own notice', async () => {
    await openFifth({ encoding: 'utf-8', readOnly: true });
    expect(editor().readOnly).toBe(true);
    expect(titleInput().readOnly).toBe(true);
    expect(byId('doc-notice').classList.contains('hidden')).toBe(false);
    expect(byId('doc-notice').textContent).toBe('このファイルは読み取り専用です');
    expect(saveStatus()).toBe('読み取り専用');
    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.calls()).toEqual([]);
  });

  it('shows a report of unknown encoding read-only and sends nothing that would write it', async () => {
    await openFifth({ encoding: 'unknown', readOnly: true, content: '壊れ\uFFFDた' });
    expect(editor().value).toBe('壊れ\uFFFDた');
    expect(editor().readOnly).toBe(true);
    expect(titleInput().readOnly).toBe(true);
    expect(byId('doc-notice').classList.contains('hidden')).toBe(false);
    expect(byId('doc-notice').textContent).toContain('読み取り専用');
    expect(saveStatus()).toBe('読み取り専用');
    expect((byId('btn-ext-md') as HTMLButtonElement).disabled).toBe(true);
    expect((byId('btn-copy-monthly') as HTMLButtonElement).disabled).toBe(true);

    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(1000);
    typeTitle('別名');
    titleInput().blur();
    await vi.advanceTimersByTimeAsync(1000);
    await commitTitle();
    await changeExt('md');
    click('btn-ext-md');
    select(0, 2);
    await copySelectionToMonthly();
    await settle();
    expect(page.calls()).toEqual([]);

    // Nor does the flush before the next report.
    page.store.put(dailyDoc('2026-01-06'));
    await openDaily('2026-01-06');
    for (const write of ['SaveReportChecked', 'RenameDailyTitleChecked', 'ChangeReportExtChecked']) {
      expect(methods()).not.toContain(write);
    }
    expect(editor().readOnly).toBe(false);
    expect(titleInput().readOnly).toBe(false);
    expect(byId('doc-notice').classList.contains('hidden')).toBe(true);
    expect((byId('btn-ext-md') as HTMLButtonElement).disabled).toBe(false);
  });
});
