import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initPage } from '../../src/app/startup';
import { pageState } from '../../src/app/page_state';
import {
  blankPage,
  byId,
  click,
  dailyDoc,
  deferred,
  FakeStore,
  fakeApp,
  saveStatus,
  settle,
  storedConfig,
  toasts,
  typeInEditor,
  typeTitle,
  anyVersion,
  reportAt,
} from '../fake_backend';
import type { FakeApp } from '../fake_backend';

let store: FakeStore;
let app: FakeApp;

beforeEach(() => {
  vi.useFakeTimers();
  blankPage();
  store = new FakeStore();
  app = fakeApp(store);
  window.tomeliq = { App: app };
});

afterEach(() => {
  vi.useRealTimers();
  delete window.tomeliq;
});

const options = (id: string) => [...byId<HTMLSelectElement>(id).options].map((o) => o.value);
const picker = () => byId<HTMLInputElement>('date-picker');

describe('start-up', () => {
  it('asks for the settings, fonts and date together, then opens today with the list built', async () => {
    const held = deferred<string>();
    app.GetTodayDate.mockImplementationOnce(() => held.promise);
    const started = initPage();
    await settle();
    expect(app.GetConfig).toHaveBeenCalledTimes(1);
    expect(app.GetSystemFonts).toHaveBeenCalledTimes(1);
    expect(app.OpenOrCreateDaily).not.toHaveBeenCalled();
    held.resolve('2026-01-05');
    await started;
    expect(pageState.config).toEqual(storedConfig);
    expect(options('font-family-select')).toEqual(['Meiryo', 'Yu Gothic UI']);
    expect(options('settings-font-family')).toEqual(['Meiryo', 'Yu Gothic UI']);
    expect(byId('font-size-value').textContent).toBe('16px');
    expect(picker().value).toBe('2026-01-05');
    expect(app.OpenOrCreateDaily).toHaveBeenCalledWith('2026-01-05');
    expect(editor().value).toBe('');
    expect(byId('month-list').querySelectorAll('.month-group')).toHaveLength(1);
    expect(byId('month-list').querySelectorAll('.nav-item.active')).toHaveLength(1);
    expect(toasts()).toEqual(['success: 2026-01-05 の日報を新規作成しました']);
    expect(document.activeElement).toBe(editor());
  });

  it.each(['GetConfig', 'GetSystemFonts', 'GetTodayDate'] as const)(
    'stops with one message when %s fails, leaving a usable page',
    async (method) => {
      app[method].mockRejectedValueOnce(new Error(`${method} に失敗`));
      await initPage();
      expect(toasts()).toEqual([`error: 初期化に失敗しました: Error: ${method} に失敗`]);
      expect(picker().value).toBe('');
      expect(app.OpenOrCreateDaily).not.toHaveBeenCalled();
      expect(byId('font-size-value').textContent).toBe('14px');
      expect(options('font-family-select')).toEqual([]);
      expect(pageState.config.fontFamily).toBe('Yu Gothic UI');
      // The controls were wired before the calls: today can still be opened by hand.
      byId('btn-today').click();
      await settle();
      expect(pageState.currentDoc?.dateKey).toBe('2026-01-05');
    },
  );

  it('goes on with no font list when the backend gives none', async () => {
    app.GetSystemFonts.mockResolvedValueOnce(null);
    await initPage();
    expect(pageState.fonts).toEqual([]);
    expect(options('font-family-select')).toEqual(['Meiryo']);
    expect(options('settings-font-family')).toEqual(['Meiryo']);
    expect(pageState.currentDoc?.dateKey).toBe('2026-01-05');
  });

  it('shows today in the picker also when opening it fails', async () => {
    app.OpenOrCreateDaily.mockRejectedValueOnce(new Error('mkdir /data: denied'));
    await initPage();
    expect(picker().value).toBe('2026-01-05');
    expect(toasts()).toEqual(['error: 日報を開けませんでした: Error: mkdir /data: denied']);
  });

  it('carries over the latest earlier report on a new day', async () => {
    store.put(dailyDoc('2026-01-02', { title: '定例', content: '昨日の続き' }));
    await initPage();
    expect(editor().value).toBe('昨日の続き');
    expect(byId<HTMLInputElement>('doc-title-input').value).toBe('定例');
    expect(toasts()).toEqual(['success: 2026-01-02 の日報から内容とタイトルを引き継ぎました']);
  });

  it('answers clicks made before any data arrived', async () => {
    app.GetConfig.mockImplementationOnce(() => new Promise(() => {}));
    void initPage();
    byId('btn-open-date').click();
    expect(toasts()).toEqual(['info: 日付を選択してください']);
  });

});

