// The history panel: the open report's snapshots, one of them beside the
// current text with the differences marked, and putting it back; and the
// reports that no longer exist, to create them again. Every operation here
// catches and reports its own failures.
import {
  ListDeletedReports,
  ListSnapshots,
  ReadSnapshot,
  RestoreDeletedReport,
  RestoreSnapshot,
} from './bridge';
import type { CheckedWrite, DeletedReport, ReportDocument, SnapshotDocument, SnapshotSummary } from './bridge';
import { editorElement } from './doc_header';
import {
  adoptRecord,
  currentGeneration,
  flushPending,
  holdRefusedText,
  openDaily,
  openMonthly,
  ownCheckedWrite,
  showReplacedDoc,
} from './documents';
import { formatSize, formatSnapshotTime } from './history_format';
import { refreshMonths } from './months';
import { pageState } from './state';
import { diffColumns, renderRows } from './text_diff';
import type { DiffRow } from './text_diff';
import { showFailure, showToast } from './ui';

function byId(id: string): HTMLElement | null {
  return document.getElementById(id);
}

function textEl(tag: string, cls: string, text: string): HTMLElement {
  const node = document.createElement(tag);
  node.className = cls;
  node.textContent = text;
  return node;
}

// One row of the list, a version or a deleted report alike; the id is what a click selects.
function historyItem(id: number, selected: boolean, ...parts: HTMLElement[]): HTMLElement {
  const item = document.createElement('button');
  item.className = selected ? 'history-item active' : 'history-item';
  item.dataset.id = String(id);
  item.setAttribute('role', 'option');
  item.setAttribute('aria-selected', String(selected));
  item.append(...parts);
  return item;
}

function snapshotItem(s: SnapshotSummary, selected: boolean): HTMLElement {
  return historyItem(
    s.id,
    selected,
    textEl('span', 'history-time', formatSnapshotTime(s.takenAt)),
    textEl('span', 'history-size', formatSize(s.size)),
    textEl('span', 'history-added', `+${s.linesAdded}`),
    textEl('span', 'history-removed', `\u2212${s.linesRemoved}`),
  );
}

function deletedItem(r: DeletedReport, selected: boolean): HTMLElement {
  return historyItem(
    r.snapshotId,
    selected,
    textEl('span', 'history-path', r.relPath),
    textEl('span', 'history-time', formatSnapshotTime(r.takenAt)),
    textEl('span', 'history-size', formatSize(r.size)),
  );
}

/** Shown beside the bar when a restore found the report changed elsewhere. */
export function restoreHeldMessage(takenAt: number): string {
  return `${formatSnapshotTime(takenAt)} の版はまだ保存していません: ファイルが別の場所で変更されています`;
}

/** Redraws the panel from pageState.history and the editor's text. */
export function renderHistory(): void {
  const h = pageState.history;
  byId('history-modal')?.classList.toggle('hidden', !h.isOpen);
  if (!h.isOpen) return;
  const deletedView = h.view === 'deleted';
  byId('btn-history-report')?.classList.toggle('active', !deletedView);
  byId('btn-history-deleted')?.classList.toggle('active', deletedView);

  const list = byId('history-list');
  if (list) {
    const selectedId = h.selected?.id ?? null;
    const items = deletedView
      ? h.deleted.map((r) => deletedItem(r, r.snapshotId === selectedId))
      : h.snapshots.map((s) => snapshotItem(s, s.id === selectedId));
    if (items.length === 0) {
      items.push(textEl('div', 'history-empty', deletedView ? '削除されたレポートはありません' : 'まだ以前の版はありません'));
    }
    list.replaceChildren(...items);
  }

  let left: DiffRow[] = [];
  let right: DiffRow[] = [];
  if (h.selected && deletedView) {
    left = h.selected.content.split('\n').map((text) => ({ kind: 'same' as const, text }));
  } else if (h.selected) {
    ({ left, right } = diffColumns(h.selected.content, editorElement()?.value ?? ''));
  }
  byId('history-left')?.replaceChildren(...renderRows(left));
  byId('history-right')?.replaceChildren(...renderRows(right));
  byId('history-right-column')?.classList.toggle('hidden', deletedView);
  const leftTitle = byId('history-left-title');
  if (leftTitle) leftTitle.textContent = h.selected ? `この版 (${formatSnapshotTime(h.selected.takenAt)})` : 'この版';

  const restore = byId('btn-history-restore');
  if (restore instanceof HTMLButtonElement) {
    restore.textContent = deletedView ? 'このレポートを復元' : 'この版に戻す';
    restore.disabled = h.selected === null;
  }
  const hint = byId('history-hint');
  if (hint) hint.textContent = h.selected ? h.selected.relPath : '版を選ぶと現在の内容と並べて表示します';
}

// Counts the listings asked for; one answered after a newer one was asked is set aside.
let listing = 0;

async function loadSnapshots(): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc) return;
  listing++;
  pageState.history.snapshots = await ListSnapshots(doc.type, doc.year, doc.month, doc.day);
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
  const ticket = ++listing;
  let ids: number[];
  try {
    if (view === 'deleted') {
      const deleted = await ListDeletedReports();
      if (ticket !== listing || !h.isOpen || h.view !== view) return;
      h.deleted = deleted;
      ids = deleted.map((r) => r.snapshotId);
    } else {
      const snapshots = await ListSnapshots(doc!.type, doc!.year, doc!.month, doc!.day);
      if (ticket !== listing || !h.isOpen || h.view !== view || !sameReport(pageState.currentDoc, doc)) return;
      h.snapshots = snapshots;
      ids = snapshots.map((s) => s.id);
    }
  } catch {
    return;
  }
  if (h.selected && !ids.includes(h.selected.id)) h.selected = null;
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
    byId('history-dialog')?.focus();
  } catch (err) {
    showFailure('履歴を開けませんでした: ', err);
  }
}

export async function showDeletedReports(): Promise<void> {
  const h = pageState.history;
  try {
    listing++;
    h.deleted = await ListDeletedReports();
    h.view = 'deleted';
    h.selected = null;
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

/** Hides the panel; the editor has the focus again. */
export function closeHistory(): void {
  pageState.history.isOpen = false;
  pageState.history.selected = null;
  renderHistory();
  editorElement()?.focus();
}

export async function selectSnapshot(id: number): Promise<void> {
  try {
    pageState.history.selected = await ReadSnapshot(id);
    renderHistory();
  } catch (err) {
    showFailure('この版を読めませんでした: ', err);
  }
}

/** Puts the picked snapshot back into the open report; the backend keeps the text it replaces. */
export async function restoreSelected(): Promise<void> {
  const h = pageState.history;
  const picked = h.selected;
  if (!picked) return;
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
  if (!pageState.currentDoc || !editorElement()) return;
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

/** Clicks in the list pick the snapshot under them. */
export function onHistoryListClick(event: MouseEvent): void {
  const target = event.target instanceof Element ? event.target.closest('.history-item') : null;
  if (!(target instanceof HTMLElement) || !target.dataset.id) return;
  void selectSnapshot(Number(target.dataset.id));
}

export function onHistoryBackdropClick(event: MouseEvent): void {
  if (event.target === byId('history-modal')) closeHistory();
}
