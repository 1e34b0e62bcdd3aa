// The history panel against the fake backend: the list, the diff beside the
// current text, restoring a version and a deleted report, the one notice.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CheckedWrite, ReportDocument, SnapshotSummary } from '../../src/bridge/records';
import { openDaily } from '../../src/app/report_workflow';
import { diffColumns } from '../../src/ui/text_diff';
import { formatSize, formatSnapshotTime } from '../../src/history/history_format';
import { HISTORY_NOTICE_PREFIX } from '../../src/app/history_notice';
import { CONFLICT_MESSAGE } from '../../src/outside/change_bar_view';
import { restoreHeldMessage } from '../../src/app/history_workflow';
import { listenForOutsideChanges } from '../../src/app/outside_changes';
import { pageState } from '../../src/app/page_state';
import {
  byId,
  clearCalls,
  click,
  dailyDoc,
  deferred,
  editor,
  saveStatus,
  settle,
  storedConfig,
  toasts,
  typeInEditor,
  usePage,
} from '../fake_backend';

const page = usePage();

const hostile = '<img src=x onerror="window.hacked=1">&amp;';

afterEach(() => {
  delete (window as { hacked?: number }).hacked;
});

async function openFifth(over: Partial<ReportDocument> = {}): Promise<ReportDocument> {
  const doc = page.store.put(dailyDoc('2026-01-05', { content: '一\n二\n三\n', ...over }));
  await openDaily('2026-01-05');
  clearCalls(page.app);
  byId('toast-container').replaceChildren();
  return doc;
}

const items = () => [...byId('history-list').querySelectorAll('.history-item')];
const rows = (id: string) =>
  [...byId(id).children].map((r) => `${r.className.replace('diff-line', '').trim() || 'same'}: ${r.textContent}`);

function clickItem(i: number): void {
  items()[i]!.querySelector('span')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
}

async function pickFirstVersion(): Promise<void> {
  click('btn-history');
  await settle();
  clickItem(0);
  await settle();
}

describe('diffColumns', () => {
  it.each([
    { name: 'equal texts', before: 'a\nb\n', after: 'a\nb\n', left: ['same:a', 'same:b'], right: ['same:a', 'same:b'] },
    { name: 'a deleted line', before: 'a\nb\nc\n', after: 'a\nc\n', left: ['same:a', 'removed:b', 'same:c'], right: ['same:a', 'gap:', 'same:c'] },
    { name: 'an added line', before: 'a\n', after: 'a\nb\n', left: ['same:a', 'gap:'], right: ['same:a', 'added:b'] },
    { name: 'a changed line faces its new form', before: 'a\nb\nc\n', after: 'a\nB\nB2\nc\n', left: ['same:a', 'removed:b', 'gap:', 'same:c'], right: ['same:a', 'added:B', 'added:B2', 'same:c'] },
    { name: 'empty snapshot', before: '', after: 'x', left: ['gap:'], right: ['added:x'] },
    { name: 'a line typed after a last line without its line feed', before: 'a\nb', after: 'a\nb\nc', left: ['same:a', 'same:b', 'gap:'], right: ['same:a', 'same:b', 'added:c'] },
    { name: 'CRLF against LF', before: 'a\r\nb\r\nc\r\n', after: 'a\nB\nc', left: ['same:a', 'removed:b', 'same:c'], right: ['same:a', 'added:B', 'same:c'] },
  ])('$name', ({ before, after, left, right }) => {
    const got = diffColumns(before, after);
    expect(got.left.map((r) => `${r.kind}:${r.text}`)).toEqual(left);
    expect(got.right.map((r) => `${r.kind}:${r.text}`)).toEqual(right);
  });
});

describe('formatting', () => {
  it('writes local time and sizes', () => {
    const t = new Date(2026, 0, 5, 9, 3, 7).getTime();
    expect(formatSnapshotTime(t)).toBe('2026/01/05 09:03:07');
    expect([0, 1023, 1024, 1536, 1048576].map(formatSize)).toEqual(['0 B', '1023 B', '1.0 KB', '1.5 KB', '1.0 MB']);
  });
});

