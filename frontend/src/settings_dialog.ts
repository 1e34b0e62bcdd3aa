// Changing the settings: the toolbar's font controls, the settings dialog and
// the two data-folder buttons. The backend stores and normalises the settings;
// the page keeps the copy it last received.
import { GetTodayDate, OpenDataDir, SaveConfig, SaveFontSettings, SelectDataDir } from './bridge';
import type { AppConfig } from './bridge';
import { flushPending, openDaily } from './documents';
import { trimWhitespace } from './text_trim';
import { refreshMonths } from './months';
import { asOwnSettingsSave } from './outside_changes';
import { pageState } from './state';
import { applyFontSettings, showFailure, showToast } from './ui';

const DEFAULT_FONT_SIZE = 14;
const MIN_FONT_SIZE = 10;
const MAX_FONT_SIZE = 36;

function input(id: string): HTMLInputElement | HTMLSelectElement | null {
  const el = document.getElementById(id);
  return el instanceof HTMLInputElement || el instanceof HTMLSelectElement ? el : null;
}

function setValue(id: string, value: string): void {
  const el = input(id);
  if (el) el.value = value;
}

function valueOf(id: string): string {
  return input(id)?.value ?? '';
}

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
  const config = pageState.config;
  setValue('settings-data-dir', config.dataDir);
  setValue('settings-default-title', config.defaultTitle ?? '');
  setValue('settings-default-ext', config.defaultExt || 'txt');
  setValue('settings-font-family', config.fontFamily);
  setValue('settings-font-size', String(config.fontSize));
  document.getElementById('settings-modal')?.classList.remove('hidden');
}

export function closeSettings(): void {
  document.getElementById('settings-modal')?.classList.add('hidden');
}

/** The dialog's fields as a settings record; the size is left for the backend to limit. */
function dialogRecord(): AppConfig {
  const size = Number(valueOf('settings-font-size'));
  return {
    dataDir: trimWhitespace(valueOf('settings-data-dir')),
    defaultExt: valueOf('settings-default-ext'),
    defaultTitle: valueOf('settings-default-title'),
    fontFamily: valueOf('settings-font-family'),
    fontSize: size ? size : DEFAULT_FONT_SIZE,
  };
}

export async function saveSettings(): Promise<void> {
  const record = dialogRecord();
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
    if (chosen) setValue('settings-data-dir', chosen);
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

/** A click on the darkened backdrop itself closes the dialog; clicks inside the box do not. */
export function onBackdropClick(event: MouseEvent): void {
  if (event.target === event.currentTarget) closeSettings();
}
