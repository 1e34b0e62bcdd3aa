// The page's only door to the backend. The shell defines window.tomeliq.App
// before this script runs; every other module calls the wrappers below.

export type ReportType = 'daily' | 'monthly';
export type ReportExt = 'txt' | 'md';

/**
 * Which bytes of a file a record saw. The 64-bit fields are decimal text,
 * since a number here could not hold them exactly; compare with sameVersion
 * (file_version.ts).
 */
export interface FileVersion {
  mtimeNs: string;
  size: number;
  fileId: string;
}

/** One report file, as the backend describes it. */
export interface ReportSummary {
  type: ReportType;
  year: number;
  month: number;
  /** 0 for a monthly report. */
  day: number;
  dateKey: string;
  title: string;
  ext: ReportExt;
  fileName: string;
  relPath: string;
  fullPath: string;
  /** Null for a name with no file behind it yet; absent from older fakes. */
  version?: FileVersion | null;
}

/** A report file with its text; all keys stand at one level. */
export interface ReportDocument extends ReportSummary {
  content: string;
  isCreated: boolean;
  /** Date key of the report whose text was carried over, or empty. */
  copiedFrom: string;
  /** The file's encoding, kept on every save; absent from older fakes (UTF-8). */
  encoding?: ReportEncoding;
  /** A file whose encoding is neither: shown, never written. */
  readOnly?: boolean;
}

export type ReportEncoding = 'utf-8' | 'cp932' | 'unknown';

/**
 * The answer of a write based on a version: written (the record with its new
 * version; a save leaves the text out), or refused because the file changed,
 * with the report and text on disk now, or null when no file holds it.
 */
export interface CheckedWrite {
  conflict: boolean;
  record: ReportDocument | null;
}

/** One month of the sidebar listing. */
export interface MonthGroup {
  year: number;
  month: number;
  key: string;
  label: string;
  hasMonthly: boolean;
  monthlyReport: ReportSummary | null;
  dailyReports: ReportSummary[];
}

/** One month of the outline: what its header and the calendar show, without the files. */
export interface OutlineMonth {
  year: number;
  month: number;
  key: string;
  label: string;
  hasMonthly: boolean;
  /** The day of each daily report, in the listing's order (latest first). */
  days: number[];
}

/** The months of one year, latest first. */
export interface OutlineYear {
  year: number;
  months: OutlineMonth[];
}

/** One matching line of a search; offsets count UTF-16 code units. */
export interface SearchHit {
  report: ReportSummary;
  /** 1-based; 0 for a match in the report's title. */
  line: number;
  /** The line as written, cut around its first match. */
  text: string;
  /** [start, end) into text. */
  matches: Array<[number, number]>;
  /** The first match's start and length in the whole line, for selecting it. */
  column: number;
  length: number;
}

export interface SearchResult {
  hits: SearchHit[];
  /** Matching lines in all. */
  total: number;
  /** Matching reports. */
  reports: number;
}

/** The persisted settings. */
export interface AppConfig {
  dataDir: string;
  defaultExt: string;
  defaultTitle: string;
  fontFamily: string;
  fontSize: number;
}

/** One snapshot of a report's earlier text, without the text. */
export interface SnapshotSummary {
  id: number;
  /** Milliseconds since the epoch. */
  takenAt: number;
  /** Bytes. */
  size: number;
  /** Lines that differ from the snapshot to the report's text now. */
  linesAdded: number;
  linesRemoved: number;
  relPath: string;
}

/** A snapshot with its text. */
export interface SnapshotDocument {
  id: number;
  takenAt: number;
  size: number;
  relPath: string;
  content: string;
}

/** A report that has a history but no file now, by its latest snapshot. */
export interface DeletedReport {
  snapshotId: number;
  type: ReportType;
  dateKey: string;
  relPath: string;
  takenAt: number;
  size: number;
}

