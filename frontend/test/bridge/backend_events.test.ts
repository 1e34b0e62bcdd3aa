import { afterEach, describe, expect, it, vi } from 'vitest';
import { listenToBackend, readReportsChanged } from '../../src/bridge/backend_events';

afterEach(() => {
  delete window.tomeliq;
});

const version = { mtimeNs: '1', size: 2, fileId: '3' };

describe('reading reports-changed', () => {
  it.each([
    ['a burst', { paths: ['/d/a.txt'], months: ['2026-01'], everything: false, versions: [version] },
      { paths: ['/d/a.txt'], months: ['2026-01'], everything: false, versions: [version] }],
    ['versions that do not match the paths are left out', { paths: ['/d/a.txt', '/d/b.txt'], months: [], everything: false, versions: [null] },
      { paths: ['/d/a.txt', '/d/b.txt'], months: [], everything: false, versions: undefined }],
    ['entries that are not text are dropped', { paths: ['/d/a.txt', 7], months: [null, '2026-02'], everything: true },
      { paths: ['/d/a.txt'], months: ['2026-02'], everything: true, versions: undefined }],
    ['no months', { paths: [] }, null],
    ['everything not a flag', { paths: [], months: [], everything: 'yes' }, null],
    ['not a record', 'reports', null],
    ['nothing', null, null],
  ])('%s', (_name, data, expected) => {
    expect(readReportsChanged(data)).toEqual(expected);
  });
});

describe('listening to the backend', () => {
  it('hands each event on typed, and a settings record only when it is one', () => {
    const listeners = new Map<string, (data: unknown) => void>();
    window.tomeliq = { on: (name, fn) => void listeners.set(name, fn) };
    const handlers = { settingsChanged: vi.fn(), reportsChanged: vi.fn(), connected: vi.fn() };
    expect(listenToBackend(handlers)).toBe(true);
    const config = { dataDir: '/d', defaultExt: 'txt', defaultTitle: '', fontFamily: 'Meiryo', fontSize: 14 };
    listeners.get('settings-changed')!(config);
    listeners.get('settings-changed')!({ dataDir: '/d' });
    listeners.get('reports-changed')!({ paths: [] });
    listeners.get('connected')!(undefined);
    expect(handlers.settingsChanged.mock.calls).toEqual([[config]]);
    expect(handlers.settingsChanged.mock.calls[0]![0]).not.toBe(config);
    expect(handlers.reportsChanged.mock.calls).toEqual([[null]]);
    expect(handlers.connected).toHaveBeenCalledTimes(1);
  });

  it('says when the shell sends no events', () => {
    window.tomeliq = {};
    expect(listenToBackend({ settingsChanged() {}, reportsChanged() {}, connected() {} })).toBe(false);
  });
});
