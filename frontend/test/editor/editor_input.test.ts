import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReportDocument } from '../../src/bridge/records';
import { openDaily, openMonthly } from '../../src/app/report_workflow';
import { showContextMenu } from '../../src/app/editor_actions';
import { pageState } from '../../src/app/page_state';
import {
  byId,
  clearCalls,
  click,
  dailyDoc,
  editor,
  key,
  monthlyDoc,
  saveStatus,
  select,
  settle,
  usePage,
  titleInput,
  toasts,
  typeInEditor,
  anyVersion,
  reportAt,
} from '../fake_backend';

const page = usePage();

async function openFifth(over: Partial<ReportDocument> = {}): Promise<void> {
  page.store.put(dailyDoc('2026-01-05', { content: 'abcdef', ...over }));
  await openDaily('2026-01-05');
  clearCalls(page.app);
  byId('toast-container').replaceChildren();
}

const menu = () => byId('context-menu');
const menuButton = (id: string) => byId<HTMLButtonElement>(id);

describe('the Tab key in the editor', () => {
  beforeEach(() => openFifth());

  it.each([
    { case: 'three characters selected', sel: [1, 4], shift: false, text: 'a    ef', caret: 5 },
    { case: 'the caret alone', sel: [3, 3], shift: false, text: 'abc    def', caret: 7 },
    { case: 'Shift held', sel: [6, 6], shift: true, text: 'abcdef    ', caret: 10 },
  ])('with $case puts four spaces in place of the selection', async ({ sel, shift, text, caret }) => {
    select(sel[0]!, sel[1]!);
    const event = key(editor(), { key: 'Tab', shiftKey: shift });
    expect(event.defaultPrevented).toBe(true);
    expect(editor().value).toBe(text);
    expect([editor().selectionStart, editor().selectionEnd]).toEqual([caret, caret]);
    expect(byId('char-count').textContent).toBe(`${text.length}文字 / 1行`);
    expect(saveStatus()).toBe('未保存 (dirty)');
    await vi.advanceTimersByTimeAsync(500);
    expect(page.app.SaveReportChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, text);
  });

  it('is left to the input method while it composes', () => {
    select(2, 2);
    expect(key(editor(), { key: 'Tab', isComposing: true }).defaultPrevented).toBe(false);
    expect(editor().value).toBe('abcdef');
  });

  it('is left alone in the title field', () => {
    titleInput().focus();
    expect(key(titleInput(), { key: 'Tab' }).defaultPrevented).toBe(false);
    expect(editor().value).toBe('abcdef');
  });
});

