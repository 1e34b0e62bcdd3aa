// Start-up: write the layout, make each view with the handlers it calls, fetch what the page
// needs and open today's daily report. From then on the page is driven by the user's actions,
// its timers and the backend's events.
import { GetConfig, GetDataDirState, GetSystemFonts, GetTodayDate } from '../bridge/bridge';
import { createCalendarView } from '../calendar/calendar_view';
import { createDigestView } from '../digest/digest_view';
import { createContextMenuView } from '../editor/context_menu_view';
import { createEditorView } from '../editor/editor_view';
import { createFindBarView } from '../editor/find_bar_view';
import { createHeaderView } from '../editor/header_view';
import { trackComposition } from '../editor/input_method';
import { createStatusView } from '../editor/status_view';
import { createHistoryView } from '../history/history_view';
import { createMonthListView } from '../month_list/month_list_view';
import { createQuickOpenView } from '../month_list/quick_open_view';
import { createChangeBarView } from '../outside/change_bar_view';
import { createPrintSheetView } from '../print/print_sheet_view';
import { createSearchView } from '../search/search_view';
import { createDataDirBarView } from '../settings/data_dir_bar_view';
import { createFontView } from '../settings/font_view';
import { createSettingsView } from '../settings/settings_view';
import { buildLayout } from '../ui/layout';
import { createRegionsView } from '../ui/regions_view';
import { createToastView } from '../ui/toasts';
import { guardClose } from './close_guard';
import { createDataDir, retryDataDir, showDataDirState } from './data_dir_workflow';
import {
  addDraftToMonthly,
  changeDraftRules,
  closeDigest,
  editDigestDay,
  exportDigest,
  moveDigest,
  openCurrentMonthDigest,
  openMonthDigest,
  pickPeriod,
  preparePrint,
  printPage,
  showWeek,
} from './digest_workflow';
import { onMenuCopyText, onMenuCopyToMonthly, onMenuSelectAll, showContextMenu } from './editor_actions';
import { closeFindBar, findStep, onFindInput } from './find_in_report';
import {
  closeHistory,
  openHistory,
  restoreSelected,
  selectConflictCopy,
  selectSnapshot,
  showDeletedReports,
  showReportHistory,
} from './history_workflow';
import { onMonthDue, toggleMonth } from './month_records';
import { keepMineAndOverwrite, listenForOutsideChanges, takeDiskVersion, toggleCompare } from './outside_changes';
import { pageState } from './page_state';
import { deleteOpenReport } from './report_deletion';
import { focusCalendarDay, moveCalendar, onDayNavigationKey, openDay, openPickedDate, openToday } from './quick_open';
import {
  changeExt,
  copySelectionToMonthly,
  createUnwrittenReport,
  onCompositionStart,
  onCompositionStop,
  onEditorInput,
  onIndented,
  onSelectionChanged,
  onTitleBlur,
  onTitleDone,
  onTitleInput,
  openDaily,
  openMonthly,
  showEditMode,
  showPreviewMode,
} from './report_workflow';
import {
  clearSearch,
  onSearchCompositionEnd,
  onSearchCompositionStart,
  onSearchInput,
  openHit,
  runSearch,
  showMore,
} from './search_workflow';
import {
  browseDataDir,
  closeSettings,
  openDataFolder,
  openSettings,
  saveSettings,
  updateFont,
} from './settings_workflow';
import { onSearchShortcut, onWindowKeydown } from './shortcuts';
import { applyFontSettings, populateFontSelects, showFailure, views } from './views';
import type { PageViews } from './views';

