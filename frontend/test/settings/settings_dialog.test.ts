import { beforeEach, describe, expect, it } from 'vitest';
import type { AppConfig } from '../../src/bridge/records';
import { openDaily } from '../../src/app/report_workflow';
import { updateFont } from '../../src/app/settings_workflow';
import { pageState } from '../../src/app/page_state';
import { populateFontSelects } from '../../src/app/views';
import { byId, clearCalls, click, dailyDoc, saveStatus, settle, usePage, toasts, typeInEditor } from '../fake_backend';
import type { Page } from '../fake_backend';

const page = usePage();

const config: AppConfig = {
  dataDir: '/data',
  defaultExt: 'md',
  defaultTitle: '作業報告',
  fontFamily: 'Meiryo',
  fontSize: 14,
};

const field = (id: string) => byId<HTMLInputElement>(id);
const modalHidden = () => byId('settings-modal').classList.contains('hidden');
const methods = () => page.calls().map((c) => c.slice(0, c.indexOf('(')));

beforeEach(() => {
  pageState.config = { ...config };
  pageState.fonts = ['Meiryo', 'Yu Gothic UI', 'BIZ UDゴシック'];
  populateFontSelects();
});

describe('the toolbar font controls', () => {
  it.each([
    { control: '＋', at: 14, act: () => click('btn-font-inc'), sent: 15 },
    { control: '−', at: 14, act: () => click('btn-font-dec'), sent: 13 },
    { control: '＋ at the top', at: 36, act: () => click('btn-font-inc'), sent: 36 },
    { control: '− at the bottom', at: 10, act: () => click('btn-font-dec'), sent: 10 },
  ])('$control sends size $sent and shows it at once', async ({ at, act, sent }) => {
    pageState.config.fontSize = at;
    act();
    expect(byId('font-size-value').textContent).toBe(`${sent}px`);
    expect(document.documentElement.style.getPropertyValue('--editor-font-size')).toBe(`${sent}px`);
    await settle();
    expect(page.app.SaveFontSettings).toHaveBeenCalledWith(config.fontFamily, sent);
    expect(page.app.SaveConfig).not.toHaveBeenCalled();
  });

  it('stores a family chosen in the list with the current size', async () => {
    const select = byId<HTMLSelectElement>('font-family-select');
    select.value = 'BIZ UDゴシック';
    select.dispatchEvent(new Event('change'));
    await settle();
    expect(page.app.SaveFontSettings).toHaveBeenCalledWith('BIZ UDゴシック', config.fontSize);
    expect(document.documentElement.style.getPropertyValue('--editor-font-family')).toBe('"BIZ UDゴシック", var(--system-fonts, sans-serif)');
  });

  it.each([
    { family: 'Yu Gothic UI', size: 20, sent: { fontFamily: 'Yu Gothic UI', fontSize: 20 } },
    { family: '', size: 20, sent: { fontFamily: 'Meiryo', fontSize: 20 } },
    { family: 'Meiryo', size: 0, sent: { fontFamily: 'Meiryo', fontSize: 14 } },
    { family: 'Meiryo', size: Number.NaN, sent: { fontFamily: 'Meiryo', fontSize: 14 } },
    { family: 'Meiryo', size: 3, sent: { fontFamily: 'Meiryo', fontSize: 10 } },
    { family: 'Meiryo', size: 99, sent: { fontFamily: 'Meiryo', fontSize: 36 } },
  ])('updateFont($family, $size) stores $sent', async ({ family, size, sent }) => {
    await updateFont(family, size);
    expect(page.app.SaveFontSettings).toHaveBeenCalledWith(sent.fontFamily, sent.fontSize);
  });

  it('takes the stored settings from the reply, and keeps the new font when storing fails', async () => {
    page.app.SaveFontSettings.mockResolvedValueOnce({ ...config, fontSize: 15, dataDir: '/normalised' });
    await updateFont('Meiryo', 15);
    expect(pageState.config.dataDir).toBe('/normalised');
    page.app.SaveFontSettings.mockRejectedValueOnce(new Error('open config.json: denied'));
    await updateFont('Meiryo', 16);
    expect(toasts()).toEqual(['error: フォント設定の保存に失敗しました: Error: open config.json: denied']);
    expect(pageState.config.fontSize).toBe(16);
    expect(byId('font-size-value').textContent).toBe('16px');
  });
});