describe('the context menu', () => {
  beforeEach(() => {
    menu().getBoundingClientRect = () => new DOMRect(0, 0, 210, 120);
  });

  it.each([
    { case: 'a daily report with a selection', open: 'daily', sel: [0, 3], monthly: 'enabled', copy: 'enabled' },
    { case: 'a daily report without a selection', open: 'daily', sel: [2, 2], monthly: 'disabled', copy: 'disabled' },
    { case: 'a daily report with only white space selected', open: 'daily', sel: [3, 5], monthly: 'disabled', copy: 'disabled' },
    { case: 'a monthly report with a selection', open: 'monthly', sel: [0, 3], monthly: 'hidden', copy: 'enabled' },
    { case: 'no report', open: 'none', sel: [0, 0], monthly: 'hidden', copy: 'disabled' },
  ])('for $case', async ({ open, sel, monthly, copy }) => {
    page.store.put(dailyDoc('2026-01-05', { content: 'abc \u3000def' }));
    page.store.put(monthlyDoc(2026, 1, { content: 'abc \u3000def' }));
    if (open === 'daily') await openDaily('2026-01-05');
    if (open === 'monthly') await openMonthly(2026, 1);
    select(sel[0]!, sel[1]!);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 50, clientY: 60 });
    editor().dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(menu().classList.contains('hidden')).toBe(false);
    const state = (b: HTMLButtonElement) => (b.classList.contains('hidden') ? 'hidden' : b.disabled ? 'disabled' : 'enabled');
    expect(state(menuButton('ctx-copy-monthly'))).toBe(monthly);
    expect(state(menuButton('ctx-copy-text'))).toBe(copy);
    expect(state(menuButton('ctx-select-all'))).toBe('enabled');
    const firstShown = [...menu().children].find((c) => !c.classList.contains('hidden'));
    expect(firstShown?.className).toBe(monthly === 'hidden' ? 'context-divider' : 'primary-action');
  });

  it.each([
    { case: 'at the pointer', window: [1024, 768], at: [100, 200], placed: [100, 200] },
    { case: 'near the bottom right corner', window: [1024, 768], at: [1020, 760], placed: [806, 640] },
    { case: 'just inside the right edge', window: [1024, 768], at: [806, 10], placed: [806, 10] },
    { case: 'near the top left corner', window: [1024, 768], at: [1, 2], placed: [4, 4] },
    { case: 'in a window too small for it', window: [200, 100], at: [150, 90], placed: [4, 4] },
  ])('is placed $case', ({ window: [w, h], at, placed }) => {
    vi.stubGlobal('innerWidth', w);
    vi.stubGlobal('innerHeight', h);
    try {
      showContextMenu(at[0]!, at[1]!);
    } finally {
      vi.unstubAllGlobals();
    }
    expect([menu().style.left, menu().style.top]).toEqual([`${placed[0]}px`, `${placed[1]}px`]);
  });

  it.each([
    { by: 'a click anywhere', act: () => document.body.click() },
    { by: 'the window losing the focus', act: () => window.dispatchEvent(new Event('blur')) },
    { by: 'Escape', act: () => key(document.body, { key: 'Escape' }) },
  ])('is hidden by $by', ({ act }) => {
    showContextMenu(10, 10);
    act();
    expect(menu().classList.contains('hidden')).toBe(true);
  });

  it('copies the selection into the monthly report, hiding itself first', async () => {
    await openFifth({ content: '今日の成果' });
    select(3, 5);
    showContextMenu(10, 10);
    page.app.AppendToMonthlyChecked.mockImplementationOnce(async (y, m, path, version, text) => {
      expect(menu().classList.contains('hidden')).toBe(true);
      return page.store.appendChecked(y, m, path, version, text);
    });
    click('ctx-copy-monthly');
    await settle();
    expect(page.app.AppendToMonthlyChecked).toHaveBeenCalledWith(2026, 1, expect.any(String), anyVersion, '成果');
    expect(toasts()).toEqual(['success: 1月の月報へコピーしました']);
  });

  it.each([
    { case: 'the clipboard takes it', clipboard: () => Promise.resolve(), command: false },
    { case: 'the clipboard refuses', clipboard: () => Promise.reject(new Error('denied')), command: true },
  ])('copies the selection to the clipboard; when $case, the copy command runs', async ({ clipboard, command }) => {
    await openFifth({ content: '写すテキスト' });
    const writeText = vi.fn(clipboard);
    const execCommand = vi.fn(() => true);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    Object.assign(document, { execCommand });
    try {
      select(0, 2);
      showContextMenu(10, 10);
      click('ctx-copy-text');
      await settle();
      expect(writeText).toHaveBeenCalledWith('写す');
      expect(execCommand.mock.calls).toEqual(command ? [['copy']] : []);
      if (command) expect(document.activeElement).toBe(editor());
      writeText.mockClear();
      select(1, 1);
      click('ctx-copy-text');
      await settle();
      expect(writeText).not.toHaveBeenCalled();
      expect(toasts()).toEqual([]);
    } finally {
      vi.unstubAllGlobals();
      Reflect.deleteProperty(document, 'execCommand');
    }
  });

  it('selects the whole text and marks the copy button', async () => {
    await openFifth({ content: '全部選ぶ' });
    showContextMenu(10, 10);
    click('ctx-select-all');
    expect(menu().classList.contains('hidden')).toBe(true);
    expect(document.activeElement).toBe(editor());
    expect([editor().selectionStart, editor().selectionEnd]).toEqual([0, 4]);
    expect(byId('btn-copy-monthly').classList.contains('has-selection')).toBe(true);
  });
});

