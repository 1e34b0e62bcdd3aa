// The history workflow: listing the open report's earlier versions and the deleted reports,
// reading one, and putting it back. Every operation here catches and reports its own failures.
import {
  ListConflictCopies,
  ListDeletedReports,
  ListSnapshots,
  ReadConflictCopy,
  ReadSnapshot,
  RestoreDeletedReport,
  RestoreSnapshot,
} from '../bridge/bridge';
import type { CheckedWrite, ConflictCopy, ReportDocument, SnapshotDocument } from '../bridge/records';
import { formatSnapshotTime } from '../history/history_format';
import { refreshMonths } from './month_records';
import { pageState } from './page_state';
import {
  adoptRecord,
  currentGeneration,
  flushPending,
  holdRefusedText,
  openDaily,
  openMonthly,
  ownCheckedWrite,
  showReplacedDoc,
} from './report_workflow';
import { renderHistory, showFailure, showToast, views } from './views';

/** Shown beside the bar when a restore found the report changed elsewhere. */
export function restoreHeldMessage(takenAt: number): string {
  return `${formatSnapshotTime(takenAt)} の版はまだ保存していません: ファイルが別の場所で変更されています`;
}

// The copies are listed below the versions; a list of them that cannot be had leaves them out.
async function copiesOf(doc: ReportDocument): Promise<ConflictCopy[]> {
  try {
    return await ListConflictCopies(doc.type, doc.year, doc.month, doc.day);
  } catch {
    return [];
  }
}

async function loadSnapshots(): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc) return;
  const h = pageState.history;
  h.listing++;
  const [snapshots, copies] = await Promise.all([ListSnapshots(doc.type, doc.year, doc.month, doc.day), copiesOf(doc)]);
  h.snapshots = snapshots;
  h.copies = copies;
  h.pickedCopy = null;
}

function sameReport(a: ReportDocument | null, b: ReportDocument | null): boolean {
  return !!a && !!b && a.type === b.type && a.year === b.year && a.month === b.month && a.day === b.day;
}

/**
 * Lists the shown view again after a change on disk: another tab's writes make new
 * versions, and reports deleted or made again move in or out of the deleted ones.
 * `touchesOpen` says whether the change may concern the open report; the deleted
 * reports are listed again on any change. The version picked stays picked while it is
 * still listed. A listing that fails leaves the panel as it is.
 */
export async function refreshHistory(touchesOpen: boolean): Promise<void> {
  const h = pageState.history;
  if (!h.isOpen || (h.view === 'report' && !touchesOpen)) return;
  const view = h.view;
  const doc = pageState.currentDoc;
  if (view === 'report' && !doc) return;
  const ticket = ++h.listing;
  let ids: number[];
  try {
    if (view === 'deleted') {
      const deleted = await ListDeletedReports();
      if (ticket !== h.listing || !h.isOpen || h.view !== view) return;
      h.deleted = deleted;
      ids = deleted.map((r) => r.snapshotId);
    } else {
      const [snapshots, copies] = await Promise.all([
        ListSnapshots(doc!.type, doc!.year, doc!.month, doc!.day),
        copiesOf(doc!),
      ]);
      if (ticket !== h.listing || !h.isOpen || h.view !== view || !sameReport(pageState.currentDoc, doc)) return;
      h.snapshots = snapshots;
      h.copies = copies;
      ids = snapshots.map((s) => s.id);
    }
  } catch {
    return;
  }
  if (h.pickedCopy !== null) {
    if (view !== 'report' || !h.copies.some((c) => c.fullPath === h.pickedCopy)) {
      h.pickedCopy = null;
      h.selected = null;
    }
  } else if (h.selected && !ids.includes(h.selected.id)) {
    h.selected = null;
  }
  renderHistory();
}

/** Opens the panel on the open report's snapshots, after saving pending edits so they compare with the file. */
export async function openHistory(): Promise<void> {
  if (!pageState.currentDoc) return;
  const h = pageState.history;
  try {
    await flushPending();
    h.view = 'report';
    h.selected = null;
    await loadSnapshots();
    h.isOpen = true;
    renderHistory();
    // Escape and the keys of the list start in the panel, not in the editor behind it.
    views.history.focus();
  } catch (err) {
    showFailure('履歴を開けませんでした: ', err);
  }
}

export async function showDeletedReports(): Promise<void> {
  const h = pageState.history;
  try {
    pageState.history.listing++;
    h.deleted = await ListDeletedReports();
    h.view = 'deleted';
    h.selected = null;
    h.pickedCopy = null;
    renderHistory();
  } catch (err) {
    showFailure('削除されたレポートを一覧できませんでした: ', err);
  }
}