describe('history panel', () => {
  it('lists the open report\'s snapshots, latest first, with time, size and lines added and removed', async () => {
    const doc = await openFifth();
    const older = new Date(2026, 0, 5, 9, 0, 0).getTime();
    page.store.addSnapshot(doc, '一\n', older);
    page.store.addSnapshot(doc, '一\n二\n', older + 5 * 60 * 1000);
    click('btn-history');
    await settle();
    expect(byId('history-modal').classList.contains('hidden')).toBe(false);
    expect(page.calls()).toEqual(['ListSnapshots("daily",2026,1,5)', 'ListConflictCopies("daily",2026,1,5)']);
    expect(items().map((i) => i.textContent)).toEqual(['2026/01/05 09:05:008 B+1\u22122', '2026/01/05 09:00:004 B+1\u22122']);
    expect(byId<HTMLButtonElement>('btn-history-restore').disabled).toBe(true);

    click('btn-close-history');
    expect(byId('history-modal').classList.contains('hidden')).toBe(true);
  });

  it('lists the report\'s conflict copies below its versions, shown beside the text now but not put back', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '一\n', new Date(2026, 0, 5, 9, 0, 0).getTime());
    const at = new Date(2026, 0, 5, 10, 15, 0).getTime();
    page.store.conflictCopies.push(
      {
        fileName: `0105.conflict-20260105-101500-${hostile}.txt`,
        fullPath: `/data/2026/0105.conflict-20260105-101500-${hostile}.txt`,
        size: 12,
        modifiedAt: at,
        content: `一\n${hostile}\n`,
      },
      // Another day's copy stays out.
      { fileName: '0106.conflict-20260106-090000.txt', fullPath: '/data/2026/0106.conflict-20260106-090000.txt', size: 1, modifiedAt: at, content: 'x' },
    );
    click('btn-history');
    await settle();
    expect(items()).toHaveLength(2);
    expect(byId('history-list').querySelector('.history-section')?.textContent).toBe('競合コピー (このレポートの横に残した内容)');
    const copy = items()[1]!;
    expect(copy.querySelector('.history-path')?.textContent).toBe(`0105.conflict-20260105-101500-${hostile}.txt`);
    expect(copy.querySelector('.history-time')?.textContent).toBe('2026/01/05 10:15:00');
    clickItem(1);
    await settle();
    expect(page.app.ReadConflictCopy).toHaveBeenCalledWith(`/data/2026/0105.conflict-20260105-101500-${hostile}.txt`);
    expect(items()[1]!.classList.contains('active')).toBe(true);
    expect(items()[0]!.classList.contains('active')).toBe(false);
    expect(rows('history-left')).toEqual(['same: 一', `diff-removed: ${hostile}`, 'diff-gap: \u200b']);
    expect(byId('history-left-title').textContent).toBe('競合コピー (2026/01/05 10:15:00)');
    expect(byId<HTMLButtonElement>('btn-history-restore').disabled).toBe(true);
    expect(byId('history-modal').querySelector('img')).toBeNull();
    // A version picked again can be put back.
    clickItem(0);
    await settle();
    expect(byId<HTMLButtonElement>('btn-history-restore').disabled).toBe(false);
  });

  it('says so when there is no earlier version', async () => {
    await openFifth();
    click('btn-history');
    await settle();
    expect(byId('history-list').textContent).toBe('まだ以前の版はありません');
  });

  it('saves pending typing before listing, so the list compares with the file', async () => {
    await openFifth();
    typeInEditor('四\n');
    click('btn-history');
    await settle();
    expect(page.calls().map((c) => c.slice(0, c.indexOf('(')))).toEqual(['SaveReportChecked', 'ListSnapshots', 'ListConflictCopies']);
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('一\n二\n三\n四\n');
  });

  it('shows the picked snapshot beside the current text with the differences marked, all as text', async () => {
    const doc = await openFifth({ content: `一\n${hostile}\n三\n` });
    page.store.addSnapshot(doc, `一\n二 <b>太字</b>\n三\n`, Date.now());
    await pickFirstVersion();
    expect(items()[0]!.classList.contains('active')).toBe(true);
    expect(rows('history-left')).toEqual(['same: 一', 'diff-removed: 二 <b>太字</b>', 'same: 三']);
    expect(rows('history-right')).toEqual(['same: 一', `diff-added: ${hostile}`, 'same: 三']);
    // Nothing from a report became an element.
    expect(byId('history-modal').querySelector('img, b')).toBeNull();
    expect(byId('history-right').innerHTML).toContain('&lt;img src=x onerror=');
    expect((window as { hacked?: number }).hacked).toBeUndefined();
    expect(byId<HTMLButtonElement>('btn-history-restore').disabled).toBe(false);
  });

  it('escapes the paths of the list too', async () => {
    const doc = await openFifth();
    page.store.deleted = [
      { snapshotId: page.store.addSnapshot({ ...doc, relPath: `2026/0101-${hostile}.txt` }, 'x', 0).id,
        type: 'daily', dateKey: '2026-01-01', relPath: `2026/0101-${hostile}.txt`, takenAt: 0, size: 1 },
    ];
    click('btn-history');
    await settle();
    click('btn-history-deleted');
    await settle();
    expect(items()[0]!.querySelector('.history-path')!.textContent).toBe(`2026/0101-${hostile}.txt`);
    expect(byId('history-list').querySelector('img')).toBeNull();
  });

  it('restores the picked version after saving pending typing; the backend keeps the text it replaces', async () => {
    const doc = await openFifth();
    const snap = page.store.addSnapshot(doc, '一\n段落\n三\n', new Date(2026, 0, 5, 8, 0, 0).getTime());
    await pickFirstVersion();
    typeInEditor('追記');  // typed while the panel was open
    clearCalls(page.app);
    click('btn-history-restore');
    await settle();
    // Based on the version the flushing save answered.
    const saved = (await page.app.SaveReportChecked.mock.results[0]!.value) as CheckedWrite;
    expect(page.calls()).toEqual([
      // The log names a report's path by its type and date, and leaves a checked write's version out.
      `SaveReportChecked(daily:2026-01-05,"一\\n二\\n三\\n追記")`,
      `RestoreSnapshot(daily:2026-01-05,${JSON.stringify(saved.record!.version)},${snap.id})`,
      'ListSnapshots("daily",2026,1,5)',
      'ListConflictCopies("daily",2026,1,5)',
    ]);
    expect(editor().value).toBe('一\n段落\n三\n');
    expect(pageState.currentDoc?.content).toBe('一\n段落\n三\n');
    expect(saveStatus()).toBe('保存済み');
    expect(toasts()).toEqual(['success: 2026/01/05 08:00:00 の版に戻しました']);
    expect(items()).toHaveLength(2);  // the replaced text is now a version too
    expect(page.store.snapshots.at(-1)!.content).toBe('一\n二\n三\n追記');
  });

  const OLD = '古い\n';
  const OUTSIDE = '外で書かれた';

  it.each([
    // Either way the text that loses is written beside the report.
    { choice: 'keep mine', button: 'btn-change-keep-mine', file: OLD, copy: OUTSIDE },
    { choice: 'take the disk\'s', button: 'btn-change-take-disk', file: OUTSIDE, copy: OLD },
  ])('a restore that meets a change elsewhere waits in the editor for the bar\'s choice: $choice', async ({ button, file, copy }) => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, OLD, 0);
    await pickFirstVersion();
    // Another program wrote the file after the page last saw it: the checked save refuses.
    page.store.put({ ...doc, content: OUTSIDE });
    click('btn-history-restore');
    await settle();
    expect(page.app.RestoreSnapshot).toHaveBeenCalledTimes(1);
    expect(byId('history-modal').classList.contains('hidden')).toBe(true);
    expect(byId('change-bar').classList.contains('hidden')).toBe(false);
    expect(byId('change-bar-message').textContent).toBe(CONFLICT_MESSAGE);
    expect(editor().value).toBe(OLD);
    expect(saveStatus()).toBe('未保存 (dirty)');
    expect(toasts()).toEqual([`info: ${restoreHeldMessage(0)}`]);
    // Nothing is written before the choice, not even by the autosave.
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.store.get('daily', 2026, 1, 5).content).toBe(OUTSIDE);

    click('btn-change-compare');
    expect(rows('compare-mine')).toEqual(['diff-removed: 古い']);
    expect(rows('compare-disk')).toEqual([`diff-added: ${OUTSIDE}`]);
    clearCalls(page.app);
    click(button);
    await settle();
    expect(page.app.SaveConflictCopy).toHaveBeenCalledWith(doc.fullPath, copy);
    expect(page.store.get('daily', 2026, 1, 5).content).toBe(file);
    expect(editor().value).toBe(file);
    expect(byId('change-bar').classList.contains('hidden')).toBe(true);
    expect(saveStatus()).toBe('保存済み');
  });

  it('a restore that finds only the file\'s time changed is made again on the file as it is', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '古い', 0);
    await pickFirstVersion();
    page.store.put({ ...doc, content: doc.content });  // touched, same text
    click('btn-history-restore');
    await settle();
    expect(page.app.RestoreSnapshot).toHaveBeenCalledTimes(2);
    expect(page.store.get('daily', 2026, 1, 5).content).toBe('古い');
    expect(editor().value).toBe('古い');
    expect(byId('change-bar').classList.contains('hidden')).toBe(true);
    expect(saveStatus()).toBe('保存済み');
    // The text it replaced is kept by the restore, as a version.
    expect(page.store.snapshots.at(-1)!.content).toBe('一\n二\n三\n');
    expect(toasts()).toEqual([`success: ${formatSnapshotTime(0)} の版に戻しました`]);
  });

  it('keeps the editor as it is when the restore fails', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '古い', 0);
    await pickFirstVersion();
    page.app.RestoreSnapshot.mockRejectedValueOnce(new Error('write /data/2026/0105-定例.txt: No space left on device'));
    click('btn-history-restore');
    await settle();
    expect(editor().value).toBe('一\n二\n三\n');
    expect(byId('change-bar').classList.contains('hidden')).toBe(true);
    expect(toasts()).toEqual(['error: この版に戻せませんでした: Error: write /data/2026/0105-定例.txt: No space left on device']);
  });

  it('lists deleted reports and creates one again, then opens it', async () => {
    await openFifth();
    const gone = dailyDoc('2025-12-24', { title: 'イブ' });
    const snap = page.store.addSnapshot(gone, '消えた本文', new Date(2025, 11, 24, 18, 0, 0).getTime());
    page.store.deleted = [
      { snapshotId: snap.id, type: 'daily', dateKey: '2025-12-24', relPath: gone.relPath, takenAt: snap.takenAt, size: snap.size },
    ];
    click('btn-history');
    await settle();
    click('btn-history-deleted');
    await settle();
    expect(items().map((i) => i.textContent)).toEqual(['2025/1224-イブ.txt2025/12/24 18:00:0015 B']);
    clickItem(0);
    await settle();
    expect(rows('history-left')).toEqual(['same: 消えた本文']);
    expect(byId('history-right-column').classList.contains('hidden')).toBe(true);
    expect(byId('btn-history-restore').textContent).toBe('このレポートを復元');
    clearCalls(page.app);
    click('btn-history-restore');
    await settle();
    // The months on screen are fetched again as the outline comes; the open follows the outline.
    const calls = page.calls().filter((c) => !c.startsWith('ListMonth('));
    expect(calls.slice(0, 3)).toEqual([`RestoreDeletedReport(${snap.id})`, 'ListMonthOutline()', 'OpenOrCreateDaily("2025-12-24")']);
    expect(byId('history-modal').classList.contains('hidden')).toBe(true);
    expect(editor().value).toBe('消えた本文');
    expect(toasts()).toEqual(['success: 2025/1224-イブ.txt を復元しました']);
  });

  it('tells once while the history cannot be kept, again should it come back, and saves all the same', async () => {
    await openFifth();
    const save = async (text: string) => {
      typeInEditor(text);
      await vi.advanceTimersByTimeAsync(500);
      await settle();
    };
    const problem = 'open /home/u/.local/share/Brivane/history.sqlite3: database is locked';
    page.store.historyProblem = problem;
    await save('a');
    await save('b');
    expect(page.app.SaveReportChecked).toHaveBeenCalledTimes(2);
    expect(saveStatus()).toBe('保存済み');
    expect(toasts()).toEqual([`error: ${HISTORY_NOTICE_PREFIX}${problem}`]);
    // The lock passed, then came back.
    page.store.historyProblem = '';
    await save('c');
    page.store.historyProblem = problem;
    await save('d');
    expect(toasts()).toEqual([`error: ${HISTORY_NOTICE_PREFIX}${problem}`, `error: ${HISTORY_NOTICE_PREFIX}${problem}`]);
  });

  it('tells once that a damaged history file was set aside', async () => {
    await openFifth();
    page.store.historyNotice = '履歴ファイルが壊れていたため /h/history.sqlite3.corrupt-20260105-090000 に移し、新しい履歴を始めました';
    typeInEditor('a');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    typeInEditor('b');
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(toasts()).toEqual([
      'info: 履歴ファイルが壊れていたため /h/history.sqlite3.corrupt-20260105-090000 に移し、新しい履歴を始めました',
    ]);
  });
});