describe('the window shortcuts', () => {
  it.each([
    { keys: 'Ctrl+S', init: { key: 's', ctrlKey: true }, saves: true },
    { keys: 'Ctrl+S with Caps Lock', init: { key: 'S', ctrlKey: true }, saves: true },
    { keys: 'Ctrl+Alt+S', init: { key: 's', ctrlKey: true, altKey: true }, saves: true },
    { keys: 'Ctrl+Shift+S', init: { key: 'S', ctrlKey: true, shiftKey: true }, saves: false },
    { keys: 'S alone', init: { key: 's' }, saves: false },
  ])('$keys', async ({ init, saves }) => {
    await openFifth();
    typeInEditor('!');
    const event = key(titleInput(), init);
    await settle();
    expect(event.defaultPrevented).toBe(saves);
    expect(page.app.SaveReportChecked).toHaveBeenCalledTimes(saves ? 1 : 0);
    expect(toasts()).toEqual(saves ? ['success: 保存しました'] : []);
  });

  it('Ctrl+S with no report open still confirms the save', async () => {
    key(window, { key: 's', ctrlKey: true });
    await settle();
    expect(toasts()).toEqual(['success: 保存しました']);
    expect(page.calls()).toEqual([]);
  });

  it('Ctrl+S reports a failed save, never as saved', async () => {
    await openFifth();
    page.app.SaveReportChecked.mockRejectedValueOnce(new Error('disk full'));
    typeInEditor('!');
    key(window, { key: 's', ctrlKey: true });
    await settle();
    expect(toasts()).toEqual(['error: 保存に失敗しました: Error: disk full']);
    expect(saveStatus()).toBe('保存エラー (dirty)');
  });

  it.each([
    { case: 'the editor', preview: false },
    { case: 'the preview', preview: true },
  ])('Ctrl+Shift+M copies the editor selection into the monthly report from $case', async ({ preview }) => {
    await openFifth({ ext: 'md', content: '成果です' });
    select(0, 2);
    if (preview) click('btn-mode-preview');
    const event = key(window, { key: 'M', ctrlKey: true, shiftKey: true });
    await settle();
    expect(event.defaultPrevented).toBe(true);
    expect(page.app.AppendToMonthlyChecked).toHaveBeenCalledWith(2026, 1, expect.any(String), anyVersion, '成果');
  });

  it.each([
    { case: 'a Markdown report', open: 'md', toggles: true },
    { case: 'a plain-text report', open: 'txt', toggles: false },
    { case: 'no report', open: 'none', toggles: false },
  ])('Ctrl+Shift+P on $case', async ({ open, toggles }) => {
    if (open !== 'none') await openFifth({ ext: open as 'txt' | 'md' });
    const press = () => key(window, { key: 'P', ctrlKey: true, shiftKey: true });
    expect(press().defaultPrevented).toBe(toggles);
    expect(pageState.isPreview).toBe(toggles);
    expect(byId('markdown-preview').classList.contains('hidden')).toBe(!toggles);
    press();
    expect(pageState.isPreview).toBe(false);
    expect(editor().classList.contains('hidden')).toBe(false);
  });

  it.each([
    { key: 'Escape', ctrlKey: false, shiftKey: false },
    { key: 's', ctrlKey: true, shiftKey: false },
  ])('$key is left to the input method while it composes', ({ key: name, ctrlKey, shiftKey }) => {
    click('btn-open-settings');
    const event = key(byId('settings-default-title'), { key: name, ctrlKey, shiftKey, keyCode: 229 });
    expect(event.defaultPrevented).toBe(false);
    expect(byId('settings-modal').classList.contains('hidden')).toBe(false);
  });

  it('Escape closes the settings dialog without saving, from any field', () => {
    click('btn-open-settings');
    const field = byId<HTMLInputElement>('settings-default-title');
    field.value = '書きかけ';
    key(field, { key: 'Escape' });
    expect(byId('settings-modal').classList.contains('hidden')).toBe(true);
    expect(page.app.SaveConfig).not.toHaveBeenCalled();
  });
});