/** Makes every view over the built layout, each handed the controller's functions it calls. */
function makeViews(root: ParentNode): PageViews {
  const editor = createEditorView(root, {
    input: onEditorInput,
    indented: onIndented,
    selectionChanged: onSelectionChanged,
    contextMenu: showContextMenu,
  });
  const header = createHeaderView(root, {
    titleInput: onTitleInput,
    titleBlur: onTitleBlur,
    titleDone: onTitleDone,
    copyToMonthly: () => void copySelectionToMonthly(),
    changeExt: (ext) => void changeExt(ext),
    showEdit: showEditMode,
    showPreview: showPreviewMode,
    openHistory: () => void openHistory(),
    createReport: () => void createUnwrittenReport(),
    deleteReport: () => void deleteOpenReport(),
    openMonthDigest: () => void openCurrentMonthDigest(),
  });
  trackComposition([editor.element, header.titleField], { started: onCompositionStart, ended: onCompositionStop });
  return {
    editor,
    header,
    status: createStatusView(root),
    findBar: createFindBarView(root, editor.element, { input: onFindInput, step: findStep, close: closeFindBar }),
    contextMenu: createContextMenuView(root, {
      copyToMonthly: onMenuCopyToMonthly,
      copyText: () => void onMenuCopyText(),
      selectAll: onMenuSelectAll,
    }),
    changeBar: createChangeBarView(root, {
      takeDisk: () => void takeDiskVersion(),
      keepMine: () => void keepMineAndOverwrite(),
      toggleCompare,
    }),
    dataDirBar: createDataDirBarView(root, {
      retry: () => void retryDataDir(),
      create: () => void createDataDir(),
      openSettings,
    }),
    quickOpen: createQuickOpenView(root, { openToday: () => void openToday(), openPicked: () => void openPickedDate() }),
    monthList: createMonthListView(root, {
      openDaily: (key) => void openDaily(key),
      openMonthly: (year, month) => void openMonthly(year, month),
      toggleMonth,
      monthDue: onMonthDue,
      openMonthDigest: (year, month) => void openMonthDigest(year, month),
    }),
    calendar: createCalendarView(root, {
      openDay: (key) => void openDay(key),
      openMonthly: (year, month) => void openMonthly(year, month),
      moveMonth: moveCalendar,
      focusDay: focusCalendarDay,
    }),
    search: createSearchView(root, {
      input: onSearchInput,
      compositionStarted: onSearchCompositionStart,
      compositionEnded: onSearchCompositionEnd,
      submit: () => void runSearch(),
      clear: clearSearch,
      openHit: (hit) => void openHit(hit),
      showMore: () => void showMore(),
    }),
    history: createHistoryView(root, {
      showReport: () => void showReportHistory(),
      showDeleted: () => void showDeletedReports(),
      close: closeHistory,
      restore: () => void restoreSelected(),
      pick: (id) => void selectSnapshot(id),
      pickCopy: (path) => void selectConflictCopy(path),
    }),
    settings: createSettingsView(root, {
      openFolder: () => void openDataFolder(),
      openDialog: openSettings,
      closeDialog: closeSettings,
      save: () => void saveSettings(),
      browse: () => void browseDataDir(),
    }),
    fonts: createFontView(root, {
      familyPicked: (family) => void updateFont(family, pageState.config.fontSize),
      sizeStepped: (delta) => void updateFont(pageState.config.fontFamily, pageState.config.fontSize + delta),
    }),
    toasts: createToastView(root),
    digest: createDigestView(root, {
      move: moveDigest,
      thisWeek: () => void showWeek(0),
      lastWeek: () => void showWeek(1),
      periodPicked: pickPeriod,
      close: closeDigest,
      edit: (key) => void editDigestDay(key),
      rulesChanged: changeDraftRules,
      addDraft: () => void addDraftToMonthly(),
      exportFile: () => void exportDigest(),
    }),
    printSheet: createPrintSheetView(root, { print: printPage }),
    regions: createRegionsView(root),
  };
}

/** Writes the layout into #app and makes the views over it, with the window's shortcuts. */
export function mountPage(): void {
  const root = buildLayout();
  Object.assign(views, makeViews(root));
  window.addEventListener('keydown', onWindowKeydown);
  window.addEventListener('keydown', onSearchShortcut);
  window.addEventListener('keydown', onDayNavigationKey);
  // The browser's own print command, too, prints what the page would.
  window.addEventListener('beforeprint', preparePrint);
}

export async function initPage(): Promise<void> {
  mountPage();
  guardClose();
  listenForOutsideChanges();
  let today: string;
  try {
    // The folder's state is asked with the rest, so a start waits for one round trip, not two.
    const [config, fonts, todayKey, dataDirState] = await Promise.all([
      GetConfig(),
      GetSystemFonts(),
      GetTodayDate(),
      GetDataDirState(),
    ]);
    pageState.config = config;
    pageState.fonts = fonts ?? [];
    populateFontSelects();
    applyFontSettings();
    views.quickOpen.showDate(todayKey);
    today = todayKey;
    pageState.today = todayKey;
    // A folder that is away gets its bar, and nothing is opened that would write there.
    if (!showDataDirState(dataDirState)) return;
  } catch (err) {
    showFailure('初期化に失敗しました: ', err);
    return;
  }
  await openDaily(today);
}