describe('history panel and changes on disk', () => {
  const listeners = new Map<string, Array<(data: unknown) => void>>();

  beforeEach(() => {
    listeners.clear();
    window.tomeliq!.on = (name: string, fn: (data: unknown) => void) => {
      listeners.set(name, [...(listeners.get(name) ?? []), fn]);
    };
    listenForOutsideChanges();
  });

  /** What the watcher sends after a write to `paths` (another tab's, another program's). */
  // The month list's own listings are left out: they are told in its tests.
  const calls = () => page.calls().filter((c) => !c.startsWith('ListMonth'));

  async function changed(paths: string[], months: string[]): Promise<void> {
    for (const fn of listeners.get('reports-changed') ?? []) fn({ paths, months, everything: false });
    await settle();
  }

  async function openPanelPicking(pick: number): Promise<void> {
    click('btn-history');
    await settle();
    clickItem(pick);
    await settle();
    expect(items()[pick]!.classList.contains('active')).toBe(true);
    clearCalls(page.app);
  }

  it('lists the open report\'s versions again after another tab wrote it, keeping the pick and comparing with the new text', async () => {
    const doc = await openFifth();
    const first = page.store.addSnapshot(doc, '一\n', 1000);
    await openPanelPicking(0);
    // Another tab saves: its write keeps the text it replaced as a version.
    page.store.addSnapshot(doc, doc.content, 2000);
    page.store.put({ ...doc, content: `一\n${hostile}\n` });
    await changed([doc.fullPath], ['2026-01']);
    expect(calls()).toEqual([
      `ReadReport(daily:2026-01-05)`,
      'ListSnapshots("daily",2026,1,5)',
      'ListConflictCopies("daily",2026,1,5)',
    ]);
    expect(items()).toHaveLength(2);
    expect(items()[1]!.getAttribute('data-id')).toBe(String(first.id));
    expect(items()[1]!.classList.contains('active')).toBe(true);
    expect(pageState.history.selected?.id).toBe(first.id);
    // The editor took the new text, and the diff is against it, as text.
    expect(editor().value).toBe(`一\n${hostile}\n`);
    expect(rows('history-right')).toEqual(['same: 一', `diff-added: ${hostile}`]);
    expect(byId('history-modal').querySelector('img')).toBeNull();
  });

  it('drops the pick when its version is gone, and lists nothing for changes elsewhere', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '一\n', 1000);
    await openPanelPicking(0);
    await changed(['/data/2025/1224-イブ.txt'], ['2025-12']);
    expect(calls()).toEqual([]);

    page.store.snapshots.splice(0);  // thinned away
    await changed([doc.fullPath], ['2026-01']);
    expect(items()).toHaveLength(0);
    expect(pageState.history.selected).toBeNull();
    expect(byId<HTMLButtonElement>('btn-history-restore').disabled).toBe(true);
    expect(byId('history-left').children).toHaveLength(0);
  });

  it('lists the deleted reports again on any change, keeping the pick while it is listed', async () => {
    await openFifth();
    const eve = dailyDoc('2025-12-24', { title: 'イブ' });
    const xmas = dailyDoc('2025-12-25', { title: `聖夜${hostile}` });
    const deletedOf = (doc: ReportDocument, snap: { id: number; takenAt: number; size: number }) => ({
      snapshotId: snap.id, type: 'daily' as const, dateKey: doc.dateKey, relPath: doc.relPath, takenAt: snap.takenAt, size: snap.size,
    });
    const eveSnap = page.store.addSnapshot(eve, 'イブの本文', 1000);
    page.store.deleted = [deletedOf(eve, eveSnap)];
    click('btn-history');
    await settle();
    click('btn-history-deleted');
    await settle();
    clickItem(0);
    await settle();
    clearCalls(page.app);

    // Another program deletes one more report.
    page.store.deleted = [deletedOf(xmas, page.store.addSnapshot(xmas, 'x', 2000)), ...page.store.deleted];
    await changed([xmas.fullPath], ['2025-12']);
    expect(calls()).toEqual(['ListDeletedReports()']);
    expect(items().map((i) => i.querySelector('.history-path')!.textContent)).toEqual([xmas.relPath, eve.relPath]);
    expect(byId('history-list').querySelector('img')).toBeNull();
    expect(items()[1]!.classList.contains('active')).toBe(true);

    // Another tab brings the picked one back: it leaves the list, and the pick with it.
    page.store.deleted = page.store.deleted.filter((r) => r.snapshotId !== eveSnap.id);
    await changed([eve.fullPath], ['2025-12']);
    expect(items()).toHaveLength(1);
    expect(pageState.history.selected).toBeNull();
    expect(byId<HTMLButtonElement>('btn-history-restore').disabled).toBe(true);
  });

  it('lists the versions of the report opened in a data folder another page switched to', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '一\n', 1000);
    await openPanelPicking(0);
    pageState.config = { ...storedConfig };
    // The fake keeps one folder: the same date's report stands for today's in the new one.
    page.store.addSnapshot(doc, '新しいフォルダの版', 3000);
    page.store.snapshots.splice(0, 1);
    for (const fn of listeners.get('settings-changed') ?? []) fn({ ...storedConfig, dataDir: '/elsewhere' });
    await settle();
    expect(calls()).toContain('ListSnapshots("daily",2026,1,5)');
    expect(items().map((i) => i.querySelector('.history-time')!.textContent)).toEqual([formatSnapshotTime(3000)]);
    expect(pageState.history.selected).toBeNull();
  });

  it('leaves the panel as it is when the listing fails, and asks nothing while it is closed', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '一\n', 1000);
    await openPanelPicking(0);
    const before = byId('history-list').innerHTML;
    page.app.ListSnapshots.mockRejectedValueOnce(new Error('database is locked'));
    await changed([doc.fullPath], ['2026-01']);
    expect(byId('history-list').innerHTML).toBe(before);
    expect(toasts()).toEqual([]);

    click('btn-close-history');
    clearCalls(page.app);
    await changed([doc.fullPath], ['2026-01']);
    expect(calls()).toEqual(['ReadReport(daily:2026-01-05)']);
  });

  it('an answer to an older listing does not replace a newer one', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '一\n', 1000);
    await openPanelPicking(0);
    const slow = deferred<SnapshotSummary[]>();
    page.app.ListSnapshots.mockImplementationOnce(() => slow.promise);
    await changed([doc.fullPath], ['2026-01']);
    page.store.addSnapshot(doc, '二\n', 2000);
    await changed([doc.fullPath], ['2026-01']);
    expect(items()).toHaveLength(2);
    slow.resolve([]);
    await settle();
    expect(items()).toHaveLength(2);
  });

  it('the restore\'s own write, reported while it runs, is not taken for another program\'s', async () => {
    const doc = await openFifth();
    page.store.addSnapshot(doc, '古い', 0);
    await openPanelPicking(0);
    const held = deferred<void>();
    page.app.RestoreSnapshot.mockImplementationOnce(async (p, v, id) => {
      const answer = page.store.restore(p, v, id);
      await held.promise;
      return answer;
    });
    click('btn-history-restore');
    await settle();
    await changed([doc.fullPath], ['2026-01']);
    held.resolve();
    await settle();
    expect(editor().value).toBe('古い');
    expect(saveStatus()).toBe('保存済み');
    expect(toasts()).toEqual([`success: ${formatSnapshotTime(0)} の版に戻しました`]);
  });
});