describe('the settings dialog', () => {
  beforeEach(async () => {
    page.store.put(dailyDoc('2026-01-05', { content: '本文' }));
    await openDaily('2026-01-05');
    clearCalls(page.app);
    byId('toast-container').replaceChildren();
  });

  it('opens filled from the settings, and forgets what was typed when cancelled', () => {
    click('btn-open-settings');
    expect(modalHidden()).toBe(false);
    const values = () =>
      ['settings-data-dir', 'settings-default-title', 'settings-default-ext', 'settings-font-family', 'settings-font-size'].map(
        (id) => field(id).value,
      );
    expect(values()).toEqual(['/data', '作業報告', 'md', 'Meiryo', '14']);
    field('settings-default-title').value = '変更';
    field('settings-data-dir').value = '/elsewhere';
    click('btn-cancel-settings');
    expect(modalHidden()).toBe(true);
    click('btn-open-settings');
    expect(values()).toEqual(['/data', '作業報告', 'md', 'Meiryo', '14']);
    expect(page.calls()).toEqual([]);
  });

  it.each([
    { field: 'no default title', stored: { defaultTitle: undefined }, id: 'settings-default-title', shown: '' },
    { field: 'no default format', stored: { defaultExt: '' }, id: 'settings-default-ext', shown: 'txt' },
  ])('shows $field as $shown', ({ stored, id, shown }) => {
    pageState.config = { ...config, ...stored } as AppConfig;
    click('btn-open-settings');
    expect(field(id).value).toBe(shown);
  });

  it.each([
    { size: '', sent: 14 },
    { size: '0', sent: 14 },
    { size: '14.5', sent: 14.5 },
    { size: '40', sent: 40 },
    { size: '9', sent: 9 },
  ])('sends the size field "$size" as $sent', async ({ size, sent }) => {
    click('btn-open-settings');
    field('settings-font-size').value = size;
    click('btn-save-settings');
    await settle();
    expect(page.app.SaveConfig.mock.calls[0]![0].fontSize).toBe(sent);
  });

  it('sends exactly the five settings: the folder trimmed, the title as typed', async () => {
    click('btn-open-settings');
    field('settings-data-dir').value = ' \u3000/data\t';
    field('settings-default-title').value = '  日報 ';
    byId<HTMLSelectElement>('settings-default-ext').value = 'txt';
    byId<HTMLSelectElement>('settings-font-family').value = 'Yu Gothic UI';
    field('settings-font-size').value = '18';
    click('btn-save-settings');
    await settle();
    expect(page.app.SaveConfig.mock.calls[0]![0]).toStrictEqual({
      dataDir: '/data',
      defaultExt: 'txt',
      defaultTitle: '  日報 ',
      fontFamily: 'Yu Gothic UI',
      fontSize: 18,
    });
  });

  it('flushes, stores, applies the reply and closes, leaving the list alone when the folder is unchanged', async () => {
    page.app.SaveConfig.mockImplementationOnce(async (c) => ({ ...c, fontSize: 36 }));
    typeInEditor('追記');
    click('btn-open-settings');
    field('settings-font-size').value = '50';
    field('settings-data-dir').value = '/data  ';
    click('btn-save-settings');
    await settle();
    expect(methods()).toEqual(['SaveReportChecked', 'SaveConfig']);
    expect(saveStatus()).toBe('保存済み');
    expect(modalHidden()).toBe(true);
    expect(toasts()).toEqual(['success: 設定を保存しました']);
    expect(byId('font-size-value').textContent).toBe('36px');
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-05');
  });

  it.each([
    { folder: '/new/place', sent: '/new/place' },
    { folder: '   ', sent: '' },
  ])('opens today in the new folder when the folder changes to "$folder"', async ({ folder, sent }) => {
    page.store.today = '2026-01-07';
    const picker = byId<HTMLInputElement>('date-picker');
    picker.value = '2026-01-05';
    click('btn-open-settings');
    field('settings-data-dir').value = folder;
    click('btn-save-settings');
    await settle();
    // The outline of the new folder, the months it shows, then today's report, which the list takes from the open.
    expect(methods()).toEqual(['SaveConfig', 'ListMonthOutline', 'ListMonth', 'GetTodayDate', 'OpenOrCreateDaily']);
    expect(page.app.SaveConfig.mock.calls[0]![0].dataDir).toBe(sent);
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-07');
    expect(picker.value).toBe('2026-01-05');
  });

  it('stays open with what was typed when storing fails, the edits already saved', async () => {
    page.app.SaveConfig.mockRejectedValueOnce(new Error('fontSize: 整数ではありません'));
    typeInEditor('追記');
    click('btn-open-settings');
    field('settings-font-size').value = '14.5';
    click('btn-save-settings');
    await settle();
    expect(toasts()).toEqual(['error: 設定の保存に失敗しました: Error: fontSize: 整数ではありません']);
    expect(modalHidden()).toBe(false);
    expect(field('settings-font-size').value).toBe('14.5');
    expect(pageState.config).toEqual(config);
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('本文追記');
  });

  it.each([
    { step: 'asking for today', fail: (p: Page) => p.app.GetTodayDate.mockRejectedValueOnce(new Error('t')), folder: '/new' },
    { step: 'listing the new folder', fail: (p: Page) => p.app.ListMonthOutline.mockRejectedValueOnce(new Error('t')), folder: '/new' },
  ])('reports a failure of $step after the settings were stored', async ({ fail, folder }) => {
    fail(page);
    click('btn-open-settings');
    field('settings-data-dir').value = folder;
    click('btn-save-settings');
    await settle();
    expect(toasts()).toEqual(['success: 設定を保存しました', 'error: 設定の保存に失敗しました: Error: t']);
    expect(modalHidden()).toBe(true);
    expect(pageState.config.dataDir).toBe(folder);
  });

  it('closes on a click on the backdrop or the close button, not on one inside the box', () => {
    click('btn-open-settings');
    (byId('settings-modal').querySelector('.modal-body') as HTMLElement).click();
    expect(modalHidden()).toBe(false);
    byId('settings-modal').click();
    expect(modalHidden()).toBe(true);
    click('btn-open-settings');
    click('btn-close-settings');
    expect(modalHidden()).toBe(true);
  });
});

