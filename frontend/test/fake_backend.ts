// A fake backend behind window.tomeliq.App for the page's workflow tests: a
// small in-memory store that answers like the real one (reports found by date,
// created on first open with carry-over, renamed, re-typed), with every bound
// method a spy that a test can override or hold back.
import { afterEach, beforeEach, expect, vi } from 'vitest';
import type { Mock } from 'vitest';
import type {
  AppConfig,
  BoundApp,
  CheckedWrite,
  ConflictCopy,
  DeletedReport,
  FileVersion,
  MonthGroup,
  OutlineYear,
  ReportDocument,
  ReportExt,
  ReportSummary,
  ReportType,
  SearchResult,
  SnapshotDocument,
} from '../src/bridge/records';
import { sameVersion } from '../src/bridge/file_version';
import { resetPageState } from '../src/app/page_state';
import { mountPage } from '../src/app/startup';

export type FakeApp = { [K in keyof BoundApp]: Mock<BoundApp[K]> };

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise continuation run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 30; i++) await Promise.resolve();
}

const pad2 = (n: number) => String(n).padStart(2, '0');

export function dailyDoc(dateKey: string, over: Partial<ReportDocument> = {}): ReportDocument {
  const [year, month, day] = dateKey.split('-').map(Number) as [number, number, number];
  const title = over.title ?? '定例';
  const ext = over.ext ?? 'txt';
  const fileName = `${pad2(month)}${pad2(day)}${title ? `-${title}` : ''}.${ext}`;
  return {
    type: 'daily',
    year,
    month,
    day,
    dateKey,
    title,
    ext,
    fileName,
    relPath: `${year}/${fileName}`,
    fullPath: `/data/${year}/${fileName}`,
    content: '',
    isCreated: false,
    copiedFrom: '',
    ...over,
  };
}

export function monthlyDoc(year: number, month: number, over: Partial<ReportDocument> = {}): ReportDocument {
  const ext = over.ext ?? 'txt';
  const fileName = `${pad2(month)}-月報.${ext}`;
  return {
    type: 'monthly',
    year,
    month,
    day: 0,
    dateKey: `${year}-${pad2(month)}`,
    title: '月報',
    ext,
    fileName,
    relPath: `${year}/${fileName}`,
    fullPath: `/data/${year}/${fileName}`,
    content: '',
    isCreated: false,
    copiedFrom: '',
    ...over,
  };
}

/** The record a path of the fake data folder names: /data/YYYY/MMDD[-title].ext or MM-月報.ext. */
export function docOfPath(fullPath: string): ReportDocument {
  const [, year, name] = /^\/data\/(\d{4})\/(.+)$/.exec(fullPath) ?? [];
  const monthly = /^(\d{2})-月報\.(txt|md)$/.exec(name ?? '');
  if (monthly) return monthlyDoc(Number(year), Number(monthly[1]), { ext: monthly[2] as ReportExt });
  const daily = /^(\d{2})(\d{2})(?:-(.*))?\.(txt|md)$/.exec(name ?? '');
  if (!daily) throw new Error(`not a report path: ${fullPath}`);
  return dailyDoc(`${year}-${daily[1]}-${daily[2]}`, { title: daily[3] ?? '', ext: daily[4] as ReportExt });
}

export function summaryOf(doc: ReportDocument): ReportSummary {
  const { content: _c, isCreated: _i, copiedFrom: _f, encoding: _e, readOnly: _r, ...summary } = doc;
  return summary;
}

export const storedConfig: AppConfig = {
  dataDir: '/data',
  defaultExt: 'txt',
  defaultTitle: '日報',
  fontFamily: 'Meiryo',
  fontSize: 16,
};

/** A snapshot of the fake history, kept by report key. */
export interface FakeSnapshot extends SnapshotDocument {
  key: string;
}

