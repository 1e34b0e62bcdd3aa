// The history panel: the open report's earlier versions, or the reports that no longer
// exist, one of them beside the current text with the differences marked.
import type { PageState } from '../app/page_state';
import type { ConflictCopy, DeletedReport, SnapshotSummary } from '../bridge/records';
import { part } from '../ui/find_element';
import { focusReturn, keepTabInside } from '../ui/focus';
import { diffColumns, renderRows } from '../ui/text_diff';
import type { DiffRow } from '../ui/text_diff';
import { formatSize, formatSnapshotTime } from './history_format';

function textEl(tag: string, cls: string, text: string): HTMLElement {
  const node = document.createElement(tag);
  node.className = cls;
  node.textContent = text;
  return node;
}

// One row of the list, a version or a deleted report alike; the id is what a click selects.
function historyItem(id: number, selected: boolean, ...parts: HTMLElement[]): HTMLElement {
  const item = listItem(selected, ...parts);
  item.dataset.id = String(id);
  return item;
}

function listItem(selected: boolean, ...parts: HTMLElement[]): HTMLElement {
  const item = document.createElement('button');
  item.className = selected ? 'history-item active' : 'history-item';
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

// A conflict copy beside the report: picked by its path.
function copyItem(c: ConflictCopy, selected: boolean): HTMLElement {
  const item = listItem(
    selected,
    textEl('span', 'history-path', c.fileName),
    textEl('span', 'history-time', formatSnapshotTime(c.modifiedAt)),
    textEl('span', 'history-size', formatSize(c.size)),
  );
  item.classList.add('history-copy');
  item.dataset.copy = c.fullPath;
  return item;
}

export interface HistoryHandlers {
  showReport(): void;
  showDeleted(): void;
  close(): void;
  restore(): void;
  /** A version or deleted report picked in the list, by its snapshot id. */
  pick(id: number): void;
  /** A conflict copy picked in the list, by its full path. */
  pickCopy(fullPath: string): void;
}

export interface HistoryView {
  /** Redraws the panel from the state's history; `current` is the editor's text, compared with the version picked. */
  render(state: PageState, current: string): void;
  /** The focus into the panel, so that Escape and the list's keys start there; closing gives it back. */
  focus(): void;
}

export function createHistoryView(root: ParentNode, handlers: HistoryHandlers): HistoryView {
  const modal = part(root, 'history-modal');
  const dialog = part(root, 'history-dialog');
  const reportTab = part(root, 'btn-history-report');
  const deletedTab = part(root, 'btn-history-deleted');
  const list = part(root, 'history-list');
  const leftColumn = part(root, 'history-left');
  const rightColumn = part(root, 'history-right');
  const rightSide = part(root, 'history-right-column');
  const leftTitle = part(root, 'history-left-title');
  const restore = part(root, 'btn-history-restore', HTMLButtonElement);
  const hint = part(root, 'history-hint');

  // Where the focus was before the panel took it.
  let giveBack: (() => void) | null = null;
  dialog.addEventListener('keydown', (event) => keepTabInside(dialog, event));

  reportTab.addEventListener('click', () => handlers.showReport());
  deletedTab.addEventListener('click', () => handlers.showDeleted());
  part(root, 'btn-close-history').addEventListener('click', () => handlers.close());
  restore.addEventListener('click', () => handlers.restore());
  // Clicks in the list pick the snapshot under them.
  list.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target.closest('.history-item') : null;
    if (!(target instanceof HTMLElement)) return;
    if (target.dataset.copy) handlers.pickCopy(target.dataset.copy);
    else if (target.dataset.id) handlers.pick(Number(target.dataset.id));
  });
  modal.addEventListener('click', (event) => {
    if (event.target === modal) handlers.close();
  });

  return {
    render(state, current) {
      const h = state.history;
      const wasOpen = !modal.classList.contains('hidden');
      modal.classList.toggle('hidden', !h.isOpen);
      if (!h.isOpen) {
        if (wasOpen) giveBack?.();
        giveBack = null;
        return;
      }
      if (!wasOpen) giveBack = focusReturn();
      const deletedView = h.view === 'deleted';
      reportTab.classList.toggle('active', !deletedView);
      deletedTab.classList.toggle('active', deletedView);

      const copyPicked = h.pickedCopy !== null;
      const selectedId = copyPicked ? null : (h.selected?.id ?? null);
      const items = deletedView
        ? h.deleted.map((r) => deletedItem(r, r.snapshotId === selectedId))
        : h.snapshots.map((s) => snapshotItem(s, s.id === selectedId));
      if (items.length === 0) {
        const empty = textEl('div', 'history-empty', deletedView ? '削除されたレポートはありません' : 'まだ以前の版はありません');
        // A list box holds options only: the notice stands as one that cannot be picked.
        empty.setAttribute('role', 'option');
        empty.setAttribute('aria-disabled', 'true');
        items.push(empty);
      }
      if (!deletedView && h.copies.length > 0) {
        items.push(textEl('div', 'history-section', '競合コピー (このレポートの横に残した内容)'));
        for (const c of h.copies) items.push(copyItem(c, c.fullPath === h.pickedCopy));
      }
      list.replaceChildren(...items);

      let left: DiffRow[] = [];
      let right: DiffRow[] = [];
      if (h.selected && deletedView) {
        left = h.selected.content.split('\n').map((text) => ({ kind: 'same' as const, text }));
      } else if (h.selected) {
        ({ left, right } = diffColumns(h.selected.content, current));
      }
      leftColumn.replaceChildren(...renderRows(left));
      rightColumn.replaceChildren(...renderRows(right));
      rightSide.classList.toggle('hidden', deletedView);
      leftTitle.textContent = !h.selected
        ? 'この版'
        : copyPicked
          ? `競合コピー (${formatSnapshotTime(h.selected.takenAt)})`
          : `この版 (${formatSnapshotTime(h.selected.takenAt)})`;
      restore.textContent = deletedView ? 'このレポートを復元' : 'この版に戻す';
      // A copy is a file of its own: its text is taken from it by hand.
      restore.disabled = h.selected === null || copyPicked;
      hint.textContent = !h.selected
        ? '版を選ぶと現在の内容と並べて表示します'
        : copyPicked
          ? `${h.selected.relPath} (ファイルとして残っています)`
          : h.selected.relPath;
    },
    focus() {
      dialog.focus();
    },
  };
}
