// The find bar over the editor: its field, its count, and the box that marks the current
// match while the focus is in the field.
import type { SearchState } from '../app/page_state';
import { part } from '../ui/find_element';
import { textBoxOf } from './editor_reveal';
import { isInputMethodKey } from './input_method';

export interface FindBarHandlers {
  /** The field's text changed (outside a composition). */
  input(): void;
  step(forward: boolean): void;
  close(): void;
}

export interface FindBarView {
  isOpen(): boolean;
  query(): string;
  /** Shows the bar with the focus in its field, holding `prefill` when given. */
  open(prefill: string | null): void;
  hide(): void;
  renderCount(search: SearchState): void;
  placeHighlight(search: SearchState): void;
}

export function createFindBarView(root: ParentNode, editor: HTMLTextAreaElement, handlers: FindBarHandlers): FindBarView {
  const bar = part(root, 'find-bar');
  const input = part(root, 'find-input', HTMLInputElement);
  const count = part(root, 'find-count');
  const isOpen = () => !bar.classList.contains('hidden');

  // The textarea paints no selection while the focus is in the find field, so
  // a box drawn over the editor shows which match is the current one.
  let box: HTMLElement | null = null;
  function highlightBox(create: boolean): HTMLElement | null {
    const host = editor.parentElement;
    if (!host) return null;
    if (!box && create) {
      box = document.createElement('div');
      box.className = 'find-highlight hidden';
      box.setAttribute('aria-hidden', 'true');
      host.append(box);
    }
    return box;
  }

  let lastSearch: SearchState | null = null;
  function placeHighlight(search: SearchState): void {
    lastSearch = search;
    const match = search.findMatches[search.findIndex];
    const shown = highlightBox(isOpen() && !!match);
    if (!shown) return;
    if (!match || !isOpen() || document.activeElement === editor) {
      shown.classList.add('hidden');
      return;
    }
    const at = textBoxOf(editor, match[0], match[1]);
    const top = editor.offsetTop + editor.clientTop + at.top - editor.scrollTop;
    const left = editor.offsetLeft + editor.clientLeft + at.left - editor.scrollLeft;
    const visible = top + at.height > editor.offsetTop && top < editor.offsetTop + editor.clientHeight;
    shown.style.top = `${top}px`;
    shown.style.left = `${left}px`;
    shown.style.width = `${Math.max(at.width, 2)}px`;
    shown.style.height = `${at.height}px`;
    shown.classList.toggle('hidden', !visible);
  }

  input.addEventListener('input', (event) => {
    if (event instanceof InputEvent && event.isComposing) return;
    handlers.input();
  });
  input.addEventListener('compositionend', () => handlers.input());
  input.addEventListener('keydown', (event) => {
    if (isInputMethodKey(event)) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      handlers.step(!event.shiftKey);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      handlers.close();
    }
  });
  part(root, 'find-next').addEventListener('click', () => handlers.step(true));
  part(root, 'find-prev').addEventListener('click', () => handlers.step(false));
  part(root, 'find-close').addEventListener('click', () => handlers.close());
  // The box follows the text; once the editor has the focus its own selection shows.
  const follow = () => {
    if (lastSearch) placeHighlight(lastSearch);
  };
  editor.addEventListener('scroll', follow);
  editor.addEventListener('focus', follow);
  editor.addEventListener('input', follow);

  return {
    isOpen,
    query: () => input.value,
    open(prefill) {
      if (prefill !== null) input.value = prefill;
      bar.classList.remove('hidden');
      input.focus();
      input.select();
    },
    hide() {
      bar.classList.add('hidden');
    },
    renderCount(search) {
      const n = search.findMatches.length;
      count.textContent = `${n === 0 ? 0 : search.findIndex + 1}/${n}`;
      count.classList.toggle('none', n === 0 && input.value !== '');
    },
    placeHighlight,
  };
}