export async function showReportHistory(): Promise<void> {
  const h = pageState.history;
  try {
    await loadSnapshots();
    h.view = 'report';
    h.selected = null;
    renderHistory();
  } catch (err) {
    showFailure('履歴を開けませんでした: ', err);
  }
}

/** Hides the panel; the focus goes back where it was before the panel opened. */
export function closeHistory(): void {
  pageState.history.isOpen = false;
  pageState.history.selected = null;
  renderHistory();
}

export async function selectSnapshot(id: number): Promise<void> {
  try {
    pageState.history.selected = await ReadSnapshot(id);
    pageState.history.pickedCopy = null;
    renderHistory();
  } catch (err) {
    showFailure('この版を読めませんでした: ', err);
  }
}

/** Shows a conflict copy beside the text now, as a version is shown; it is not put back from here. */
export async function selectConflictCopy(fullPath: string): Promise<void> {
  const h = pageState.history;
  const copy = h.copies.find((c) => c.fullPath === fullPath);
  if (!copy) return;
  try {
    const content = await ReadConflictCopy(fullPath);
    h.selected = { id: 0, takenAt: copy.modifiedAt, size: copy.size, relPath: copy.fileName, content };
    h.pickedCopy = fullPath;
    renderHistory();
  } catch (err) {
    showFailure('競合コピーを読めませんでした: ', err);
  }
}

/** Puts the picked snapshot back into the open report; the backend keeps the text it replaces. */
export async function restoreSelected(): Promise<void> {
  const h = pageState.history;
  const picked = h.selected;
  if (!picked || h.pickedCopy !== null) return;
  if (h.view === 'deleted') {
    await restoreDeleted(picked.id);
    return;
  }
  await restoreVersion(picked);
}

/**
 * Restores `picked` into the file as `doc` knew it. A restore made is put on the page
 * before the write counts as settled, so that a look at the file then finds the version
 * the page holds, and not another program's text.
 */
function restoreOn(doc: ReportDocument, picked: SnapshotDocument, generation: number): Promise<CheckedWrite> {
  return ownCheckedWrite(async () => {
    const answer = await RestoreSnapshot(doc.fullPath, doc.version ?? null, picked.id);
    // The checked save answers without the text: it is the snapshot's.
    if (!answer.conflict && answer.record && generation === currentGeneration()) {
      showReplacedDoc({ ...answer.record, content: picked.content });
    }
    return answer;
  });
}

const madeRestore = (answer: CheckedWrite) => !answer.conflict && answer.record !== null;

async function restoreVersion(picked: SnapshotDocument): Promise<void> {
  const h = pageState.history;
  if (!pageState.currentDoc) return;
  try {
    if (!(await flushPending())) return;
    const generation = currentGeneration();
    // The save just made holds the version the restore is based on.
    let doc = pageState.currentDoc;
    let answer = await restoreOn(doc, picked, generation);
    if (!madeRestore(answer) && generation === currentGeneration() && pageState.currentDoc === doc &&
        answer.record?.content === doc.content) {
      // Only the file's name or time changed: the same restore, on the file as it is now.
      adoptRecord(answer.record);
      doc = answer.record;
      answer = await restoreOn(doc, picked, generation);
    }
    if (madeRestore(answer)) {
      h.selected = null;
      await loadSnapshots();
      renderHistory();
      showToast(`${formatSnapshotTime(picked.takenAt)} の版に戻しました`, 'success');
      return;
    }
    if (generation !== currentGeneration()) return;
    // The text changed elsewhere since the page saved it. The version's text waits in
    // the editor, unsaved, and the bar asks which to keep, as for a save.
    closeHistory();
    const written = await holdRefusedText(doc, picked.content, answer.record);
    if (written) showToast(`${formatSnapshotTime(picked.takenAt)} の版に戻しました`, 'success');
    else if (pageState.changeBar?.kind === 'conflict') showToast(restoreHeldMessage(picked.takenAt), 'info');
  } catch (err) {
    showFailure('この版に戻せませんでした: ', err);
  }
}

async function restoreDeleted(id: number): Promise<void> {
  const h = pageState.history;
  const report = h.deleted.find((r) => r.snapshotId === id);
  try {
    const summary = await RestoreDeletedReport(id);
    closeHistory();
    await refreshMonths();
    if (summary.type === 'monthly') await openMonthly(summary.year, summary.month);
    else await openDaily(summary.dateKey);
    showToast(`${report?.relPath ?? summary.relPath} を復元しました`, 'success');
  } catch (err) {
    showFailure('レポートを復元できませんでした: ', err);
  }
}
