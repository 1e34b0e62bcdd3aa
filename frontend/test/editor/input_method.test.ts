// Input-method composition against the timers: nothing is saved or renamed while a
// composition lasts, the held timer runs its usual delay from compositionend, and a
// flush that must happen now takes the text as it stands.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { guardClose } from '../../src/app/close_guard';
import { openDaily } from '../../src/app/report_workflow';
import { pageState } from '../../src/app/page_state';
import {
  clearCalls,
  dailyDoc,
  editor,
  key,
  saveStatus,
  usePage,
  titleInput,
  anyVersion,
  reportAt,
} from '../fake_backend';

const page = usePage();

beforeEach(async () => {
  page.store.put(dailyDoc('2026-01-05', { content: '本文', title: '定例' }));
  page.store.put(dailyDoc('2026-01-06', { content: '翌日', title: '翌日' }));
  await openDaily('2026-01-05');
  clearCalls(page.app);
});

type Field = HTMLTextAreaElement | HTMLInputElement;

function compose(field: Field, event: 'compositionstart' | 'compositionend', data = ''): void {
  field.dispatchEvent(new CompositionEvent(event, { bubbles: true, data }));
}

/** The field shows `value` mid-composition, as an engine reports it: an input event flagged as composing. */
function showComposing(field: Field, value: string): void {
  field.value = value;
  field.dispatchEvent(new InputEvent('input', { bubbles: true, isComposing: true, data: value }));
}

/** The composition ends with `value` committed; `inputFirst` is the order Chromium uses. */
function commit(field: Field, value: string, inputFirst: boolean): void {
  field.value = value;
  const input = () => field.dispatchEvent(new InputEvent('input', { bubbles: true, isComposing: inputFirst, data: value }));
  if (inputFirst) input();
  compose(field, 'compositionend', value);
  if (!inputFirst) input();
}

describe('a composition in the editor', () => {
  it.each([
    { order: 'input before compositionend', inputFirst: true },
    { order: 'input after compositionend', inputFirst: false },
  ])('holds the autosave until it ends, then saves once ($order)', async ({ inputFirst }) => {
    editor().focus();
    compose(editor(), 'compositionstart');
    showComposing(editor(), '本文ｎ');
    await vi.advanceTimersByTimeAsync(1200);
    showComposing(editor(), '本文にっぽう');
    await vi.advanceTimersByTimeAsync(3000);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
    expect(saveStatus()).toBe('未保存 (dirty)');
    // The count may follow the screen.
    expect(byIdText('char-count')).toBe('6文字 / 1行');

    commit(editor(), '本文日報', inputFirst);
    await vi.advanceTimersByTimeAsync(499);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(page.app.SaveReportChecked).toHaveBeenCalledTimes(1);
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文日報');
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.app.SaveReportChecked).toHaveBeenCalledTimes(1);
    expect(saveStatus()).toBe('保存済み');
  });

  it('arms the held autosave from compositionend even with no input after it', async () => {
    editor().focus();
    compose(editor(), 'compositionstart');
    showComposing(editor(), '本文ｎ');
    await vi.advanceTimersByTimeAsync(900);
    // Cancelled with Escape: the engine takes the text back and ends without an input event.
    editor().value = '本文';
    compose(editor(), 'compositionend');
    await vi.advanceTimersByTimeAsync(499);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文');
  });

  it('re-arms an autosave already running when the composition began', async () => {
    editor().focus();
    editor().value = '本文a';
    editor().dispatchEvent(new InputEvent('input', { bubbles: true }));
    await vi.advanceTimersByTimeAsync(300);
    compose(editor(), 'compositionstart');
    await vi.advanceTimersByTimeAsync(100);
    compose(editor(), 'compositionend');
    await vi.advanceTimersByTimeAsync(499);
    expect(page.app.SaveReportChecked).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文a');
  });

  it('is saved as it stands on Ctrl+S, on a switch of report and on close', async () => {
    let beforeClose: (() => Promise<void>) | undefined;
    window.tomeliq = { App: page.app, onBeforeClose: (fn) => void (beforeClose = fn) };
    guardClose();
    editor().focus();
    compose(editor(), 'compositionstart');
    showComposing(editor(), '本文にっぽう');
    await vi.advanceTimersByTimeAsync(1000);

    // Ctrl+S after the input method let go of the key.
    key(window, { key: 's', ctrlKey: true });
    await vi.advanceTimersByTimeAsync(0);
    expect(page.app.SaveReportChecked).toHaveBeenLastCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文にっぽう');

    showComposing(editor(), '本文日報');
    await beforeClose!();
    expect(page.app.SaveReportChecked).toHaveBeenLastCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文日報');

    showComposing(editor(), '本文日報ｔ');
    await openDaily('2026-01-06');
    expect(page.app.SaveReportChecked).toHaveBeenLastCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文日報ｔ');
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('本文日報ｔ');
    expect(editor().value).toBe('翌日');
    // The new report's text ended the composition: its own edits save as usual.
    clearCalls(page.app);
    editor().value = '翌日と';
    editor().dispatchEvent(new InputEvent('input', { bubbles: true }));
    await vi.advanceTimersByTimeAsync(500);
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 6), anyVersion, '翌日と');
  });
});

describe('a composition in the title field', () => {
  it('holds the rename until it ends, then renames once', async () => {
    titleInput().focus();
    compose(titleInput(), 'compositionstart');
    for (const shown of ['ｔ', 'ていれい', '懐疑']) {
      showComposing(titleInput(), shown);
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(page.app.RenameDailyTitleChecked).not.toHaveBeenCalled();
    commit(titleInput(), '定例会', true);
    await vi.advanceTimersByTimeAsync(699);
    expect(page.app.RenameDailyTitleChecked).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledTimes(1);
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '定例会');
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledTimes(1);
  });

  it('also holds the editor autosave, and a switch commits the title as it stands', async () => {
    editor().focus();
    showComposing(editor(), '本文追記');
    titleInput().focus();
    compose(titleInput(), 'compositionstart');
    showComposing(titleInput(), 'ていれい');
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.calls().filter((c) => !c.startsWith('ListMonths'))).toEqual([]);
    expect(pageState.titleSaveTimer).not.toBeNull();

    await openDaily('2026-01-06');
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '本文追記');
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledTimes(1);
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, 'ていれい');
    expect(titleInput().value).toBe('翌日');
  });

  it('counts as a pending change for a browser closing the page', async () => {
    guardClose();
    titleInput().focus();
    compose(titleInput(), 'compositionstart');
    showComposing(titleInput(), 'ていれい');
    await vi.advanceTimersByTimeAsync(1000);
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.app.RenameDailyTitleChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, 'ていれい');
  });
});

function byIdText(id: string): string {
  return document.getElementById(id)?.textContent ?? '';
}
