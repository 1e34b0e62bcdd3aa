// The records that cross the bridge, as the backend sends and takes them.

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
  /** 16 hex digits of the bytes' hash, where the backend had the bytes (not in a listing). */
  hash?: string;
}

/** The data folder in force and whether it is there. */
export interface DataDirState {
  dataDir: string;
  exists: boolean;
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

/** The daily reports of a period, oldest first. */
export interface ReportRange {
  reports: ReportDocument[];
}

/**
 * A file saved where the user picked in the system's save dialog, a dialog cancelled, or no
 * dialog at all (a plain browser), where the page offers the file as a download instead.
 */
export interface ExportOutcome {
  outcome: 'saved' | 'cancelled' | 'download';
  /** The file written, when saved; empty otherwise. */
  path: string;
}

/** A copy kept beside a report when a conflict was settled against its text. */
export interface ConflictCopy {
  fileName: string;
  fullPath: string;
  /** Bytes. */
  size: number;
  /** Milliseconds since the epoch. */
  modifiedAt: number;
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
  ReadReportRange(fromKey: string, toKey: string): Promise<ReportRange>;
  ExportFile(suggestedName: string, content: string): Promise<ExportOutcome>;
  SaveConflictCopy(fullPath: string, content: string): Promise<string>;
  ListSnapshots(type: ReportType, year: number, month: number, day: number): Promise<SnapshotSummary[]>;
  ReadSnapshot(id: number): Promise<SnapshotDocument>;
  RestoreSnapshot(fullPath: string, version: FileVersion | null, id: number): Promise<CheckedWrite>;
  ListDeletedReports(): Promise<DeletedReport[]>;
  RestoreDeletedReport(id: number): Promise<ReportSummary>;
  GetHistoryStatus(): Promise<string>;
  TakeHistoryNotice(): Promise<string>;
  DeleteReport(fullPath: string): Promise<null>;
  ListConflictCopies(type: ReportType, year: number, month: number, day: number): Promise<ConflictCopy[]>;
  ReadConflictCopy(fullPath: string): Promise<string>;
  ReadCarryOver(dateKey: string): Promise<ReportDocument>;
  GetDataDirState(): Promise<DataDirState>;
  CreateDataDir(): Promise<DataDirState>;
}

export type BoundMethod = keyof BoundApp;
