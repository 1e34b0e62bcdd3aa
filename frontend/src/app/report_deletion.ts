// Deleting the open report: its text goes to the history's deleted reports first, and the
// day or month is then shown as not yet written.
import { DeleteReport, ReadCarryOver } from '../bridge/bridge';
import type { ReportDocument } from '../bridge/records';
import { refreshHistory } from './history_workflow';
import { refreshMonth } from './month_records';
import { pageState } from './page_state';
import { flushPending, isUnwritten, ownCheckedWrite, showUnwritten } from './report_workflow';
import { showFailure, showToast } from './views';

/** Asked before a report is deleted, naming its file. */
export function deletePrompt(fileName: string): string {
  return `「${fileName}」を削除しますか？\n削除したレポートは、履歴の「削除されたレポート」から復元できます。`;
}

export async function deleteOpenReport(): Promise<void> {
  const shown = pageState.currentDoc;
  if (!shown || isUnwritten()) return;
  if (!window.confirm(deletePrompt(shown.fileName))) return;
  try {
    // The text the history keeps is the last one typed.
    if (!(await flushPending())) return;
    // A title committed just now renamed it.
    const doc = pageState.currentDoc ?? shown;
    await ownCheckedWrite(() => DeleteReport(doc.fullPath));
    showToast(`${doc.fileName} を削除しました。履歴の「削除されたレポート」から復元できます`, 'success');
    await showGone(doc);
  } catch (err) {
    showFailure('削除できませんでした: ', err);
  }
}

// The report's place, empty now: a daily report's day with what it would carry over, a
// monthly report's month with nothing.
async function showGone(doc: ReportDocument): Promise<void> {
  const place =
    doc.type === 'daily' ? await ReadCarryOver(doc.dateKey) : { ...doc, content: '', version: null, isCreated: false };
  // A look at the file meanwhile may have marked it deleted elsewhere: it is still this report.
  if (pageState.currentDoc?.fullPath === doc.fullPath) showUnwritten(place);
  await refreshMonth(doc.year, doc.month);
  await refreshHistory(true);
}
