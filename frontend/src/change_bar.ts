// The bar over the editor for a report changed or deleted elsewhere: the view
// only, drawn from pageState.changeBar.
import { editorElement } from './doc_header';
import { pageState } from './state';
import { diffColumns, renderRows } from './text_diff';
import type { DiffRow } from './text_diff';

export const CONFLICT_MESSAGE = 'このファイルは別の場所で変更されました。保存されていない変更があります。';
export function deletedMessage(fileName: string, recreated: boolean): string {
  if (recreated) return `このファイルは別の場所で削除されたため、「${fileName}」として作成し直しました。`;
  return `このファイルは別の場所で削除されました。次の保存で「${fileName}」として作成し直します。`;
}

function byId(id: string): HTMLElement | null {
  return document.getElementById(id);
}

export function renderChangeBar(): void {
  const bar = byId('change-bar');
  if (!bar) return;
  const state = pageState.changeBar;
  bar.classList.toggle('hidden', state === null);
  renderComparison();
  if (!state) return;
  const message = byId('change-bar-message');
  const actions = byId('change-bar-actions');
  const compare = byId('change-compare');
  if (state.kind === 'deleted') {
    if (message) message.textContent = deletedMessage(pageState.currentDoc?.fileName ?? '', state.recreated);
    actions?.classList.add('hidden');
    compare?.classList.add('hidden');
    return;
  }
  if (message) message.textContent = CONFLICT_MESSAGE;
  actions?.classList.remove('hidden');
  compare?.classList.toggle('hidden', !state.comparing);
  const button = byId('btn-change-compare');
  if (button) button.textContent = state.comparing ? '比較を閉じる' : '比較';
}

/** The page's text beside the disk's while the comparison is shown: lines of one side only marked, the other side's gap facing them. */
export function renderComparison(): void {
  const state = pageState.changeBar;
  // Closed, it holds no rows: a long report's two copies are not kept in the page for nothing.
  let left: DiffRow[] = [];
  let right: DiffRow[] = [];
  if (state?.kind === 'conflict' && state.comparing) {
    ({ left, right } = diffColumns(editorElement()?.value ?? '', state.disk.content));
  }
  byId('compare-mine')?.replaceChildren(...renderRows(left));
  byId('compare-disk')?.replaceChildren(...renderRows(right));
}