/** The bound methods of the backend's application object. */
export interface BoundApp {
  GetConfig(): Promise<AppConfig>;
  SaveConfig(config: AppConfig): Promise<AppConfig>;
  GetSystemFonts(): Promise<string[] | null>;
  SelectDataDir(): Promise<string>;
  OpenDataDir(): Promise<null>;
  GetTodayDate(): Promise<string>;
  OpenOrCreateDaily(dateKey: string): Promise<ReportDocument>;
  OpenOrCreateMonthly(year: number, month: number): Promise<ReportDocument>;
  SaveReport(
    type: ReportType,
    year: number,
    month: number,
    day: number,
    content: string,
  ): Promise<ReportDocument>;
  RenameDailyTitle(year: number, month: number, day: number, title: string): Promise<ReportDocument>;
  ChangeReportExt(
    type: ReportType,
    year: number,
    month: number,
    day: number,
    ext: ReportExt,
  ): Promise<ReportDocument>;
  AppendToMonthly(year: number, month: number, text: string): Promise<ReportSummary>;
  ListMonths(): Promise<MonthGroup[]>;
  ListMonth(year: number, month: number): Promise<MonthGroup>;
  ListMonthOutline(): Promise<OutlineYear[]>;
  SearchReports(query: string, limit: number): Promise<SearchResult>;
  SaveFontSettings(fontFamily: string, fontSize: number): Promise<AppConfig>;
  SaveReportChecked(fullPath: string, version: FileVersion | null, content: string): Promise<CheckedWrite>;
  RenameDailyTitleChecked(fullPath: string, version: FileVersion | null, title: string): Promise<CheckedWrite>;
  ChangeReportExtChecked(fullPath: string, version: FileVersion | null, ext: ReportExt): Promise<CheckedWrite>;
  AppendToMonthlyChecked(
    year: number,
    month: number,
    fullPath: string,
    version: FileVersion | null,
    text: string,
  ): Promise<CheckedWrite>;
  ReadReport(fullPath: string): Promise<ReportDocument | null>;
  SaveConflictCopy(fullPath: string, content: string): Promise<string>;
  ListSnapshots(type: ReportType, year: number, month: number, day: number): Promise<SnapshotSummary[]>;
  ReadSnapshot(id: number): Promise<SnapshotDocument>;
  RestoreSnapshot(fullPath: string, version: FileVersion | null, id: number): Promise<CheckedWrite>;
  ListDeletedReports(): Promise<DeletedReport[]>;
  RestoreDeletedReport(id: number): Promise<ReportSummary>;
  GetHistoryStatus(): Promise<string>;
}

export type BoundMethod = keyof BoundApp;

declare global {
  interface Window {
    tomeliq?: {
      App?: Partial<BoundApp>;
      /** Lets the page save its edits before the window closes, where the shell supports it. */
      onBeforeClose?(fn: () => Promise<void>): void;
      /** Calls `fn` with each event of that name the backend sends. */
      on?(event: string, fn: (data: unknown) => void): void;
    };
  }
}

type Args<M extends BoundMethod> = Parameters<BoundApp[M]>;
type Result<M extends BoundMethod> = ReturnType<BoundApp[M]>;

// Looked up on every call, so a page opened without a shell (or a test that
// installs its fake later) gets a rejection rather than a crash at load time.
function call<M extends BoundMethod>(method: M, ...args: Args<M>): Result<M> {
  const app = typeof window === 'undefined' ? undefined : window.tomeliq?.App;
  const fn = app?.[method] as ((...a: unknown[]) => Result<M>) | undefined;
  if (typeof fn !== 'function') {
    const why = app ? 'バックエンドにこの機能がありません' : 'バックエンドに接続されていません';
    return Promise.reject(new Error(`${method}: ${why}`)) as Result<M>;
  }
  try {
    return fn.apply(app, args);
  } catch (err) {
    // A shell that throws instead of rejecting still reaches the caller's catch.
    return Promise.reject(err) as Result<M>;
  }
}

export const GetConfig = (): Promise<AppConfig> => call('GetConfig');

export const SaveConfig = (config: AppConfig): Promise<AppConfig> => call('SaveConfig', config);

export const GetSystemFonts = (): Promise<string[] | null> => call('GetSystemFonts');

export const SelectDataDir = (): Promise<string> => call('SelectDataDir');

export const OpenDataDir = (): Promise<null> => call('OpenDataDir');

export const GetTodayDate = (): Promise<string> => call('GetTodayDate');

export const OpenOrCreateDaily = (dateKey: string): Promise<ReportDocument> =>
  call('OpenOrCreateDaily', dateKey);

export const OpenOrCreateMonthly = (year: number, month: number): Promise<ReportDocument> =>
  call('OpenOrCreateMonthly', year, month);

