// The editor's own context menu: copy into the monthly report, copy, select all.
import { part } from '../ui/find_element';
import { focusReturn } from '../ui/focus';

/** Gap kept between the menu and the window's right and bottom edges. */
const MENU_EDGE_GAP = 8;
/** The menu never comes closer than this to the left and top edges. */
const MENU_MIN_OFFSET = 4;

export interface ContextMenuHandlers {
  copyToMonthly(): void;
  copyText(): void;
  selectAll(): void;
}

export interface ContextMenuView {
  /** Sets the entry states, shows the menu and keeps it inside the window. */
  show(x: number, y: number, entries: { copyToMonthly: boolean; hasText: boolean }): void;
  hide(): void;
  isOpen(): boolean;
}

export function createContextMenuView(root: ParentNode, handlers: ContextMenuHandlers): ContextMenuView {
  const menu = part(root, 'context-menu');
  const copyMonthly = part(root, 'ctx-copy-monthly', HTMLButtonElement);
  const copyText = part(root, 'ctx-copy-text', HTMLButtonElement);
  // Where the focus was when the menu opened; given back when it closes from within.
  let giveBack: (() => void) | null = null;
  const items = () => [...menu.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].filter((b) => !b.disabled && !b.classList.contains('hidden'));
  const hide = () => {
    if (menu.classList.contains('hidden')) return;
    const hadFocus = menu.contains(document.activeElement);
    menu.classList.add('hidden');
    if (hadFocus) giveBack?.();
    giveBack = null;
  };
  // The arrow keys go from entry to entry, round at the ends; Tab stays in the menu.
  menu.addEventListener('keydown', (event) => {
    const list = items();
    const at = list.indexOf(document.activeElement as HTMLButtonElement);
    let next = -1;
    if (event.key === 'ArrowDown' || (event.key === 'Tab' && !event.shiftKey)) next = (at + 1) % list.length;
    else if (event.key === 'ArrowUp' || (event.key === 'Tab' && event.shiftKey)) next = (at - 1 + list.length) % list.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = list.length - 1;
    if (next < 0 || list.length === 0) return;
    event.preventDefault();
    list[next]!.focus();
  });
  copyMonthly.addEventListener('click', () => handlers.copyToMonthly());
  copyText.addEventListener('click', () => handlers.copyText());
  part(root, 'ctx-select-all').addEventListener('click', () => handlers.selectAll());
  document.addEventListener('click', hide);
  window.addEventListener('blur', hide);

  return {
    show(x, y, entries) {
      copyMonthly.classList.toggle('hidden', !entries.copyToMonthly);
      copyMonthly.disabled = !entries.hasText;
      copyText.disabled = !entries.hasText;
      // Shown first, so that it has a size to measure.
      menu.classList.remove('hidden');
      const { width, height } = menu.getBoundingClientRect();
      const left = Math.max(MENU_MIN_OFFSET, Math.min(x, window.innerWidth - width - MENU_EDGE_GAP));
      const top = Math.max(MENU_MIN_OFFSET, Math.min(y, window.innerHeight - height - MENU_EDGE_GAP));
      menu.style.left = `${left}px`;
      menu.style.top = `${top}px`;
      if (!menu.contains(document.activeElement)) giveBack = focusReturn();
      items()[0]?.focus();
    },
    hide,
    isOpen: () => !menu.classList.contains('hidden'),
  };
}
