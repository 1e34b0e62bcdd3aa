// The page's parts that F6 and Shift+F6 go round, as desktop editors do: the sidebar, the
// header, a bar over the editor while one is shown, and the editor (or its preview). Each is
// marked in the layout by data-region.
import { focusFirst } from './focus';

export interface RegionsView {
  /** The focus to the next part (or the previous one), from the one that holds it. */
  cycle(forward: boolean): void;
  /** The focus to a bar shown over the editor; false when none is shown. */
  focusBar(): boolean;
  /** The focus to the header's first control: the title field of a daily report. */
  focusHeader(): void;
}

function shown(el: HTMLElement): boolean {
  return !el.classList.contains('hidden') && !el.closest('.hidden');
}

// A part with no control of its own (a notice) takes the focus itself, so that it is read.
function enter(region: HTMLElement): void {
  if (focusFirst(region)) return;
  region.tabIndex = -1;
  region.focus();
}

export function createRegionsView(root: ParentNode): RegionsView {
  const regions = () => [...root.querySelectorAll<HTMLElement>('[data-region]')].filter(shown);
  return {
    cycle(forward) {
      const list = regions();
      if (list.length === 0) return;
      const at = list.findIndex((region) => region.contains(document.activeElement));
      const next = at === -1 ? (forward ? 0 : list.length - 1) : (at + (forward ? 1 : list.length - 1)) % list.length;
      enter(list[next]!);
    },
    focusBar() {
      const bar = regions().find((region) => region.dataset.region === 'bar');
      if (!bar) return false;
      enter(bar);
      return true;
    },
    focusHeader() {
      const header = regions().find((region) => region.dataset.region === 'header');
      if (header) enter(header);
    },
  };
}
