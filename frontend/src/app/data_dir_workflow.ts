// A data folder missing at start: the page opens no report, so nothing is written, and shows
// the bar until the folder is back, made, or replaced in the settings.
import { CreateDataDir, GetDataDirState, GetTodayDate } from '../bridge/bridge';
import type { DataDirState } from '../bridge/records';
import { refreshMonths } from './month_records';
import { pageState } from './page_state';
import { openDaily } from './report_workflow';
import { showFailure, views } from './views';

/** Shows the bar when the folder is away; whether it is there. */
export function showDataDirState(state: DataDirState): boolean {
  pageState.missingDataDir = state.exists ? null : state.dataDir;
  views.dataDirBar.render(pageState);
  return state.exists;
}

/** Whether the data folder is there; shows the bar when it is not. */
async function checkDataDir(): Promise<boolean> {
  return showDataDirState(await GetDataDirState());
}

/** The folder is in use again (found, made, or another chosen): the bar goes. */
export function dataDirFound(): void {
  if (pageState.missingDataDir === null) return;
  pageState.missingDataDir = null;
  views.dataDirBar.render(pageState);
}

// Once the folder is there, the start goes on where it stopped.
async function resumeStart(): Promise<void> {
  await refreshMonths();
  await openDaily(pageState.today || (await GetTodayDate()));
}

export async function retryDataDir(): Promise<void> {
  try {
    if (await checkDataDir()) await resumeStart();
  } catch (err) {
    showFailure('データフォルダを確認できませんでした: ', err);
  }
}

export async function createDataDir(): Promise<void> {
  try {
    if (showDataDirState(await CreateDataDir())) await resumeStart();
  } catch (err) {
    showFailure('データフォルダを作成できませんでした: ', err);
  }
}
