// Deleting the open report against the fake backend: asked by name, its pending text saved
// first and kept in the history, the day then shown as not yet written.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { deletePrompt } from '../../src/app/report_deletion';
import { openDaily, openMonthly } from '../../src/app/report_workflow';
import { pageState } from '../../src/app/page_state';
import { byId, clearCalls, click, dailyDoc, editor, monthlyDoc, saveStatus, settle, toasts, typeInEditor, usePage } from '../fake_backend';

const page = usePage();

beforeEach(() => {
  window.confirm = vi.fn(() => true);
});

const cell = (key: string) => byId('calendar').querySelector<HTMLElement>(`[data-date="${key}"]`)!;

describe('deleting a report', () => {
  it('asks by the file name, saves the typing, keeps the text in the history and shows the day unwritten', async () => {
    page.store.put(dailyDoc('2026-01-02', { title: '前日', content: '前の日' }));
    page.store.put(dailyDoc('2026-01-05', { content: '本文' }));
    await openDaily('2026-01-05');
    await settle();
    typeInEditor('と追記');
    clearCalls(page.app);
    click('btn-delete-report');
    await settle();
    expect(window.confirm).toHaveBeenCalledWith(deletePrompt('0105-定例.txt'));
    expect(deletePrompt('0105-定例.txt')).toContain('「0105-定例.txt」を削除しますか？');
    const calls = page.calls();
    expect(calls[0]).toMatch(/^SaveReportChecked\(daily:2026-01-05,"本文と追記"\)$/);
    expect(calls[1]).toBe('DeleteReport(daily:2026-01-05)');
    expect(page.store.atPath('/data/2026/0105-定例.txt')).toBeUndefined();
    expect(page.store.deleted.map((r) => r.relPath)).toEqual(['2026/0105-定例.txt']);
    expect(page.store.snapshots.at(-1)!.content).toBe('本文と追記');
    expect(toasts()).toContain('success: 0105-定例.txt を削除しました。履歴の「削除されたレポート」から復元できます');
    // The day is shown as it would be created: the carry-over, greyed, nothing written.
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-05');
    expect(pageState.unwritten).toBe(pageState.currentDoc);
    expect(editor().value).toBe('前の日');
    expect(editor().classList).toContain('unwritten');
    expect(saveStatus()).toBe('未作成');
    expect(byId('change-bar').classList).toContain('hidden');
    expect(cell('2026-01-05').classList).not.toContain('has-report');
    expect(byId('month-list').textContent).not.toContain('0105-定例.txt');
    expect(byId('btn-delete-report').classList).toContain('hidden');
  });

  it('does nothing when the user says no, and keeps the report when the backend refuses', async () => {
    page.store.put(dailyDoc('2026-01-05', { content: '本文' }));
    await openDaily('2026-01-05');
    await settle();
    clearCalls(page.app);
    vi.mocked(window.confirm).mockReturnValue(false);
    click('btn-delete-report');
    await settle();
    expect(page.calls()).toEqual([]);

    vi.mocked(window.confirm).mockReturnValue(true);
    page.app.DeleteReport.mockRejectedValueOnce(new Error('履歴に保存できないため削除しませんでした: database is locked'));
    click('btn-delete-report');
    await settle();
    expect(toasts()).toContain('error: 削除できませんでした: Error: 履歴に保存できないため削除しませんでした: database is locked');
    expect(page.store.atPath('/data/2026/0105-定例.txt')).toBeDefined();
    expect(pageState.unwritten).toBeNull();
    expect(editor().value).toBe('本文');
  });

  it('shows a deleted monthly report as a month not yet written, made again by typing', async () => {
    page.store.put(monthlyDoc(2026, 1, { content: '月の本文' }));
    await openMonthly(2026, 1);
    await settle();
    click('btn-delete-report');
    await settle();
    expect(page.store.docs.size).toBe(0);
    expect(pageState.currentDoc?.type).toBe('monthly');
    expect(editor().value).toBe('');
    typeInEditor('新しい月報');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(page.store.get('monthly', 2026, 1, 0).content).toBe('新しい月報');
  });
});
