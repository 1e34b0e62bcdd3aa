// A fake backend behind window.tomeliq.App for the page's workflow tests: a
// small in-memory store that answers like the real one (reports found by date,
// created on first open with carry-over, renamed, re-typed), with every bound
// method a spy that a test can override or hold back.
import { vi } from 'vitest';
import type { Mock } from 'vitest';
import type { AppConfig, BoundApp, MonthGroup, ReportDocument, ReportExt, ReportSummary, ReportType, SearchResult } from '../src/bridge';
import { buildLayout } from '../src/layout';
import { resetPageState } from '../src/state';
import { bindEvents } from '../src/startup';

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

export function summaryOf(doc: ReportDocument): ReportSummary {
  const { content: _c, isCreated: _i, copiedFrom: _f, ...summary } = doc;
  return summary;
}

export const storedConfig: AppConfig = {
  dataDir: '/data',
  defaultExt: 'txt',
  defaultTitle: '日報',
  fontFamily: 'Meiryo',
  fontSize: 16,
};

/** The reports of the fake store, by type, year, month and day. */
export class FakeStore {
  readonly docs = new Map<string, ReportDocument>();
  today = '2026-01-05';

  static key(type: ReportType, year: number, month: number, day: number): string {
    return `${type}:${year}-${month}-${day}`;
  }

  put(doc: ReportDocument): ReportDocument {
    const stored = { ...doc, isCreated: false, copiedFrom: '' };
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
    this.put(created);
    return { ...created, isCreated: true, copiedFrom: earlier ? earlier.dateKey : '' };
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
    // A test that searches gives its own answers.
    SearchReports: vi.fn(async (_query: string, _limit: number) => ({ hits: [], total: 0, reports: 0 }) as SearchResult),
    SaveFontSettings: vi.fn(async (fontFamily: string, fontSize: number) => ({ ...config, fontFamily, fontSize })),
  };
}

export interface Page {
  app: FakeApp;
  store: FakeStore;
  /** Every bound-method call in order, as "Method(args...)". */
  calls(): string[];
}

/** A fresh page: empty state, the layout, every handler, and a fake backend. */
export function setUpPage(): Page {
  resetPageState();
  document.body.innerHTML = '<div id="app"></div>';
  document.documentElement.removeAttribute('style');
  const store = new FakeStore();
  const app = fakeApp(store);
  window.tomeliq = { App: app };
  buildLayout();
  bindEvents();
  return {
    app,
    store,
    calls: () => callLog(app),
  };
}

function callLog(app: FakeApp): string[] {
  const entries: Array<{ order: number; text: string }> = [];
  for (const [name, fn] of Object.entries(app) as Array<[string, Mock]>) {
    fn.mock.calls.forEach((args, i) => {
      entries.push({ order: fn.mock.invocationCallOrder[i]!, text: `${name}(${args.map((a) => JSON.stringify(a)).join(',')})` });
    });
  }
  return entries.sort((a, b) => a.order - b.order).map((e) => e.text);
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
