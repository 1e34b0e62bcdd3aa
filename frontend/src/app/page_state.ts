// The page's one state record: everything the page remembers, written by the controller
// alone and read by the views it hands it to. Nothing of it is persisted by the page.
import type {
  AppConfig,
  ConflictCopy,
  DeletedReport,
  MonthGroup,
  OutlineYear,
  ReportDocument,
  SearchResult,
  SnapshotDocument,
  SnapshotSummary,
} from '../bridge/records';

/**
 * What setTimeout returns: a number in the page; the union keeps files that
 * are also checked against Node's typings (tests, benchmark) consistent.
 */
export type TimerHandle = number | ReturnType<typeof setTimeout>;

/** The history panel: which list it shows and the snapshot picked in it. */
export interface HistoryState {
  isOpen: boolean;
  view: 'report' | 'deleted';
  snapshots: SnapshotSummary[];
  deleted: DeletedReport[];
  selected: SnapshotDocument | null;
  /** The open report's conflict copies, listed below its versions. */
  copies: ConflictCopy[];
  /** The full path of the copy shown in `selected`; null while a version or nothing is picked. */
  pickedCopy: string | null;
  /** The notice that the history cannot be kept is shown, once while the problem lasts. */
  noticeShown: boolean;
  /** Counts the listings asked for; one answered after a newer one was asked is set aside. */
  listing: number;
}

/** What the sidebar search and the find bar keep between events. */
export interface SearchState {
  /** The query the results on screen answer; empty while the month list shows. */
  query: string;
  limit: number;
  result: SearchResult | null;
  timer: TimerHandle | null;
  /** An input method is composing in the search field. */
  composing: boolean;
  /** Counts searches sent; an answer to an older one is set aside. */
  generation: number;
  /** Find bar: the matches in the editor's text, UTF-16 [start, end), and the current one. */
  findMatches: Array<[number, number]>;
  findIndex: number;
}

export const SEARCH_PAGE_SIZE = 100;

/** The month list's fetches and the page's own writes into it, by month key. */
export interface MonthListState {
  /** Months whose records are being fetched. */
  fetching: Set<string>;
  /** Months whose records may be out of date. */
  stale: Set<string>;
  /** Paths the page's own renames moved a file away from: an event naming one as gone is known. */
  movedAway: Set<string>;
  /** The page's own writes into each month: a fetch that began before one answers for the month as it was. */
  ownWrites: Map<string, number>;
  /**
   * Fetches of one month, or of the outline, may answer out of order: each is numbered when
   * it is asked, and an answer older than one already taken is dropped.
   */
  asked: Map<string, number>;
  taken: Map<string, number>;
}

/** The writes of the open report under way, which later writes and looks at the file wait for. */
export interface WriteState {
  /**
   * Counts the opens applied so far. Calls overlap and may answer in any order; a save or
   * rename that started under an older count answers for a report that is no longer on the
   * page, and its result is set aside.
   */
  openGeneration: number;
  /** Writes of the open report under way; its own changes come back as events meanwhile. */
  inFlight: number;
  /** The rename or format change in flight: a save waits for it, to write to the file as that left it. */
  fileChange: Promise<unknown> | null;
  /** The last save, once its answer is taken in; a later save's conflict is judged after it. */
  lastSaveTakenIn: Promise<void>;
  /** A look at the open report waiting for the page's writes under way. */
  recheckAfterWrites: (() => void) | null;
  /** The title commit under way; a format switch waits for its rename. */
  titleCommit: Promise<boolean> | null;
}

/** The digest of a period shown in the editor's place, with the 月報 draft built from it. */
export interface DigestState {
  from: string;
  to: string;
  /** The period's daily reports as last read, oldest first; null until the first read answers. */
  reports: ReportDocument[] | null;
  /** The latest daily report before the period, the first day's earlier one; null when none. */
  before: ReportDocument | null;
  skipCarried: boolean;
  marker: string;
  /** Counts the reads asked; an answer to an older one is set aside. */
  reading: number;
  /** The draft button's word that the 月報 already ends with this draft; cleared as the draft changes. */
  draftAlreadyIn: boolean;
  /** The editor's selection when the digest opened, put back when it closes. */
  caret: [number, number];
}

