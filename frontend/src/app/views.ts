// The views the page is made of, made once at start-up (startup.ts), and the few ways the
// controller tells them what to show. Only the controller's modules import this file.
import type { CalendarView } from '../calendar/calendar_view';
import type { DigestView } from '../digest/digest_view';
import type { ContextMenuView } from '../editor/context_menu_view';
import type { EditorView } from '../editor/editor_view';
import type { FindBarView } from '../editor/find_bar_view';
import type { HeaderView } from '../editor/header_view';
import type { StatusView } from '../editor/status_view';
import type { HistoryView } from '../history/history_view';
import type { MonthListView } from '../month_list/month_list_view';
import type { QuickOpenView } from '../month_list/quick_open_view';
import type { ChangeBarView } from '../outside/change_bar_view';
import type { PrintSheetView } from '../print/print_sheet_view';
import type { SearchView } from '../search/search_view';
import type { DataDirBarView } from '../settings/data_dir_bar_view';
import type { FontView } from '../settings/font_view';
import type { SettingsView } from '../settings/settings_view';
import { reasonOf } from '../ui/toasts';
import type { RegionsView } from '../ui/regions_view';
import type { ToastKind, ToastView } from '../ui/toasts';
import { pageState } from './page_state';

export interface PageViews {
  editor: EditorView;
  header: HeaderView;
  status: StatusView;
  findBar: FindBarView;
  contextMenu: ContextMenuView;
  changeBar: ChangeBarView;
  dataDirBar: DataDirBarView;
  quickOpen: QuickOpenView;
  monthList: MonthListView;
  calendar: CalendarView;
  search: SearchView;
  history: HistoryView;
  settings: SettingsView;
  fonts: FontView;
  toasts: ToastView;
  digest: DigestView;
  printSheet: PrintSheetView;
  regions: RegionsView;
}

/** Filled in place by each start of the page (once in the window, once per test). */
export const views = {} as PageViews;

export function showToast(message: string, kind: ToastKind = 'info'): void {
  views.toasts.show(message, kind);
}

/** A failure toast: the fixed prefix followed by the reason. */
export function showFailure(prefix: string, err: unknown): void {
  showToast(prefix + reasonOf(err), 'error');
}

/** Sets the dirty flag and the indicator; `unmade` for a day whose report is not made yet. */
export function setSaveStatus(text: string, dirty = false, unmade = false): void {
  pageState.isDirty = dirty;
  views.status.showSaveStatus(text, dirty, unmade);
}

/** Writes "N文字 / M行" for the text. */
export function updateCharCount(text: string): void {
  views.status.showCharCount(text);
}

/** The settings' font on the editor, the preview and the toolbar. */
export function applyFontSettings(): void {
  views.fonts.apply(pageState.config, pageState.fonts);
}

/** Both family lists from the installed fonts. */
export function populateFontSelects(): void {
  views.fonts.populate(pageState.config, pageState.fonts);
}

/** The header, the editor or preview and the copy button, drawn for the open report. */
export function renderDocHeader(): void {
  const doc = pageState.currentDoc;
  if (!doc) return;
  // Only a Markdown report has a preview.
  if (doc.ext !== 'md') pageState.isPreview = false;
  views.header.render(pageState);
  views.editor.render(pageState);
  renderCopyButton();
}

export function renderCopyButton(): void {
  views.header.renderCopyButton(pageState, views.editor.selectedText());
}

export function renderChangeBar(): void {
  views.changeBar.render(pageState, views.editor.text());
}

export function renderComparison(): void {
  views.changeBar.renderComparison(pageState, views.editor.text());
}

export function renderHistory(): void {
  views.history.render(pageState, views.editor.text());
}

/** The month list and the calendar, both drawn from the listing. */
export function renderMonthList(): void {
  views.monthList.render(pageState);
  renderCalendar();
}

export function renderCalendar(): void {
  const doc = pageState.currentDoc;
  // The calendar follows each report opened, and stays where the user moved it otherwise.
  if (doc && doc.fullPath !== pageState.calendarFollows) {
    pageState.calendarFollows = doc.fullPath;
    pageState.calendarMonth = { year: doc.year, month: doc.month };
  }
  views.calendar.render(pageState);
}
