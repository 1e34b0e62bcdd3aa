// The bar over the editor for a report changed or deleted elsewhere, drawn from
// pageState.changeBar, with the page's text and the disk's side by side when compared.
import type { PageState } from '../app/page_state';
import { part } from '../ui/find_element';
import { diffColumns, renderRows } from '../ui/text_diff';
import type { DiffRow } from '../ui/text_diff';

export const CONFLICT_MESSAGE = 'このファイルは別の場所で変更されました。保存されていない変更があります。';
export function deletedMessage(fileName: string, recreated: boolean): string {
  if (recreated) return `このファイルは別の場所で削除されたため、「${fileName}」として作成し直しました。`;
  return `このファイルは別の場所で削除されました。次の保存で「${fileName}」として作成し直します。`;
}

export interface ChangeBarHandlers {
  takeDisk(): void;
  keepMine(): void;
  toggleCompare(): void;
}

export interface ChangeBarView {
  /** The bar for the state's changeBar; `mine` is the editor's text, for the comparison. */
  render(state: PageState, mine: string): void;
  /** The comparison alone, redrawn as the editor's text changes. */
  renderComparison(state: PageState, mine: string): void;
}

export function createChangeBarView(root: ParentNode, handlers: ChangeBarHandlers): ChangeBarView {
  const bar = part(root, 'change-bar');
  const message = part(root, 'change-bar-message');
  const actions = part(root, 'change-bar-actions');
  const compare = part(root, 'change-compare');
  const compareButton = part(root, 'btn-change-compare');
  const mineColumn = part(root, 'compare-mine');
  const diskColumn = part(root, 'compare-disk');
  part(root, 'btn-change-take-disk').addEventListener('click', () => handlers.takeDisk());
  part(root, 'btn-change-keep-mine').addEventListener('click', () => handlers.keepMine());
  compareButton.addEventListener('click', () => handlers.toggleCompare());

  function renderComparison(state: PageState, mine: string): void {
    const shown = state.changeBar;
    // Closed, it holds no rows: a long report's two copies are not kept in the page for nothing.
    let left: DiffRow[] = [];
    let right: DiffRow[] = [];
    if (shown?.kind === 'conflict' && shown.comparing) ({ left, right } = diffColumns(mine, shown.disk.content));
    mineColumn.replaceChildren(...renderRows(left));
    diskColumn.replaceChildren(...renderRows(right));
  }

  return {
    render(state, mine) {
      const shown = state.changeBar;
      bar.classList.toggle('hidden', shown === null);
      renderComparison(state, mine);
      if (!shown) return;
      if (shown.kind === 'deleted') {
        message.textContent = deletedMessage(state.currentDoc?.fileName ?? '', shown.recreated);
        actions.classList.add('hidden');
        compare.classList.add('hidden');
        return;
      }
      message.textContent = CONFLICT_MESSAGE;
      actions.classList.remove('hidden');
      compare.classList.toggle('hidden', !shown.comparing);
      compareButton.textContent = shown.comparing ? '比較を閉じる' : '比較';
    },
    renderComparison,
  };
}
