// The page's one state record. Every module reads and writes it here; nothing
// of it is persisted by the page.
import type {
  AppConfig,
  DeletedReport,
  MonthGroup,
  OutlineYear,
  ReportDocument,
  SnapshotDocument,
  SnapshotSummary,
} from './bridge';
import { initialSearchState } from './search_state';
import type { SearchState } from './search_state';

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
  /** The notice that the history cannot be kept is shown once a session. */
  noticeShown: boolean;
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
  /** Today's date key as the backend last gave it; empty until then. */
  today: string;
  history: HistoryState;
  /**
   * The bar over the editor: the open report was changed elsewhere while it
   * had unsaved edits (autosave waits for the user's choice), or deleted
   * elsewhere (the next save makes it again under the name shown).
   */
  changeBar: ChangeBar | null;
  /** Writes of the open report under way; its own changes come back as events meanwhile. */
  writesInFlight: number;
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
    isDirty: false,
    isPreview: false,
    autoSaveTimer: null,
    titleSaveTimer: null,
    compareTimer: null,
    isComposing: false,
    changeBar: null,
    writesInFlight: 0,
    search: initialSearchState(),
    calendarMonth: null,
    calendarFollows: '',
    today: '',
    history: { isOpen: false, view: 'report', snapshots: [], deleted: [], selected: null, noticeShown: false },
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

/** Weekday names, Sunday first, as Date.getDay() counts. */
export const weekdayLabels = ['日', '月', '火', '水', '木', '金', '土'] as const;
