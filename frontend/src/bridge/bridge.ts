// The page's only door to the backend. The shell defines window.tomeliq.App
// before this script runs; the controller calls the wrappers below.
import type {
  AppConfig,
  BoundApp,
  BoundMethod,
  CheckedWrite,
  ConflictCopy,
  DataDirState,
  DeletedReport,
  ExportOutcome,
  FileVersion,
  MonthGroup,
  OutlineYear,
  ReportDocument,
  ReportExt,
  ReportRange,
  ReportSummary,
  ReportType,
  SearchResult,
  SnapshotDocument,
  SnapshotSummary,
} from './records';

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

/** Why the history cannot be kept now; empty while it works. */
export const GetHistoryStatus = (): Promise<string> => call('GetHistoryStatus');

/** What the history tells once (a damaged history file set aside); empty when nothing is new. */
export const TakeHistoryNotice = (): Promise<string> => call('TakeHistoryNotice');

/** Removes the report's file once the history holds its text among the deleted reports. */
export const DeleteReport = (fullPath: string): Promise<null> => call('DeleteReport', fullPath);

/** The conflict copies kept beside a report, latest first. */
export const ListConflictCopies = (type: ReportType, year: number, month: number, day: number): Promise<ConflictCopy[]> =>
  call('ListConflictCopies', type, year, month, day);

export const ReadConflictCopy = (fullPath: string): Promise<string> => call('ReadConflictCopy', fullPath);

/**
 * The date's report when it has one, else the record it would be created as, with its
 * carried-over text and no version; creates nothing.
 */
export const ReadCarryOver = (dateKey: string): Promise<ReportDocument> => call('ReadCarryOver', dateKey);
/** The data folder in force and whether it is there (a drive may be away). */
export const GetDataDirState = (): Promise<DataDirState> => call('GetDataDirState');

/** Makes the data folder in force with every missing parent. */
export const CreateDataDir = (): Promise<DataDirState> => call('CreateDataDir');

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

export const ReadReportRange = (fromKey: string, toKey: string): Promise<ReportRange> =>
  call('ReadReportRange', fromKey, toKey);

export const ExportFile = (suggestedName: string, content: string): Promise<ExportOutcome> =>
  call('ExportFile', suggestedName, content);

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
