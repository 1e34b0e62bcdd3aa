import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from '../../src/bridge/bridge';
import type { AppConfig, BoundApp, BoundMethod } from '../../src/bridge/records';

const config: AppConfig = {
  dataDir: 'C:\\Users\\a\\Documents\\日報',
  defaultExt: 'md',
  defaultTitle: '日報',
  fontFamily: 'Meiryo',
  fontSize: 16,
};

// Every wrapper with the arguments the page passes, in the order the backend expects.
const calls: Array<{ method: BoundMethod; args: unknown[] }> = [
  { method: 'GetConfig', args: [] },
  { method: 'SaveConfig', args: [config] },
  { method: 'GetSystemFonts', args: [] },
  { method: 'SelectDataDir', args: [] },
  { method: 'OpenDataDir', args: [] },
  { method: 'GetTodayDate', args: [] },
  { method: 'OpenOrCreateDaily', args: ['2026-01-05'] },
  { method: 'OpenOrCreateMonthly', args: [2026, 12] },
  { method: 'SaveReport', args: ['monthly', 2026, 12, 0, '本文\n'] },
  { method: 'RenameDailyTitle', args: [2026, 1, 5, ' 定例 '] },
  { method: 'ChangeReportExt', args: ['daily', 2026, 1, 5, 'md'] },
  { method: 'AppendToMonthly', args: [2026, 1, '追記'] },
  { method: 'ListMonths', args: [] },
  { method: 'ListMonth', args: [2026, 12] },
  { method: 'ListMonthOutline', args: [] },
  { method: 'SearchReports', args: ['会議 ＡＢＣ', 50] },
  { method: 'SaveFontSettings', args: ['Meiryo', 18] },
  { method: 'SaveReportChecked', args: ['/d/2026/1220.txt', { mtimeNs: '1', size: 2, fileId: '3' }, '本文'] },
  { method: 'RenameDailyTitleChecked', args: ['/d/2026/1220.txt', null, '定例'] },
  { method: 'ChangeReportExtChecked', args: ['/d/2026/1220.txt', { mtimeNs: '1', size: 2, fileId: '3' }, 'md'] },
  { method: 'AppendToMonthlyChecked', args: [2026, 12, '', null, '追記'] },
  { method: 'ReadReport', args: ['/d/2026/1220.txt'] },
  { method: 'ReadReportRange', args: ['2026-12-01', '2026-12-31'] },
  { method: 'ExportFile', args: ['日報_20261201-20261231.md', '# 日報 2026/12/01〜2026/12/31\n'] },
  { method: 'SaveConflictCopy', args: ['/d/2026/1220.txt', '負けた側'] },
  { method: 'ListSnapshots', args: ['daily', 2026, 1, 5] },
  { method: 'ReadSnapshot', args: [7] },
  { method: 'RestoreSnapshot', args: ['/data/2026/0105.txt', { mtimeNs: 1, size: 2, fileId: 3 }, 7] },
  { method: 'ListDeletedReports', args: [] },
  { method: 'RestoreDeletedReport', args: [7] },
  { method: 'GetHistoryStatus', args: [] },
  { method: 'TakeHistoryNotice', args: [] },
  { method: 'DeleteReport', args: ['/d/2026/1220.txt'] },
  { method: 'ListConflictCopies', args: ['daily', 2026, 12, 20] },
  { method: 'ReadConflictCopy', args: ['/d/2026/1220.conflict-20261220-101500.txt'] },
  { method: 'ReadCarryOver', args: ['2026-12-20'] },
  { method: 'GetDataDirState', args: [] },
  { method: 'CreateDataDir', args: [] },
];

function wrapper(method: BoundMethod): (...args: unknown[]) => Promise<unknown> {
  return (bridge as unknown as Record<string, (...args: unknown[]) => Promise<unknown>>)[method]!;
}

afterEach(() => {
  delete window.tomeliq;
});

describe('bridge wrappers', () => {
  it('exports one wrapper per bound method and nothing else that calls the backend', () => {
    const exported = Object.keys(bridge)
      .filter((k) => k !== 'onBeforeClose' && k !== 'onBackendEvent')
      .sort();
    expect(exported).toEqual(calls.map((c) => c.method).sort());
  });

  it.each(calls)('$method passes its arguments positionally and returns the result', async ({ method, args }) => {
    const result = { from: method };
    const fn = vi.fn((..._a: unknown[]) => Promise.resolve(result));
    window.tomeliq = { App: { [method]: fn } as Partial<BoundApp> };
    await expect(wrapper(method)(...args)).resolves.toBe(result);
    expect(fn).toHaveBeenCalledTimes(1);
    expect(fn.mock.calls[0]).toEqual(args);
  });

  it.each(calls)('$method passes the backend error through unchanged', async ({ method, args }) => {
    const err = new Error('保存先フォルダを作成できません: permission denied');
    window.tomeliq = { App: { [method]: () => Promise.reject(err) } as Partial<BoundApp> };
    const rejection = await wrapper(method)(...args).catch((e: unknown) => e);
    expect(rejection).toBe(err);
    expect(String(rejection)).toBe('Error: 保存先フォルダを作成できません: permission denied');
  });

  it.each(calls)('$method rejects with an Error when no shell is present', async ({ method, args }) => {
    let rejection: unknown;
    expect(() => {
      wrapper(method)(...args).catch((e: unknown) => {
        rejection = e;
      });
    }).not.toThrow();
    await vi.waitFor(() => expect(rejection).toBeInstanceOf(Error));
    expect(String(rejection)).toBe(`Error: ${method}: バックエンドに接続されていません`);
  });

  it('rejects when the shell lacks the method or throws instead of rejecting', async () => {
    window.tomeliq = { App: {} };
    await expect(bridge.ListMonths()).rejects.toThrow('ListMonths: バックエンドにこの機能がありません');

    const thrown = new Error('引数を読めません');
    window.tomeliq = {
      App: {
        GetTodayDate: () => {
          throw thrown;
        },
      },
    };
    await expect(bridge.GetTodayDate()).rejects.toBe(thrown);
  });

  it('calls the method on the bridge object itself', async () => {
    const app = {
      prefix: 'x',
      GetTodayDate(this: { prefix: string }) {
        return Promise.resolve(`${this.prefix}-2026-01-05`);
      },
    };
    window.tomeliq = { App: app as unknown as Partial<BoundApp> };
    await expect(bridge.GetTodayDate()).resolves.toBe('x-2026-01-05');
  });
});

describe('onBeforeClose', () => {
  it('registers with the shell when it offers the hook, and reports when it does not', async () => {
    expect(bridge.onBeforeClose(async () => {})).toBe(false);
    window.tomeliq = {};
    expect(bridge.onBeforeClose(async () => {})).toBe(false);

    const registered: Array<() => Promise<void>> = [];
    window.tomeliq = { onBeforeClose: (fn) => registered.push(fn) };
    const flush = vi.fn(async () => {});
    expect(bridge.onBeforeClose(flush)).toBe(true);
    expect(registered).toHaveLength(1);
    await registered[0]!();
    expect(flush).toHaveBeenCalledTimes(1);
  });
});