describe('Escape over the history panel and the comparison', () => {
  const overlays = ['history-modal', 'change-bar', 'change-compare', 'find-bar', 'settings-modal'];
  const shownOverlays = () => overlays.filter((id) => !byId(id).classList.contains('hidden'));

  async function openHistory(pick: boolean): Promise<HTMLElement> {
    const doc = page.store.get('daily', 2026, 1, 5);
    page.store.addSnapshot(doc, '昔の本文', 0);
    click('btn-history');
    await settle();
    if (pick) {
      byId('history-list').querySelector('.history-item')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
      await settle();
    }
    return document.activeElement as HTMLElement;
  }

  // A save that meets another program's write shows the bar; its comparison is opened.
  async function compareConflict(): Promise<HTMLElement> {
    const doc = page.store.get('daily', 2026, 1, 5);
    page.store.put({ ...doc, content: '外で書いた' });
    typeInEditor('と追記');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    click('btn-change-compare');
    byId('btn-change-compare').focus();
    return byId('btn-change-compare');
  }

  beforeEach(() => openFifth());

  it.each([
    { case: 'the history panel', setup: () => openHistory(false), left: [], prevented: true, toEditor: true },
    { case: 'the history panel comparing a version', setup: () => openHistory(true), left: [], prevented: true, toEditor: true },
    { case: 'the comparison of the bar', setup: compareConflict, left: ['change-bar'], prevented: true, toEditor: true },
    {
      case: 'the bar without its comparison',
      setup: async () => {
        await compareConflict();
        click('btn-change-compare');
        editor().focus();
        return editor();
      },
      left: ['change-bar'],
      prevented: true,
      toEditor: false,
    },
    {
      case: 'the find bar over the comparison',
      setup: async () => {
        await compareConflict();
        key(window, { key: 'f', ctrlKey: true });
        return byId('find-input');
      },
      left: ['change-bar', 'change-compare'],
      prevented: true,
      toEditor: true,
    },
    {
      case: 'the settings dialog over the comparison',
      setup: async () => {
        await compareConflict();
        click('btn-open-settings');
        return byId('settings-default-title');
      },
      left: ['change-bar', 'change-compare'],
      prevented: false,
      toEditor: false,
    },
    {
      case: 'nothing but the editor',
      setup: async () => {
        editor().focus();
        return editor();
      },
      left: [],
      prevented: true,
      toEditor: false,
    },
  ])('on $case', async ({ setup, left, prevented, toEditor }) => {
    const target = await setup();
    const event = key(target, { key: 'Escape' });
    expect(shownOverlays()).toEqual(left);
    expect(event.defaultPrevented).toBe(prevented);
    expect(document.activeElement === editor()).toBe(toEditor);
    expect(pageState.history.selected).toBeNull();
  });

  it('is left to the input method while it composes, with the panel or the comparison shown', async () => {
    await openHistory(true);
    expect(key(byId('history-dialog'), { key: 'Escape', keyCode: 229 }).defaultPrevented).toBe(false);
    expect(shownOverlays()).toEqual(['history-modal']);
    click('btn-close-history');
    await compareConflict();
    expect(key(editor(), { key: 'Escape', isComposing: true }).defaultPrevented).toBe(false);
    expect(shownOverlays()).toEqual(['change-bar', 'change-compare']);
  });

  it('starts in the panel when it opens, and the editor has the focus once it is closed by its button', async () => {
    editor().focus();
    expect(await openHistory(false)).toBe(byId('history-dialog'));
    click('btn-close-history');
    expect(document.activeElement).toBe(editor());
  });
});

