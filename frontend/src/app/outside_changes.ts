// What the page does when the backend tells it of a change it did not make
// itself: another tab, another window or another program. Its own writes come
// back too; the versions tell them apart. Also the conflict bar's actions.
import { listenToBackend } from '../bridge/backend_events';
import type { ReportsChanged } from '../bridge/backend_events';
import { GetTodayDate, ReadReport, SaveConflictCopy, SaveReportChecked } from '../bridge/bridge';
import { sameVersion } from '../bridge/file_version';
import type { AppConfig, ReportDocument } from '../bridge/records';
import { monthKeyOf } from '../month_list/month_outline';
import { refreshDigestAfter } from './digest_workflow';
import { refreshHistory } from './history_workflow';
import { refreshChangedMonths, refreshMonths } from './month_records';
import { pageState } from './page_state';
import {
  applyDiskState,
  currentGeneration,
  flushPending,
  openDaily,
  ownCheckedWrite,
  takeDiskText,
  whenOwnWritesSettled,
} from './report_workflow';
import { refreshSearchResults } from './search_workflow';
import {
  applyFontSettings,
  populateFontSelects,
  renderChangeBar,
  setSaveStatus,
  showFailure,
  showToast,
  views,
} from './views';

/**
 * Settings saved by any page are the settings in force. A new data folder
 * first takes this page's pending edits to the report they belong to, in the
 * old folder, then opens today's report in the new one.
 */
export async function applySettingsChanged(data: AppConfig): Promise<void> {
  const folderChanged = data.dataDir !== pageState.config.dataDir && pageState.savingSettings === 0;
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
  if (pageState.currentDoc !== doc || pageState.writes.inFlight > 0) {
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

export async function applyReportsChanged(data: ReportsChanged): Promise<void> {
  const doc = pageState.currentDoc;
  const touchesOpen =
    !!doc && (data.everything || data.paths.includes(doc.fullPath) || data.months.includes(monthKeyOf(doc.year, doc.month)));
  try {
    await refreshChangedMonths(data);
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
  const mine = views.editor.text();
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
  if (!disk || !doc) return;
  const text = views.editor.text();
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
    if (views.editor.text() === text) setSaveStatus('保存済み');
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

/**
 * The controller's one subscription to the backend's events; a shell without them leaves the
 * page as it was.
 */
export function listenForOutsideChanges(): void {
  // Changes made while no stream was open are never sent: a stream opened again looks at
  // everything once, and so does the first when the page had read its report before it.
  listenToBackend({
    settingsChanged: (config) => void applySettingsChanged(config),
    reportsChanged(changes) {
      refreshSearchResults();
      // A payload the page cannot read still says something changed.
      refreshDigestAfter(changes ?? { paths: [], months: [], everything: true });
      if (changes) void applyReportsChanged(changes);
    },
    connected() {
      const mayHaveMissed = pageState.streamOpened || pageState.currentDoc !== null;
      pageState.streamOpened = true;
      if (!mayHaveMissed) return;
      void applyReportsChanged({ paths: [], months: [], everything: true });
      refreshDigestAfter({ paths: [], months: [], everything: true });
    },
  });
}