export const SaveReport = (
  type: ReportType,
  year: number,
  month: number,
  day: number,
  content: string,
): Promise<ReportDocument> => call('SaveReport', type, year, month, day, content);

export const RenameDailyTitle = (
  year: number,
  month: number,
  day: number,
  title: string,
): Promise<ReportDocument> => call('RenameDailyTitle', year, month, day, title);

export const ChangeReportExt = (
  type: ReportType,
  year: number,
  month: number,
  day: number,
  ext: ReportExt,
): Promise<ReportDocument> => call('ChangeReportExt', type, year, month, day, ext);

export const AppendToMonthly = (year: number, month: number, text: string): Promise<ReportSummary> =>
  call('AppendToMonthly', year, month, text);

export const ListMonths = (): Promise<MonthGroup[]> => call('ListMonths');

/** One month with its records, each carrying its file's version. */
export const ListMonth = (year: number, month: number): Promise<MonthGroup> => call('ListMonth', year, month);

/** The listing's years and months with their days, without records: cheap at any size. */
export const ListMonthOutline = (): Promise<OutlineYear[]> => call('ListMonthOutline');

export const SearchReports = (query: string, limit: number): Promise<SearchResult> =>
  call('SearchReports', query, limit);

/** Stores a new font, merged in the backend into the settings in force. */
export const SaveFontSettings = (fontFamily: string, fontSize: number): Promise<AppConfig> =>
  call('SaveFontSettings', fontFamily, fontSize);
export const ListSnapshots = (
  type: ReportType,
  year: number,
  month: number,
  day: number,
): Promise<SnapshotSummary[]> => call('ListSnapshots', type, year, month, day);

export const ReadSnapshot = (id: number): Promise<SnapshotDocument> => call('ReadSnapshot', id);

/**
 * Puts the snapshot back through the checked save, based on the version the page shows; the
 * backend keeps the text it replaces as a snapshot first.
 */
export const RestoreSnapshot = (fullPath: string, version: FileVersion | null, id: number): Promise<CheckedWrite> =>
  call('RestoreSnapshot', fullPath, version, id);

export const ListDeletedReports = (): Promise<DeletedReport[]> => call('ListDeletedReports');

export const RestoreDeletedReport = (id: number): Promise<ReportSummary> => call('RestoreDeletedReport', id);

/** Why the history cannot be kept this session; empty while it works. */
export const GetHistoryStatus = (): Promise<string> => call('GetHistoryStatus');

// The writes that name the file and the version they were based on.

export const SaveReportChecked = (fullPath: string, version: FileVersion | null, content: string): Promise<CheckedWrite> =>
  call('SaveReportChecked', fullPath, version, content);

export const RenameDailyTitleChecked = (
  fullPath: string,
  version: FileVersion | null,
  title: string,
): Promise<CheckedWrite> => call('RenameDailyTitleChecked', fullPath, version, title);

export const ChangeReportExtChecked = (
  fullPath: string,
  version: FileVersion | null,
  ext: ReportExt,
): Promise<CheckedWrite> => call('ChangeReportExtChecked', fullPath, version, ext);

export const AppendToMonthlyChecked = (
  year: number,
  month: number,
  fullPath: string,
  version: FileVersion | null,
  text: string,
): Promise<CheckedWrite> => call('AppendToMonthlyChecked', year, month, fullPath, version, text);

export const ReadReport = (fullPath: string): Promise<ReportDocument | null> => call('ReadReport', fullPath);

export const SaveConflictCopy = (fullPath: string, content: string): Promise<string> =>
  call('SaveConflictCopy', fullPath, content);

/**
 * Registers `fn` to run before the window closes. Returns false when the
 * shell offers no such hook; closing then saves nothing, as before.
 */
export function onBeforeClose(fn: () => Promise<void>): boolean {
  const hook = typeof window === 'undefined' ? undefined : window.tomeliq?.onBeforeClose;
  if (typeof hook !== 'function') return false;
  hook.call(window.tomeliq, fn);
  return true;
}

/**
 * Calls `fn` with the data of each backend event named `event`. Returns false
 * when the shell sends no events; the page then sees only its own changes.
 */
export function onBackendEvent(event: string, fn: (data: unknown) => void): boolean {
  const on = typeof window === 'undefined' ? undefined : window.tomeliq?.on;
  if (typeof on !== 'function') return false;
  on.call(window.tomeliq, event, fn);
  return true;
}