/** The reports of the fake store, by type, year, month and day. */
export class FakeStore {
  readonly docs = new Map<string, ReportDocument>();
  today = '2026-01-05';
  /** Counts writes; each gives the file a new modification time. */
  private clock = 0;
  private nextFileId = 100;
  /** Earlier texts, latest last; the fake keeps one only when a test or a restore adds it. */
  readonly snapshots: FakeSnapshot[] = [];
  deleted: DeletedReport[] = [];
  historyProblem = '';
  historyNotice = '';
  /** Copies kept beside reports, with their text. */
  conflictCopies: Array<ConflictCopy & { content: string }> = [];
  /** Whether the data folder is there; a test takes it away as an unplugged drive would. */
  dataDirThere = true;

  addSnapshot(doc: ReportDocument, content: string, takenAt: number): FakeSnapshot {
    const snap = {
      id: this.snapshots.length + 1,
      key: FakeStore.key(doc.type, doc.year, doc.month, doc.day),
      takenAt,
      size: new TextEncoder().encode(content).length,
      relPath: doc.relPath,
      content,
    };
    this.snapshots.push(snap);
    return snap;
  }

  snapshotOf(id: number): FakeSnapshot {
    const snap = this.snapshots.find((s) => s.id === id);
    if (!snap) throw new Error('この版は見つかりません');
    return snap;
  }

  /** A restore through the checked save: the text it replaces becomes a snapshot first. */
  restore(fullPath: string, version: FileVersion | null, id: number): CheckedWrite {
    const snap = this.snapshotOf(id);
    const doc = this.atPath(fullPath);
    if (!doc || snap.key !== FakeStore.key(doc.type, doc.year, doc.month, doc.day)) throw new Error('この版は見つかりません');
    const answer = this.saveChecked(fullPath, version, snap.content);
    if (!answer.conflict) this.addSnapshot(doc, doc.content, snap.takenAt + 1);
    return answer;
  }

  static key(type: ReportType, year: number, month: number, day: number): string {
    return `${type}:${year}-${month}-${day}`;
  }

  put(doc: ReportDocument): ReportDocument {
    const key = FakeStore.key(doc.type, doc.year, doc.month, doc.day);
    const fileId = this.docs.get(key)?.version?.fileId ?? String(this.nextFileId++);
    const version: FileVersion = { mtimeNs: String(++this.clock), size: doc.content.length, fileId };
    const stored = { ...doc, isCreated: false, copiedFrom: '', version };
    this.docs.set(FakeStore.key(doc.type, doc.year, doc.month, doc.day), stored);
    return stored;
  }

  get(type: ReportType, year: number, month: number, day: number): ReportDocument {
    const doc = this.docs.get(FakeStore.key(type, year, month, day));
    if (!doc) throw new Error('報告が見つかりません');
    return doc;
  }

  openDaily(dateKey: string): ReportDocument {
    const probe = dailyDoc(dateKey);
    const existing = this.docs.get(FakeStore.key('daily', probe.year, probe.month, probe.day));
    if (existing) return { ...existing };
    const earlier = [...this.docs.values()]
      .filter((d) => d.type === 'daily' && d.dateKey < dateKey)
      .sort((a, b) => (a.dateKey < b.dateKey ? 1 : -1))[0];
    const created = earlier
      ? dailyDoc(dateKey, { title: earlier.title, content: earlier.content })
      : dailyDoc(dateKey, { title: '日報' });
    const stored = this.put(created);
    return { ...stored, isCreated: true, copiedFrom: earlier ? earlier.dateKey : '' };
  }

  /** The day's report, or the one it would be created as (no version), creating nothing. */
  carryOver(dateKey: string): ReportDocument {
    const probe = dailyDoc(dateKey);
    const existing = this.docs.get(FakeStore.key('daily', probe.year, probe.month, probe.day));
    if (existing) return { ...existing };
    const earlier = [...this.docs.values()]
      .filter((d) => d.type === 'daily' && d.dateKey < dateKey)
      .sort((a, b) => (a.dateKey < b.dateKey ? 1 : -1))[0];
    return earlier
      ? dailyDoc(dateKey, { title: earlier.title, content: earlier.content, copiedFrom: earlier.dateKey })
      : dailyDoc(dateKey, { title: '日報' });
  }

