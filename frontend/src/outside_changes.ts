// What the page does when the backend tells it of a change it did not make
// itself: another tab, another window or another program. Its own writes come
// back too; the versions tell them apart.
import { GetTodayDate, onBackendEvent, ReadReport, SaveConflictCopy, SaveReportChecked } from './bridge';
import type { AppConfig, FileVersion, ReportDocument } from './bridge';
import { renderChangeBar } from './change_bar';
import { editorElement } from './doc_header';
import {
  applyDiskState,
  currentGeneration,
  flushPending,
  openDaily,
  ownCheckedWrite,
  takeDiskText,
  whenOwnWritesSettled,
} from './documents';
import { sameVersion } from './file_version';
import { refreshHistory } from './history_panel';
import { monthKeyOf } from './month_outline';
import { refreshChangedMonths, refreshMonths } from './months';
import { pageState } from './state';
import { applyFontSettings, populateFontSelects, setSaveStatus, showFailure, showToast } from './ui';

function isConfig(data: unknown): data is AppConfig {
  if (typeof data !== 'object' || data === null) return false;
  const c = data as Record<string, unknown>;
  return typeof c.dataDir === 'string' && typeof c.fontFamily === 'string' && typeof c.fontSize === 'number';
}

// Set while this page saves the settings dialog, which switches folders itself.
let savingSettings = 0;

/** Runs the page's own settings save; its echo from the backend is then not a switch. */
export async function asOwnSettingsSave<T>(save: () => Promise<T>): Promise<T> {
  savingSettings++;
  try {
    return await save();
  } finally {
    savingSettings--;
  }
}

/**
 * Settings saved by any page are the settings in force. A new data folder
 * first takes this page's pending edits to the report they belong to, in the
 * old folder, then opens today's report in the new one.
 */
export async function applySettingsChanged(data: unknown): Promise<void> {
  if (!isConfig(data)) return;
  const folderChanged = data.dataDir !== pageState.config.dataDir && savingSettings === 0;
  if (folderChanged) await flushPending();
  const fontChanged = data.fontFamily !== pageState.config.fontFamily;
  pageState.config = { ...data };
  if (fontChanged) populateFontSelects();
  applyFontSettings();
  if (!folderChanged) return;
  try {
    showToast('別の画面で保存先フォルダが変更されました', 'info');
    await openDaily(await GetTodayDate());
    await refreshMonths();
    // An open panel shows the versions of the report now open, in the new folder.
    await refreshHistory(true);
  } catch (err) {
    showFailure('日報を開けませんでした: ', err);
  }
}

interface ReportsChanged {
  paths: string[];
  months: string[];
  everything: boolean;
  /** Each path's file as it stands once the burst settled (null: gone); absent from older backends. */
  versions?: Array<FileVersion | null>;
}

function isReportsChanged(data: unknown): data is ReportsChanged {
  if (typeof data !== 'object' || data === null) return false;
  const c = data as Record<string, unknown>;
  return Array.isArray(c.paths) && Array.isArray(c.months) && typeof c.everything === 'boolean';
}

/** Looks at the open report on disk again and shows what changed there. */
export async function checkOpenReport(): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc) return;
  const generation = currentGeneration();
  let disk: ReportDocument | null;
  try {
    disk = await ReadReport(doc.fullPath);
  } catch {
    return;  // a folder that cannot be read now: the next change tries again
  }
  if (generation !== currentGeneration()) return;
  if (pageState.currentDoc !== doc || pageState.writesInFlight > 0) {
    // The page wrote meanwhile: look again once its answer has the new version.
    whenOwnWritesSettled(() => void checkOpenReport());
    return;
  }
  if (disk && disk.fullPath === doc.fullPath && sameVersion(disk.version, doc.version)) return;
  if (!disk && !doc.version) return;  // already known to be gone
  if (pageState.changeBar?.kind === 'conflict' && disk) {
    // Changed once more while the bar is up: the choice is now against the newest text.
    pageState.changeBar = { ...pageState.changeBar, disk };
    renderChangeBar();
    return;
  }
  await applyDiskState(doc, disk);
}

