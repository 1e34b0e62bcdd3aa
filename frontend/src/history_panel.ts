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
import type { DeletedReport, SnapshotSummary } from './bridge';
import { editorElement } from './doc_header';
import { flushPending, openDaily, openMonthly, showReplacedDoc } from './documents';
import { diffColumns, renderRows } from './history_diff';
import type { DiffRow } from './history_diff';
import { formatSize, formatSnapshotTime } from './history_format';
import { refreshMonths } from './months';
import { pageState } from './state';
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

export const RESTORE_CONFLICT_MESSAGE =
  'この版に戻せませんでした: レポートが他で変更されています。開き直してから戻してください';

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

async function loadSnapshots(): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc) return;
  pageState.history.snapshots = await ListSnapshots(doc.type, doc.year, doc.month, doc.day);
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
  } catch (err) {
    showFailure('履歴を開けませんでした: ', err);
  }
}

export async function showDeletedReports(): Promise<void> {
  const h = pageState.history;
  try {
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

export function closeHistory(): void {
  pageState.history.isOpen = false;
  pageState.history.selected = null;
  renderHistory();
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
  if (!pageState.currentDoc || !editorElement()) return;
  try {
    if (!(await flushPending())) return;
    // The save just made holds the version the restore is based on.
    const doc = pageState.currentDoc;
    const answer = await RestoreSnapshot(doc.fullPath, doc.version ?? null, picked.id);
    if (answer.conflict || !answer.record) {
      showToast(RESTORE_CONFLICT_MESSAGE, 'error');
      return;
    }
    // The checked save answers without the text: it is the snapshot's.
    showReplacedDoc({ ...answer.record, content: picked.content });
    h.selected = null;
    await loadSnapshots();
    renderHistory();
    showToast(`${formatSnapshotTime(picked.takenAt)} の版に戻しました`, 'success');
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