describe('the folder buttons', () => {
  it.each([
    { answer: async () => '/chosen/folder', shown: '/chosen/folder', toast: [] },
    { answer: async () => '', shown: '/typed', toast: [] },
    {
      answer: async () => Promise.reject(new Error('ダイアログを開けません')),
      shown: '/typed',
      toast: ['error: フォルダ選択エラー: Error: ダイアログを開けません'],
    },
  ])('the chooser answering shows $shown in the folder field', async ({ answer, shown, toast }) => {
    page.app.SelectDataDir.mockImplementationOnce(answer);
    click('btn-open-settings');
    field('settings-data-dir').value = '/typed';
    click('btn-browse-dir');
    await settle();
    expect(field('settings-data-dir').value).toBe(shown);
    expect(toasts()).toEqual(toast);
    expect(page.app.SaveConfig).not.toHaveBeenCalled();
  });

  it('opens the data folder, reporting only a failure', async () => {
    click('btn-open-folder');
    await settle();
    expect(page.app.OpenDataDir).toHaveBeenCalledTimes(1);
    expect(toasts()).toEqual([]);
    page.app.OpenDataDir.mockRejectedValueOnce(new Error('explorer: not found'));
    click('btn-open-folder');
    await settle();
    expect(toasts()).toEqual(['error: フォルダを開けませんでした: Error: explorer: not found']);
  });
});

describe('the focus and the dialogs', () => {
  const page = usePage();

  beforeEach(async () => {
    page.store.put(dailyDoc('2026-01-05', { content: '本文' }));
    await openDaily('2026-01-05');
    await settle();
  });

  const focused = () => document.activeElement as HTMLElement;
  function tab(shiftKey = false): void {
    const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true });
    focused().dispatchEvent(event);
    // The browser's own move, which the dialog leaves alone inside its controls.
    if (!event.defaultPrevented) {
      const stops = [...document.querySelectorAll<HTMLElement>('#settings-modal button, #settings-modal input, #settings-modal select')];
      const at = stops.indexOf(focused());
      stops[at + (shiftKey ? -1 : 1)]?.focus();
    }
  }

  it.each([
    ['its close button', () => click('btn-close-settings')],
    ['Escape', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))],
    ['a save', async () => {
      click('btn-save-settings');
      await settle();
    }],
  ])('the settings take the focus as they open, keep Tab inside, and give it back on %s', async (_name, close) => {
    byId('btn-open-settings').focus();
    click('btn-open-settings');
    expect(focused().id).toBe('settings-default-title');
    tab(true);
    expect(focused().id).toBe('btn-close-settings');
    tab(true);
    expect(focused().id).toBe('btn-save-settings');
    tab();
    expect(focused().id).toBe('btn-close-settings');
    for (let i = 0; i < 12; i++) tab();
    expect(focused().closest('#settings-modal')).not.toBeNull();
    await close();
    expect(byId('settings-modal').classList.contains('hidden')).toBe(true);
    expect(focused().id).toBe('btn-open-settings');
  });

  it('the history panel keeps Tab inside and gives the focus back to what opened it', async () => {
    page.store.addSnapshot(page.store.get('daily', 2026, 1, 5), '昔の本文', 0);
    byId('btn-history').focus();
    click('btn-history');
    await settle();
    expect(focused().id).toBe('history-dialog');
    const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey: true, bubbles: true, cancelable: true });
    focused().dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    // The restore button is disabled until a version is picked: the last stop is the version.
    expect(focused().classList.contains('history-item')).toBe(true);
    const forward = new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true });
    focused().dispatchEvent(forward);
    expect(forward.defaultPrevented).toBe(true);
    expect(focused().id).toBe('btn-history-report');
    click('btn-close-history');
    expect(focused().id).toBe('btn-history');
  });
});