export async function applyReportsChanged(data: unknown): Promise<void> {
  if (!isReportsChanged(data)) return;
  const doc = pageState.currentDoc;
  const touchesOpen =
    !!doc && (data.everything || data.paths.includes(doc.fullPath) || data.months.includes(monthKeyOf(doc.year, doc.month)));
  try {
    await refreshChangedMonths({
      paths: data.paths.filter((p): p is string => typeof p === 'string'),
      months: data.months.filter((m): m is string => typeof m === 'string'),
      everything: data.everything,
      versions: Array.isArray(data.versions) && data.versions.length === data.paths.length ? data.versions : undefined,
    });
  } catch {
    // The list on screen stays; the next change or write of the page brings it up to date.
  }
  if (touchesOpen) whenOwnWritesSettled(() => void checkThenRelistHistory());
  else void refreshHistory(false);
}

// The panel's diff compares with the editor's text, which the look at the open report may replace.
async function checkThenRelistHistory(): Promise<void> {
  await checkOpenReport();
  await refreshHistory(true);
}

// The bar's three actions.

function conflictDisk(): ReportDocument | null {
  return pageState.changeBar?.kind === 'conflict' ? pageState.changeBar.disk : null;
}

/** Takes the disk's text; the page's text is kept beside the report. */
export async function takeDiskVersion(): Promise<void> {
  const disk = conflictDisk();
  const mine = editorElement()?.value ?? '';
  if (!disk) return;
  try {
    const copy = await SaveConflictCopy(disk.fullPath, mine);
    takeDiskText(disk);
    showToast(`自分の内容を ${baseName(copy)} に残しました`, 'success');
  } catch (err) {
    showFailure('自分の内容を残せませんでした: ', err);
  }
}

/** Writes the page's text over the disk's; the disk's text is kept beside the report. */
export async function keepMineAndOverwrite(): Promise<void> {
  const disk = conflictDisk();
  const doc = pageState.currentDoc;
  const editor = editorElement();
  if (!disk || !doc || !editor) return;
  const text = editor.value;
  try {
    const copy = await SaveConflictCopy(disk.fullPath, disk.content);
    const answer = await ownCheckedWrite(() => SaveReportChecked(disk.fullPath, disk.version ?? null, text));
    if (pageState.currentDoc !== doc) return;
    if (answer.conflict) {
      // Changed once more in the meantime: the bar stays, with the newest text.
      if (answer.record) pageState.changeBar = { kind: 'conflict', disk: answer.record, comparing: false };
      else pageState.changeBar = null;
      renderChangeBar();
      if (!answer.record) await applyDiskState(doc, null);
      return;
    }
    pageState.currentDoc = { ...disk, ...answer.record, content: text };
    pageState.changeBar = null;
    renderChangeBar();
    if (editor.value === text) setSaveStatus('保存済み');
    showToast(`ディスクの内容を ${baseName(copy)} に残しました`, 'success');
  } catch (err) {
    showFailure('保存に失敗しました: ', err);
  }
}

export function toggleCompare(): void {
  const bar = pageState.changeBar;
  if (bar?.kind !== 'conflict') return;
  pageState.changeBar = { ...bar, comparing: !bar.comparing };
  renderChangeBar();
}

/** Closes the comparison, leaving the bar; returns whether one was shown. */
export function closeCompare(): boolean {
  const bar = pageState.changeBar;
  if (bar?.kind !== 'conflict' || !bar.comparing) return false;
  pageState.changeBar = { ...bar, comparing: false };
  renderChangeBar();
  return true;
}

function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** Subscribes to the backend's events; a shell without them leaves the page as it was. */
export function listenForOutsideChanges(): void {
  onBackendEvent('settings-changed', (data) => void applySettingsChanged(data));
  onBackendEvent('reports-changed', (data) => void applyReportsChanged(data));
  // Changes made while no stream was open are never sent: a stream opened again looks at
  // everything once, and so does the first when the page had read its report before it.
  let first = true;
  onBackendEvent('connected', () => {
    const mayHaveMissed = !first || pageState.currentDoc !== null;
    first = false;
    if (mayHaveMissed) void applyReportsChanged({ paths: [], months: [], everything: true });
  });
}
