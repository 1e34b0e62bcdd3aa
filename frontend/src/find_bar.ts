// Find in the open report: the bar over the editor, its count and the
// stepping from match to match. Matching folds both sides as the full-text
// search does, so ＡＢＣ finds abc and ﾃｽﾄ finds テスト.
import { editorElement } from './doc_header';
import { selectInEditor, textBoxOf } from './editor_reveal';
import { isInputMethodKey } from './input_method';
import { findAll } from './search_fold';
import { pageState } from './state';

function findInput(): HTMLInputElement | null {
  const el = document.getElementById('find-input');
  return el instanceof HTMLInputElement ? el : null;
}

function findBar(): HTMLElement | null {
  return document.getElementById('find-bar');
}

export function isFindBarOpen(): boolean {
  const bar = findBar();
  return !!bar && !bar.classList.contains('hidden');
}

function renderCount(): void {
  const count = document.getElementById('find-count');
  const s = pageState.search;
  if (!count) return;
  count.textContent = `${s.findMatches.length === 0 ? 0 : s.findIndex + 1}/${s.findMatches.length}`;
  count.classList.toggle('none', s.findMatches.length === 0 && (findInput()?.value ?? '') !== '');
}

/** Finds the field's text in the editor again; the editor may have changed since. */
function refreshMatches(): void {
  const editor = editorElement();
  pageState.search.findMatches = editor ? findAll(editor.value, findInput()?.value ?? '') : [];
}

// The textarea paints no selection while the focus is in the find field, so
// a box drawn over the editor shows which match is the current one.
function highlightBox(create: boolean): HTMLElement | null {
  const editor = editorElement();
  const host = editor?.parentElement;
  if (!host) return null;
  let box = host.querySelector<HTMLElement>(':scope > .find-highlight');
  if (!box && create) {
    box = document.createElement('div');
    box.className = 'find-highlight hidden';
    box.setAttribute('aria-hidden', 'true');
    host.append(box);
  }
  return box;
}

function placeHighlight(): void {
  const s = pageState.search;
  const editor = editorElement();
  const match = s.findMatches[s.findIndex];
  const box = highlightBox(isFindBarOpen() && !!match);
  if (!box) return;
  if (!editor || !match || !isFindBarOpen() || document.activeElement === editor) {
    box.classList.add('hidden');
    return;
  }
  const at = textBoxOf(editor, match[0], match[1]);
  const top = editor.offsetTop + editor.clientTop + at.top - editor.scrollTop;
  const left = editor.offsetLeft + editor.clientLeft + at.left - editor.scrollLeft;
  const visible = top + at.height > editor.offsetTop && top < editor.offsetTop + editor.clientHeight;
  box.style.top = `${top}px`;
  box.style.left = `${left}px`;
  box.style.width = `${Math.max(at.width, 2)}px`;
  box.style.height = `${at.height}px`;
  box.classList.toggle('hidden', !visible);
}

function selectMatch(index: number, focusEditor: boolean): void {
  const s = pageState.search;
  const editor = editorElement();
  const match = s.findMatches[index];
  if (!editor || !match) return;
  s.findIndex = index;
  selectInEditor(editor, match[0], match[1], focusEditor);
  renderCount();
  placeHighlight();
}

/** The first match that starts at or after `offset`, wrapping to the first. */
function firstFrom(offset: number): number {
  const i = pageState.search.findMatches.findIndex(([start]) => start >= offset);
  return i === -1 ? 0 : i;
}

export function onFindInput(): void {
  refreshMatches();
  const s = pageState.search;
  const editor = editorElement();
  if (s.findMatches.length === 0 || !editor) {
    s.findIndex = -1;
    renderCount();
    placeHighlight();
    return;
  }
  // Typing more narrows the match where the caret stands rather than jumping on.
  selectMatch(firstFrom(editor.selectionStart), false);
}

/** Goes to the next match (or the previous one), wrapping at the ends. */
export function findStep(forward: boolean): void {
  const s = pageState.search;
  const editor = editorElement();
  refreshMatches();
  const n = s.findMatches.length;
  if (n === 0 || !editor) {
    s.findIndex = -1;
    renderCount();
    return;
  }
  let index: number;
  const current = s.findMatches[s.findIndex];
  if (current && editor.selectionStart === current[0] && editor.selectionEnd === current[1]) {
    index = (s.findIndex + (forward ? 1 : n - 1)) % n;
  } else if (forward) {
    index = firstFrom(editor.selectionEnd);
    // A selection that is itself a match counts as the current one.
    const m = s.findMatches[index];
    if (m && m[0] === editor.selectionStart && m[1] === editor.selectionEnd) index = (index + 1) % n;
  } else {
    index = n - 1;
    while (index >= 0 && s.findMatches[index]![0] >= editor.selectionStart) index--;
    if (index < 0) index = n - 1;
  }
  selectMatch(index, !isFindBarOpen());
}

export function openFindBar(): void {
  const bar = findBar();
  const input = findInput();
  const editor = editorElement();
  if (!bar || !input) return;
  // A short selection on one line is what the user wants to find.
  if (editor && document.activeElement === editor) {
    const selected = editor.value.slice(editor.selectionStart, editor.selectionEnd);
    if (selected !== '' && !selected.includes('\n') && selected.length <= 100) input.value = selected;
  }
  bar.classList.remove('hidden');
  input.focus();
  input.select();
  onFindInput();
}

/** Closes the bar; the editor keeps the selection on the match. */
export function closeFindBar(): void {
  findBar()?.classList.add('hidden');
  editorElement()?.focus();
  placeHighlight();
}

export function onFindKeydown(event: KeyboardEvent): void {
  if (isInputMethodKey(event)) return;
  if (event.key === 'Enter') {
    event.preventDefault();
    findStep(!event.shiftKey);
  } else if (event.key === 'Escape') {
    event.preventDefault();
    closeFindBar();
  }
}

export function bindFindBar(): void {
  const input = findInput();
  input?.addEventListener('input', (event) => {
    if (event instanceof InputEvent && event.isComposing) return;
    onFindInput();
  });
  input?.addEventListener('compositionend', onFindInput);
  input?.addEventListener('keydown', onFindKeydown);
  document.getElementById('find-next')?.addEventListener('click', () => findStep(true));
  document.getElementById('find-prev')?.addEventListener('click', () => findStep(false));
  document.getElementById('find-close')?.addEventListener('click', closeFindBar);
  // The box follows the text; once the editor has the focus its own selection shows.
  const editor = editorElement();
  editor?.addEventListener('scroll', placeHighlight);
  editor?.addEventListener('focus', placeHighlight);
  editor?.addEventListener('input', placeHighlight);
}
