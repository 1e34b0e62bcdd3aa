// Changing the settings: the toolbar's font, the settings dialog and the two data-folder
// buttons. The backend stores and normalises the settings; the page keeps the copy it last
// received.
import { GetTodayDate, OpenDataDir, SaveConfig, SaveFontSettings, SelectDataDir } from '../bridge/bridge';
import { DEFAULT_FONT_SIZE } from '../settings/settings_view';
import { dataDirFound } from './data_dir_workflow';
import { refreshMonths } from './month_records';
import { pageState } from './page_state';
import { flushPending, openDaily } from './report_workflow';
import { applyFontSettings, showFailure, showToast, views } from './views';

const MIN_FONT_SIZE = 10;
const MAX_FONT_SIZE = 36;

/** Shows the new font at once, then stores it. */
export async function updateFont(family: string, size: number): Promise<void> {
  let fontSize = Number(size);
  if (!fontSize) fontSize = DEFAULT_FONT_SIZE; // 0 and NaN
  fontSize = Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, fontSize));
  const fontFamily = typeof family === 'string' && family !== '' ? family : pageState.config.fontFamily;
  pageState.config = { ...pageState.config, fontFamily, fontSize };
  applyFontSettings();
  try {
    // Only the font goes: the rest of a record read earlier may be stale by now.
    pageState.config = await SaveFontSettings(fontFamily, fontSize);
    applyFontSettings();
  } catch (err) {
    showFailure('フォント設定の保存に失敗しました: ', err);
  }
}

export function openSettings(): void {
  views.settings.open(pageState.config);
}

export function closeSettings(): void {
  views.settings.close();
}

/** Runs the page's own settings save; its echo from the backend is then not a switch. */
async function asOwnSettingsSave<T>(save: () => Promise<T>): Promise<T> {
  pageState.savingSettings++;
  try {
    return await save();
  } finally {
    pageState.savingSettings--;
  }
}

export async function saveSettings(): Promise<void> {
  const record = views.settings.record();
  const folderChanged = record.dataDir !== pageState.config.dataDir;
  try {
    // Pending edits belong to the folder in use until now.
    await flushPending();
    pageState.config = await asOwnSettingsSave(() => SaveConfig(record));
    applyFontSettings();
    closeSettings();
    showToast('設定を保存しました', 'success');
    // Another folder holds other reports: its listing comes first, then its report of today.
    // The other settings change nothing that the list shows.
    if (folderChanged) {
      // The backend made and tried the new folder before keeping it.
      dataDirFound();
      await refreshMonths();
      await openDaily(await GetTodayDate());
    }
  } catch (err) {
    showFailure('設定の保存に失敗しました: ', err);
  }
}

export async function browseDataDir(): Promise<void> {
  try {
    const chosen = await SelectDataDir();
    // An empty answer means the chooser was cancelled.
    if (chosen) views.settings.setDataDir(chosen);
  } catch (err) {
    showFailure('フォルダ選択エラー: ', err);
  }
}

export async function openDataFolder(): Promise<void> {
  try {
    await OpenDataDir();
  } catch (err) {
    showFailure('フォルダを開けませんでした: ', err);
  }
}