describe('leaving the editor and going round the page with the keyboard', () => {
  const page = usePage();

  beforeEach(async () => {
    page.store.put(dailyDoc('2026-01-05', { content: '本文' }));
    await openDaily('2026-01-05');
    await settle();
  });

  const focused = () => document.activeElement as HTMLElement;
  const region = () => focused().closest<HTMLElement>('[data-region]')?.dataset.region;

  it('goes from the editor to the title field on Escape, unless the find bar or a composition has the key', () => {
    editor().focus();
    expect(key(editor(), { key: 'Escape', isComposing: true }).defaultPrevented).toBe(false);
    expect(focused()).toBe(editor());
    key(window, { key: 'f', ctrlKey: true });
    editor().focus();
    expect(key(editor(), { key: 'Escape' }).defaultPrevented).toBe(false);
    expect(focused()).toBe(editor());
    click('find-close');
    expect(key(editor(), { key: 'Escape' }).defaultPrevented).toBe(true);
    expect(focused()).toBe(titleInput());
  });

  it('goes to the first control of the header for a monthly report, which has no title field', async () => {
    await openMonthly(2026, 1);
    await settle();
    editor().focus();
    key(editor(), { key: 'Escape' });
    expect(focused().id).toBe('btn-history');
  });

  it('goes round the sidebar, the header and the editor with F6, backwards with Shift+F6', () => {
    editor().focus();
    const walk = (shiftKey: boolean) => {
      key(focused(), { key: 'F6', shiftKey });
      return region();
    };
    expect([walk(false), walk(false), walk(false), walk(false)]).toEqual(['sidebar', 'header', 'editor', 'sidebar']);
    expect([walk(true), walk(true), walk(true)]).toEqual(['editor', 'header', 'sidebar']);
    expect(focused()).toBe(document.querySelector('[data-region="sidebar"] button'));
  });

  it('reaches a bar over the editor with F6 and with Ctrl+., and nothing when none is shown', async () => {
    editor().focus();
    expect(key(editor(), { key: '.', ctrlKey: true }).defaultPrevented).toBe(false);
    expect(focused()).toBe(editor());
    const doc = page.store.get('daily', 2026, 1, 5);
    page.store.put({ ...doc, content: '外で書いた' });
    typeInEditor('と追記');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(byId('change-bar').classList.contains('hidden')).toBe(false);
    expect(byId('change-bar').getAttribute('role')).toBe('alert');
    editor().focus();
    expect(key(editor(), { key: '.', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(focused().id).toBe('btn-change-take-disk');
    key(focused(), { key: 'F6' });
    expect(region()).toBe('editor');
    key(focused(), { key: 'F6', shiftKey: true });
    expect(region()).toBe('bar');
  });
});

describe('the context menu from the keyboard', () => {
  const page = usePage();

  beforeEach(async () => {
    page.store.put(dailyDoc('2026-01-05', { content: '本文の行' }));
    await openDaily('2026-01-05');
    await settle();
  });

  const focused = () => document.activeElement as HTMLElement;

  it('takes the focus to its first entry, moves with the arrows, and gives it back on Escape', () => {
    editor().focus();
    select(0, 2);
    editor().dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 10, clientY: 10 }));
    expect(byId('context-menu').getAttribute('role')).toBe('menu');
    expect(focused().id).toBe('ctx-copy-monthly');
    const steps: Array<[string, string]> = [
      ['ArrowDown', 'ctx-copy-text'],
      ['ArrowDown', 'ctx-select-all'],
      ['ArrowDown', 'ctx-copy-monthly'],
      ['ArrowUp', 'ctx-select-all'],
      ['Home', 'ctx-copy-monthly'],
      ['End', 'ctx-select-all'],
      ['Tab', 'ctx-copy-monthly'],
    ];
    for (const [name, to] of steps) {
      expect(key(focused(), { key: name }).defaultPrevented, name).toBe(true);
      expect(focused().id, name).toBe(to);
    }
    key(focused(), { key: 'Escape' });
    expect(byId('context-menu').classList.contains('hidden')).toBe(true);
    expect(focused()).toBe(editor());
  });

  it('skips the entries that do not apply', () => {
    editor().focus();
    select(0, 0);
    editor().dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    expect(focused().id).toBe('ctx-select-all');
    expect(key(focused(), { key: 'ArrowDown' }).defaultPrevented).toBe(true);
    expect(focused().id).toBe('ctx-select-all');
  });
});
