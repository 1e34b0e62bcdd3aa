// The bar for a data folder that is missing at start, as a folder on an unplugged drive or an
// unmounted share is: nothing is written until the user tries again, has it made, or picks
// another folder in the settings.
import type { PageState } from '../app/page_state';
import { part } from '../ui/find_element';

export function missingDataDirMessage(dataDir: string): string {
  return `データフォルダが見つかりません: ${dataDir}`;
}

export interface DataDirBarHandlers {
  retry(): void;
  create(): void;
  openSettings(): void;
}

export interface DataDirBarView {
  render(state: PageState): void;
}

export function createDataDirBarView(root: ParentNode, handlers: DataDirBarHandlers): DataDirBarView {
  const bar = part(root, 'data-dir-bar');
  const message = part(root, 'data-dir-bar-message');
  part(root, 'btn-data-dir-retry').addEventListener('click', () => handlers.retry());
  part(root, 'btn-data-dir-create').addEventListener('click', () => handlers.create());
  part(root, 'btn-data-dir-settings').addEventListener('click', () => handlers.openSettings());
  return {
    render(state) {
      bar.classList.toggle('hidden', state.missingDataDir === null);
      message.textContent = state.missingDataDir === null ? '' : missingDataDirMessage(state.missingDataDir);
    },
  };
}