export interface PageState {
  /** The settings as last received; the initial value stands until GetConfig answers. */
  config: AppConfig;
  fonts: string[];
  /** Every month of the listing by year, latest first, from ListMonthOutline and the page's own writes. */
  outline: OutlineYear[];
  /** The months whose records have been fetched (ListMonth), by month key. */
  monthRecords: Map<string, MonthGroup>;
  collapsedMonths: Set<string>;
  currentDoc: ReportDocument | null;
  /**
   * The record of a day without a report, shown as not yet written while it is the open one
   * (the same object as currentDoc): its carried-over text is greyed, and the first keystroke
   * or the create button makes the report.
   */
  unwritten: ReportDocument | null;
  /** Written by setSaveStatus only. */
  isDirty: boolean;
  isPreview: boolean;
  autoSaveTimer: TimerHandle | null;
  titleSaveTimer: TimerHandle | null;
  /** Armed by typing while the bar's comparison is shown; it is drawn again when it fires. */
  compareTimer: TimerHandle | null;
  /** Between compositionstart and compositionend in the editor or the title field. */
  isComposing: boolean;
  /** The sidebar search and the find bar. */
  search: SearchState;
  /** The month the calendar shows; null until a report has been opened. */
  calendarMonth: { year: number; month: number } | null;
  /** The full path of the report the calendar last followed to its month. */
  calendarFollows: string;
  /** The day holding the calendar's one Tab stop, as the arrow keys last moved it; empty until then. */
  calendarFocus: string;
  /** Today's date key as the backend last gave it; empty until then. */
  today: string;
  history: HistoryState;
  /**
   * The bar over the editor: the open report was changed elsewhere while it
   * had unsaved edits (autosave waits for the user's choice), or deleted
   * elsewhere (the next save makes it again under the name shown).
   */
  changeBar: ChangeBar | null;
  /** The data folder when it was found missing (a drive away); null while it is there. */
  missingDataDir: string | null;
  writes: WriteState;
  monthList: MonthListState;
  /** Set while this page saves the settings dialog, which switches folders itself. */
  savingSettings: number;
  /** Whether an event stream from the backend has been opened before. */
  streamOpened: boolean;
  /** The digest, while it is shown. */
  digest: DigestState | null;
}

export type ChangeBar =
  | { kind: 'conflict'; disk: ReportDocument; comparing: boolean }
  | { kind: 'deleted'; recreated: boolean };

export function initialConfig(): AppConfig {
  return {
    dataDir: '',
    defaultExt: 'txt',
    defaultTitle: '日報',
    fontFamily: 'Yu Gothic UI',
    fontSize: 14,
  };
}

export function createPageState(): PageState {
  return {
    config: initialConfig(),
    fonts: [],
    outline: [],
    monthRecords: new Map<string, MonthGroup>(),
    collapsedMonths: new Set<string>(),
    currentDoc: null,
    unwritten: null,
    isDirty: false,
    isPreview: false,
    autoSaveTimer: null,
    titleSaveTimer: null,
    compareTimer: null,
    isComposing: false,
    changeBar: null,
    missingDataDir: null,
    writes: { openGeneration: 0, inFlight: 0, fileChange: null, lastSaveTakenIn: Promise.resolve(), recheckAfterWrites: null, titleCommit: null },
    monthList: {
      fetching: new Set(),
      stale: new Set(),
      movedAway: new Set(),
      ownWrites: new Map(),
      asked: new Map(),
      taken: new Map(),
    },
    savingSettings: 0,
    streamOpened: false,
    digest: null,
    search: {
      query: '',
      limit: SEARCH_PAGE_SIZE,
      result: null,
      timer: null,
      composing: false,
      generation: 0,
      findMatches: [],
      findIndex: -1,
    },
    calendarMonth: null,
    calendarFollows: '',
    calendarFocus: '',
    today: '',
    history: {
      isOpen: false,
      view: 'report',
      snapshots: [],
      deleted: [],
      selected: null,
      copies: [],
      pickedCopy: null,
      noticeShown: false,
      listing: 0,
    },
  };
}

export const pageState: PageState = createPageState();

/** Puts every field back to its initial value, for tests that share the one record. */
export function resetPageState(): void {
  if (pageState.autoSaveTimer !== null) clearTimeout(pageState.autoSaveTimer);
  if (pageState.titleSaveTimer !== null) clearTimeout(pageState.titleSaveTimer);
  if (pageState.compareTimer !== null) clearTimeout(pageState.compareTimer);
  if (pageState.search.timer !== null) clearTimeout(pageState.search.timer);
  Object.assign(pageState, createPageState());
}
