// Start-up: write the layout, wire every control, fetch what the page needs
// and open today's daily report. From then on the page is driven by the
// user's actions and its timers.
import { GetConfig, GetSystemFonts, GetTodayDate } from './bridge';
import { guardClose } from './close_guard';
import { updateCopyButton } from './doc_header';
import {
  changeExt,
  copySelectionToMonthly,
  onCompositionEnd,
  onEditorInput,
  onTitleBlur,
  onTitleInput,
  onTitleKeydown,
  openDaily,
  showEditMode,
  showPreviewMode,
} from './documents';
import {
  hideContextMenu,
  onEditorContextMenu,
  onEditorKeydown,
  onMenuCopyText,
  onMenuCopyToMonthly,
  onMenuSelectAll,
  onWindowKeydown,
} from './editor_input';
import {
  closeHistory,
  onHistoryBackdropClick,
  onHistoryListClick,
  openHistory,
  restoreSelected,
  showDeletedReports,
  showReportHistory,
} from './history_panel';
import { trackComposition } from './input_method';
import { bindFindBar } from './find_bar';
import { renderCalendar } from './calendar';
import { onDayNavigationKey } from './day_navigation';
import { buildLayout } from './layout';
import { openPickedDate, openToday, setAfterMonthListRender } from './months';
import { keepMineAndOverwrite, listenForOutsideChanges, takeDiskVersion, toggleCompare } from './outside_changes';
import {
  browseDataDir,
  closeSettings,
  onBackdropClick,
  openDataFolder,
  openSettings,
  saveSettings,
  updateFont,
} from './settings_dialog';
import { onSearchShortcut } from './search_keys';
import { bindSearchPanel } from './search_panel';
import { pageState } from './state';
import { applyFontSettings, populateFontSelects, showFailure } from './ui';

type Listener<E extends Event> = (event: E) => unknown;

export function bindEvents(): void {
  function on<E extends Event = Event>(target: EventTarget | null, type: string, listener: Listener<E>): void {
    target?.addEventListener(type, listener as EventListener);
  }
  const byId = (id: string) => document.getElementById(id);
  const editor = byId('report-editor');

  on(editor, 'input', onEditorInput);
  for (const type of ['select', 'keyup', 'mouseup']) on(editor, type, updateCopyButton);
  on<KeyboardEvent>(editor, 'keydown', onEditorKeydown);
  on<MouseEvent>(editor, 'contextmenu', onEditorContextMenu);
  on(document, 'click', hideContextMenu);
  on(window, 'blur', hideContextMenu);
  on(byId('ctx-copy-monthly'), 'click', onMenuCopyToMonthly);
  on(byId('ctx-copy-text'), 'click', onMenuCopyText);
  on(byId('ctx-select-all'), 'click', onMenuSelectAll);

  const title = byId('doc-title-input');
  on(title, 'input', onTitleInput);
  on(title, 'blur', onTitleBlur);
  on<KeyboardEvent>(title, 'keydown', onTitleKeydown);
  trackComposition([editor, title], onCompositionEnd);
  on(byId('btn-copy-monthly'), 'click', copySelectionToMonthly);
  on(byId('btn-ext-txt'), 'click', () => changeExt('txt'));
  on(byId('btn-ext-md'), 'click', () => changeExt('md'));
  on(byId('btn-mode-edit'), 'click', showEditMode);
  on(byId('btn-mode-preview'), 'click', showPreviewMode);
  on(byId('btn-history'), 'click', openHistory);
  on(byId('btn-history-report'), 'click', showReportHistory);
  on(byId('btn-history-deleted'), 'click', showDeletedReports);
  on(byId('btn-close-history'), 'click', closeHistory);
  on(byId('btn-history-restore'), 'click', restoreSelected);
  on<MouseEvent>(byId('history-list'), 'click', onHistoryListClick);
  on<MouseEvent>(byId('history-modal'), 'click', onHistoryBackdropClick);

  const familySelect = byId('font-family-select');
  on(familySelect, 'change', () => {
    const family = familySelect instanceof HTMLSelectElement ? familySelect.value : '';
    return updateFont(family, pageState.config.fontSize);
  });
  on(byId('btn-font-dec'), 'click', () => updateFont(pageState.config.fontFamily, pageState.config.fontSize - 1));
  on(byId('btn-font-inc'), 'click', () => updateFont(pageState.config.fontFamily, pageState.config.fontSize + 1));

  on(byId('btn-change-take-disk'), 'click', takeDiskVersion);
  on(byId('btn-change-keep-mine'), 'click', keepMineAndOverwrite);
  on(byId('btn-change-compare'), 'click', toggleCompare);
  on(byId('btn-today'), 'click', openToday);
  on(byId('btn-open-date'), 'click', openPickedDate);
  on(byId('btn-open-folder'), 'click', openDataFolder);
  on(byId('btn-open-settings'), 'click', openSettings);
  on(byId('btn-close-settings'), 'click', closeSettings);
  on(byId('btn-cancel-settings'), 'click', closeSettings);
  on(byId('btn-save-settings'), 'click', saveSettings);
  on<MouseEvent>(byId('settings-modal'), 'click', onBackdropClick);
  on(byId('btn-browse-dir'), 'click', browseDataDir);
  on<KeyboardEvent>(window, 'keydown', onWindowKeydown);
  on<KeyboardEvent>(window, 'keydown', onSearchShortcut);
  on<KeyboardEvent>(window, 'keydown', onDayNavigationKey);
  setAfterMonthListRender(renderCalendar);
  bindSearchPanel();
  bindFindBar();
}

export async function initPage(): Promise<void> {
  buildLayout();
  bindEvents();
  guardClose();
  listenForOutsideChanges();
  let today: string;
  try {
    const [config, fonts, todayKey] = await Promise.all([GetConfig(), GetSystemFonts(), GetTodayDate()]);
    pageState.config = config;
    pageState.fonts = fonts ?? [];
    populateFontSelects();
    applyFontSettings();
    const picker = document.getElementById('date-picker');
    if (picker instanceof HTMLInputElement) picker.value = todayKey;
    today = todayKey;
    pageState.today = todayKey;
  } catch (err) {
    showFailure('初期化に失敗しました: ', err);
    return;
  }
  await openDaily(today);
}