function editor(): HTMLTextAreaElement {
  return byId<HTMLTextAreaElement>('report-editor');
}

describe('a data folder missing at start', () => {
  const bar = () => byId('data-dir-bar');
  const writes = () =>
    [app.OpenOrCreateDaily, app.OpenOrCreateMonthly, app.SaveReportChecked, app.CreateDataDir].reduce(
      (n, fn) => n + fn.mock.calls.length,
      0,
    );

  it('opens nothing and shows the bar naming the folder', async () => {
    store.dataDirThere = false;
    await initPage();
    expect(bar().classList.contains('hidden')).toBe(false);
    expect(byId('data-dir-bar-message').textContent).toBe('データフォルダが見つかりません: /data');
    expect(writes()).toBe(0);
    typeInEditor('x');
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes()).toBe(0);
  });

  it('goes on with the start when a retry finds the folder back', async () => {
    store.dataDirThere = false;
    await initPage();
    click('btn-data-dir-retry');
    await settle();
    expect(bar().classList.contains('hidden')).toBe(false);
    expect(app.OpenOrCreateDaily).not.toHaveBeenCalled();
    store.dataDirThere = true;
    click('btn-data-dir-retry');
    await settle();
    expect(bar().classList.contains('hidden')).toBe(true);
    expect(app.OpenOrCreateDaily).toHaveBeenCalledWith('2026-01-05');
  });

  it('has the folder made, then opens today', async () => {
    store.dataDirThere = false;
    await initPage();
    click('btn-data-dir-create');
    await settle();
    expect(app.CreateDataDir).toHaveBeenCalledTimes(1);
    expect(bar().classList.contains('hidden')).toBe(true);
    expect(app.OpenOrCreateDaily).toHaveBeenCalledWith('2026-01-05');
  });

  it('opens the settings, where another folder can be chosen', async () => {
    store.dataDirThere = false;
    await initPage();
    click('btn-data-dir-settings');
    expect(byId('settings-modal').classList.contains('hidden')).toBe(false);
    byId<HTMLInputElement>('settings-data-dir').value = '/other';
    click('btn-save-settings');
    await settle();
    expect(bar().classList.contains('hidden')).toBe(true);
    expect(app.OpenOrCreateDaily).toHaveBeenCalledWith('2026-01-05');
  });

  it('shows no bar when the folder is there', async () => {
    await initPage();
    expect(bar().classList.contains('hidden')).toBe(true);
  });
});

describe('closing the page', () => {
  it('registers a flush with the shell that saves the last typing and a pending title', async () => {
    let registered: (() => Promise<void>) | undefined;
    window.tomeliq = { App: app, onBeforeClose: (fn) => void (registered = fn) };
    await initPage();
    typeInEditor('閉じる直前');
    typeTitle('最後の題');
    expect(registered).toBeTypeOf('function');
    await registered!();
    expect(store.get('daily', 2026, 1, 5)).toMatchObject({ content: '閉じる直前', title: '最後の題' });
    expect(saveStatus()).toBe('保存済み');
  });

  it.each([
    { state: 'with unsaved typing', dirty: true, hook: false },
    { state: 'with nothing pending', dirty: false, hook: false },
    { state: 'with unsaved typing, beside a shell hook', dirty: true, hook: true },
  ])('asks before a browser unloads the page $state', async ({ dirty, hook }) => {
    if (hook) window.tomeliq = { App: app, onBeforeClose: () => {} };
    await initPage();
    if (dirty) typeInEditor('未保存の文');
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(dirty);
    await settle();
    expect(app.SaveReportChecked).toHaveBeenCalledTimes(dirty ? 1 : 0);
    if (dirty) expect(store.get('daily', 2026, 1, 5).content).toBe('未保存の文');
  });

  it('asks also for a title whose commit is still waiting', async () => {
    await initPage();
    typeTitle('題だけ');
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    await settle();
    expect(app.RenameDailyTitleChecked).toHaveBeenCalledWith(reportAt('daily', 2026, 1, 5), anyVersion, '題だけ');
  });
});