  /** Removes the report, its text kept first among the deleted reports. */
  deleteReport(fullPath: string): null {
    const doc = this.atPath(fullPath);
    if (!doc) throw new Error(`ファイルが見つかりません: ${docOfPath(fullPath).fileName}`);
    const snap = this.addSnapshot(doc, doc.content, 1_000_000 + this.snapshots.length);
    this.deleted.unshift({
      snapshotId: snap.id,
      type: doc.type,
      dateKey: doc.dateKey,
      relPath: doc.relPath,
      takenAt: snap.takenAt,
      size: snap.size,
    });
    this.remove(fullPath);
    return null;
  }

  openMonthly(year: number, month: number): ReportDocument {
    const existing = this.docs.get(FakeStore.key('monthly', year, month, 0));
    if (existing) return { ...existing };
    const created = this.put(monthlyDoc(year, month));
    return { ...created, isCreated: true };
  }

  save(type: ReportType, year: number, month: number, day: number, content: string): ReportDocument {
    return { ...this.put({ ...this.get(type, year, month, day), content }) };
  }

  rename(year: number, month: number, day: number, typed: string): ReportDocument {
    const doc = this.get('daily', year, month, day);
    const title = typed.trim().replace(/[\\/:*?"<>|]/g, '');
    const { fileName, relPath, fullPath } = dailyDoc(doc.dateKey, { title, ext: doc.ext });
    return { ...this.put({ ...doc, title, fileName, relPath, fullPath }) };
  }

  changeExt(type: ReportType, year: number, month: number, day: number, ext: ReportExt): ReportDocument {
    const doc = this.get(type, year, month, day);
    const fresh = type === 'daily' ? dailyDoc(doc.dateKey, { title: doc.title, ext }) : monthlyDoc(year, month, { ext });
    return { ...this.put({ ...doc, ext, fileName: fresh.fileName, relPath: fresh.relPath, fullPath: fresh.fullPath }) };
  }

  append(year: number, month: number, text: string): ReportSummary {
    const monthly = this.docs.get(FakeStore.key('monthly', year, month, 0)) ?? monthlyDoc(year, month);
    return summaryOf(this.put({ ...monthly, content: monthly.content + text }));
  }

  /** The report whose file is at `fullPath`, as another program would find it. */
  atPath(fullPath: string): ReportDocument | undefined {
    return [...this.docs.values()].find((d) => d.fullPath === fullPath);
  }

  /** Another program removes the file. */
  remove(fullPath: string): void {
    const doc = this.atPath(fullPath);
    if (doc) this.docs.delete(FakeStore.key(doc.type, doc.year, doc.month, doc.day));
  }

  /** Another program renames the daily report's file to a new title. */
  renameOutside(fullPath: string, title: string): ReportDocument {
    const doc = this.atPath(fullPath);
    if (!doc) throw new Error(`no file at ${fullPath}`);
    const { fileName, relPath, fullPath: moved } = dailyDoc(doc.dateKey, { title, ext: doc.ext });
    const key = FakeStore.key(doc.type, doc.year, doc.month, doc.day);
    const renamed = { ...doc, title, fileName, relPath, fullPath: moved };
    this.docs.set(key, renamed);
    return { ...renamed };
  }

  private conflict(fullPath: string, sameDate?: ReportDocument): CheckedWrite {
    const now = this.atPath(fullPath) ?? sameDate;
    return { conflict: true, record: now ? { ...now } : null };
  }

  saveChecked(fullPath: string, version: FileVersion | null, content: string): CheckedWrite {
    const doc = this.atPath(fullPath);
    if (!version) {
      if (doc) return this.conflict(fullPath);
      const shown = docOfPath(fullPath);
      const sameDate = this.docs.get(FakeStore.key(shown.type, shown.year, shown.month, shown.day));
      if (sameDate) return this.conflict(fullPath, sameDate);
      return { conflict: false, record: { ...this.put({ ...shown, content }), content: '', isCreated: true } };
    }
    if (!doc || !sameVersion(doc.version, version)) return this.conflict(fullPath, doc ?? this.sameDateOf(fullPath));
    return { conflict: false, record: { ...this.put({ ...doc, content }), content: '' } };
  }

  private sameDateOf(fullPath: string): ReportDocument | undefined {
    const shown = docOfPath(fullPath);
    return this.docs.get(FakeStore.key(shown.type, shown.year, shown.month, shown.day));
  }

  renameChecked(fullPath: string, version: FileVersion | null, typed: string): CheckedWrite {
    const doc = this.atPath(fullPath);
    if (!doc || !version || !sameVersion(doc.version, version)) return this.conflict(fullPath, this.sameDateOf(fullPath));
    return { conflict: false, record: this.rename(doc.year, doc.month, doc.day, typed) };
  }

  changeExtChecked(fullPath: string, version: FileVersion | null, ext: ReportExt): CheckedWrite {
    const doc = this.atPath(fullPath);
    if (!doc || !version || !sameVersion(doc.version, version)) return this.conflict(fullPath, this.sameDateOf(fullPath));
    return { conflict: false, record: this.changeExt(doc.type, doc.year, doc.month, doc.day, ext) };
  }

  appendChecked(year: number, month: number, fullPath: string, version: FileVersion | null, text: string): CheckedWrite {
    const monthly = this.docs.get(FakeStore.key('monthly', year, month, 0));
    if (fullPath === '' ? monthly : !monthly || !sameVersion(monthly.version, version)) {
      return { conflict: true, record: monthly ? { ...monthly } : null };
    }
    const base = monthly ?? monthlyDoc(year, month);
    // As the backend: on a line of its own, after a line break of the report's kind.
    const crlf = base.content.includes('\r\n') && !base.content.endsWith('\r');
    const joined =
      base.content && !base.content.endsWith('\n') ? `${base.content}${crlf ? '\r\n' : '\n'}${text}` : base.content + text;
    return { conflict: false, record: { ...this.put({ ...base, content: joined }), content: '' } };
  }

  listMonths(): MonthGroup[] {
    const groups = new Map<string, MonthGroup>();
    const group = (year: number, month: number): MonthGroup => {
      const key = `${year}-${pad2(month)}`;
      let g = groups.get(key);
      if (!g) {
        g = { year, month, key, label: `${year}年${pad2(month)}月`, hasMonthly: false, monthlyReport: null, dailyReports: [] };
        groups.set(key, g);
      }
      return g;
    };
    const [ty, tm] = this.today.split('-').map(Number) as [number, number];
    group(ty, tm);
    for (const doc of this.docs.values()) {
      const g = group(doc.year, doc.month);
      if (doc.type === 'monthly') {
        g.hasMonthly = true;
        g.monthlyReport = summaryOf(doc);
      } else {
        g.dailyReports.push(summaryOf(doc));
      }
    }
    for (const g of groups.values()) g.dailyReports.sort((a, b) => b.day - a.day);
    return [...groups.values()].sort((a, b) => (a.key < b.key ? 1 : -1));
  }

  listMonth(year: number, month: number): MonthGroup {
    const key = `${year}-${pad2(month)}`;
    return (
      this.listMonths().find((g) => g.key === key) ?? {
        year,
        month,
        key,
        label: `${year}年${pad2(month)}月`,
        hasMonthly: false,
        monthlyReport: null,
        dailyReports: [],
      }
    );
  }
}

/** The outline the backend gives of a listing: its months by year, with their days. */
export function outlineOf(listing: readonly MonthGroup[]): OutlineYear[] {
  const years: OutlineYear[] = [];
  for (const g of listing) {
    if (years.at(-1)?.year !== g.year) years.push({ year: g.year, months: [] });
    years.at(-1)!.months.push({
      year: g.year,
      month: g.month,
      key: g.key,
      label: g.label,
      hasMonthly: g.hasMonthly,
      days: g.dailyReports.map((r) => r.day),
    });
  }
  return years;
}

export function fakeApp(store: FakeStore, config: AppConfig = storedConfig): FakeApp {
  return {
    GetConfig: vi.fn(async () => ({ ...config })),
    SaveConfig: vi.fn(async (c: AppConfig) => ({ ...c })),
    GetSystemFonts: vi.fn(async () => ['Meiryo', 'Yu Gothic UI']),
    SelectDataDir: vi.fn(async () => ''),
    OpenDataDir: vi.fn(async () => null),
    GetTodayDate: vi.fn(async () => store.today),
    OpenOrCreateDaily: vi.fn(async (key: string) => store.openDaily(key)),
    OpenOrCreateMonthly: vi.fn(async (y: number, m: number) => store.openMonthly(y, m)),
    SaveReport: vi.fn(async (t: ReportType, y: number, m: number, d: number, c: string) => store.save(t, y, m, d, c)),
    RenameDailyTitle: vi.fn(async (y: number, m: number, d: number, title: string) => store.rename(y, m, d, title)),
    ChangeReportExt: vi.fn(async (t: ReportType, y: number, m: number, d: number, e: ReportExt) =>
      store.changeExt(t, y, m, d, e),
    ),
    AppendToMonthly: vi.fn(async (y: number, m: number, text: string) => store.append(y, m, text)),
    ListMonths: vi.fn(async () => store.listMonths()),
    ListMonth: vi.fn(async (y: number, m: number) => store.listMonth(y, m)),
    ListMonthOutline: vi.fn(async () => outlineOf(store.listMonths())),
    // A test that searches gives its own answers.
    SearchReports: vi.fn(async (_query: string, _limit: number) => ({ hits: [], total: 0, reports: 0 }) as SearchResult),
    SaveFontSettings: vi.fn(async (fontFamily: string, fontSize: number) => ({ ...config, fontFamily, fontSize })),
    SaveReportChecked: vi.fn(async (p: string, v: FileVersion | null, c: string) => store.saveChecked(p, v, c)),
    RenameDailyTitleChecked: vi.fn(async (p: string, v: FileVersion | null, t: string) => store.renameChecked(p, v, t)),
    ChangeReportExtChecked: vi.fn(async (p: string, v: FileVersion | null, e: ReportExt) =>
      store.changeExtChecked(p, v, e),
    ),
    AppendToMonthlyChecked: vi.fn(async (y: number, m: number, p: string, v: FileVersion | null, t: string) =>
      store.appendChecked(y, m, p, v, t),
    ),
    ReadReport: vi.fn(async (p: string) => {
      const doc = store.atPath(p) ?? [...store.docs.values()].find((d) => d.dateKey === docOfPath(p).dateKey && d.type === docOfPath(p).type);
      return doc ? { ...doc } : null;
    }),
    ReadReportRange: vi.fn(async (from: string, to: string) => ({
      reports: [...store.docs.values()]
        .filter((d) => d.type === 'daily' && d.dateKey >= from && d.dateKey <= to)
        .sort((a, b) => (a.dateKey < b.dateKey ? -1 : 1))
        .map((d) => ({ ...d })),
    })),
    // No save dialog: the page downloads, as in a plain browser.
    ExportFile: vi.fn(async (_name: string, _content: string) => ({ outcome: 'download' as const, path: '' })),
    SaveConflictCopy: vi.fn(async (p: string, _c: string) => `${p}.conflict-20260105-120000`),
    ListSnapshots: vi.fn(async (t: ReportType, y: number, m: number, d: number) =>
      store.snapshots
        .filter((s) => s.key === FakeStore.key(t, y, m, d))
        .reverse()
        .map(({ id, takenAt, size, relPath }) => ({ id, takenAt, size, linesAdded: 1, linesRemoved: 2, relPath })),
    ),
    ReadSnapshot: vi.fn(async (id: number) => {
      const { key: _k, ...doc } = store.snapshotOf(id);
      return doc;
    }),
    RestoreSnapshot: vi.fn(async (p: string, v: FileVersion | null, id: number) => store.restore(p, v, id)),
    ListDeletedReports: vi.fn(async () => store.deleted.map((r) => ({ ...r }))),
    RestoreDeletedReport: vi.fn(async (id: number) => {
      const report = store.deleted.find((r) => r.snapshotId === id);
      if (!report) throw new Error('この版は見つかりません');
      const [year, month] = report.dateKey.split('-').map(Number) as [number, number, number];
      const content = store.snapshotOf(id).content;
      const doc =
        report.type === 'monthly' ? monthlyDoc(year, month, { content }) : dailyDoc(report.dateKey, { content });
      store.deleted = store.deleted.filter((r) => r !== report);
      return summaryOf(store.put(doc));
    }),
    GetHistoryStatus: vi.fn(async () => store.historyProblem),
    TakeHistoryNotice: vi.fn(async () => {
      const notice = store.historyNotice;
      store.historyNotice = '';
      return notice;
    }),
    DeleteReport: vi.fn(async (p: string) => store.deleteReport(p)),
    ListConflictCopies: vi.fn(async (t: ReportType, y: number, m: number, d: number) =>
      store.conflictCopies
        .filter((c) => {
          const doc = docOfPath(c.fullPath.replace(/\.conflict-\d{8}-\d{6}(-\d+)?/, ''));
          return FakeStore.key(doc.type, doc.year, doc.month, doc.day) === FakeStore.key(t, y, m, d);
        })
        .map(({ content: _c, ...copy }) => copy),
    ),
    ReadConflictCopy: vi.fn(async (p: string) => {
      const copy = store.conflictCopies.find((c) => c.fullPath === p);
      if (!copy) throw new Error(`競合コピーではありません: ${p}`);
      return copy.content;
    }),
    ReadCarryOver: vi.fn(async (key: string) => store.carryOver(key)),
    GetDataDirState: vi.fn(async () => ({ dataDir: '/data', exists: store.dataDirThere })),
    CreateDataDir: vi.fn(async () => {
      store.dataDirThere = true;
      return { dataDir: '/data', exists: true };
    }),
  };
}

export interface Page {
  app: FakeApp;
  store: FakeStore;
  /** Every bound-method call in order, as "Method(args...)". */
  calls(): string[];
}

/** Empty state and an empty app root, before anything is built into it. */
export function blankPage(): void {
  resetPageState();
  document.body.innerHTML = '<div id="app"></div>';
  document.documentElement.removeAttribute('style');
}

/** A fresh page: empty state, the layout, every handler, and a fake backend. */
export function setUpPage(): Page {
  blankPage();
  const store = new FakeStore();
  const app = fakeApp(store);
  window.tomeliq = { App: app };
  mountPage();
  return {
    app,
    store,
    calls: () => callLog(app),
  };
}

/**
 * A fresh page before each test of the calling file or describe block, on fake
 * timers; the returned object is refilled in place, so tests keep one handle.
 */
export function usePage(): Page {
  const page = {} as Page;
  beforeEach(() => {
    vi.useFakeTimers();
    Object.assign(page, setUpPage());
  });
  afterEach(() => {
    vi.useRealTimers();
  });
  return page;
}

// The checked writes are logged without their version (a counter of the fake
// store) and with the report's path as "type:date", which is what a test checks.
const versionArg: Partial<Record<string, number>> = {
  SaveReportChecked: 1,
  RenameDailyTitleChecked: 1,
  ChangeReportExtChecked: 1,
  AppendToMonthlyChecked: 3,
};

function logArg(arg: unknown): string {
  if (typeof arg === 'string' && arg.startsWith('/data/')) {
    const doc = docOfPath(arg);
    return `${doc.type}:${doc.dateKey}`;
  }
  return JSON.stringify(arg);
}

function callLog(app: FakeApp): string[] {
  const entries: Array<{ order: number; text: string }> = [];
  for (const [name, fn] of Object.entries(app) as Array<[string, Mock]>) {
    // The history's status checks follow every save; the workflow's order is told without them.
    if (name === 'GetHistoryStatus' || name === 'TakeHistoryNotice') continue;
    fn.mock.calls.forEach((args, i) => {
      const shown = args.filter((_, at) => at !== versionArg[name]);
      entries.push({ order: fn.mock.invocationCallOrder[i]!, text: `${name}(${shown.map(logArg).join(',')})` });
    });
  }
  return entries.sort((a, b) => a.order - b.order).map((e) => e.text);
}

/**
 * Puts a shell with events behind the page: `window.tomeliq.on` subscriptions are kept, and
 * the returned function sends one event to them, as the backend would.
 */
export function fakeEvents(app: FakeApp): (name: string, data: unknown) => void {
  const listeners = new Map<string, Array<(data: unknown) => void>>();
  window.tomeliq = {
    App: app,
    on: (name: string, fn: (data: unknown) => void) => {
      listeners.set(name, [...(listeners.get(name) ?? []), fn]);
    },
  };
  return (name, data) => {
    for (const fn of listeners.get(name) ?? []) fn(data);
  };
}

export function clearCalls(app: FakeApp): void {
  for (const fn of Object.values(app) as Mock[]) fn.mockClear();
}

// DOM helpers.

export function byId<T extends HTMLElement = HTMLElement>(id: string): T {
  const el = document.getElementById(id);
  if (!el) throw new Error(`#${id} is missing`);
  return el as T;
}

export const editor = () => byId<HTMLTextAreaElement>('report-editor');
export const titleInput = () => byId<HTMLInputElement>('doc-title-input');

/** Types `text` into the editor as one edit, the way the browser reports it. */
export function typeInEditor(text: string): void {
  const ed = editor();
  ed.value += text;
  ed.dispatchEvent(new Event('input', { bubbles: true }));
}

export function typeTitle(value: string): void {
  const field = titleInput();
  field.focus();
  field.value = value;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

export function click(id: string): void {
  byId(id).dispatchEvent(new MouseEvent('click', { bubbles: true }));
}

export function key(target: EventTarget, init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

export function select(start: number, end: number): void {
  const ed = editor();
  ed.selectionStart = start;
  ed.selectionEnd = end;
}

/** Toasts on screen, oldest first, as "kind: text". */
export function toasts(): string[] {
  return [...byId('toast-container').children].map((t) => {
    const kind = [...t.classList].find((c) => c !== 'toast') ?? '';
    return `${kind}: ${t.textContent}`;
  });
}

export function saveStatus(): string {
  const s = byId('save-status');
  return `${s.textContent}${s.classList.contains('dirty') ? ' (dirty)' : ''}`;
}

/** Matches the full path of the daily report of that date, whatever its title and format. */
export function dailyPath(year: number, month: number, day: number): string {
  return expect.stringMatching(new RegExp(`/${year}/${pad2(month)}${pad2(day)}[-.]`)) as unknown as string;
}

/** Matches the full path of the report of that type and date in the fake data folder. */
export function reportAt(type: ReportType, year: number, month: number, day: number) {
  return {
    asymmetricMatch: (path: unknown) => {
      if (typeof path !== 'string') return false;
      const doc = docOfPath(path);
      return doc.type === type && doc.year === year && doc.month === month && doc.day === day;
    },
    toString: () => `reportAt(${type}, ${year}-${month}-${day})`,
  };
}

/** Matches any version argument: a version record or null. */
export const anyVersion = {
  asymmetricMatch: (v: unknown) => v === null || (typeof v === 'object' && v !== null && 'mtimeNs' in v),
  toString: () => 'anyVersion',
};

/** A checked write's answer for a record written. */
export function written(record: ReportDocument): CheckedWrite {
  return { conflict: false, record };
}
