// Find in the open report: the matches of the find bar's text and the stepping from match to
// match. Matching folds both sides as the full-text search does, so ＡＢＣ finds abc and ﾃｽﾄ
// finds テスト.
import { findAll } from '../search/search_fold';
import { pageState } from './page_state';
import { views } from './views';

function showMatches(): void {
  views.findBar.renderCount(pageState.search);
  views.findBar.placeHighlight(pageState.search);
}

/** Finds the field's text in the editor again; the editor may have changed since. */
function refreshMatches(): void {
  pageState.search.findMatches = findAll(views.editor.text(), views.findBar.query());
}

function selectMatch(index: number, focusEditor: boolean): void {
  const s = pageState.search;
  const match = s.findMatches[index];
  if (!match) return;
  s.findIndex = index;
  views.editor.select(match[0], match[1], focusEditor);
  showMatches();
}

/** The first match that starts at or after `offset`, wrapping to the first. */
function firstFrom(offset: number): number {
  const i = pageState.search.findMatches.findIndex(([start]) => start >= offset);
  return i === -1 ? 0 : i;
}

export function onFindInput(): void {
  refreshMatches();
  const s = pageState.search;
  if (s.findMatches.length === 0) {
    s.findIndex = -1;
    showMatches();
    return;
  }
  // Typing more narrows the match where the caret stands rather than jumping on.
  selectMatch(firstFrom(views.editor.element.selectionStart), false);
}

/** Goes to the next match (or the previous one), wrapping at the ends. */
export function findStep(forward: boolean): void {
  const s = pageState.search;
  const editor = views.editor.element;
  refreshMatches();
  const n = s.findMatches.length;
  if (n === 0) {
    s.findIndex = -1;
    views.findBar.renderCount(s);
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
  selectMatch(index, !views.findBar.isOpen());
}

export function openFindBar(): void {
  const editor = views.editor.element;
  // A short selection on one line is what the user wants to find.
  let prefill: string | null = null;
  if (document.activeElement === editor) {
    const selected = views.editor.selectedText();
    if (selected !== '' && !selected.includes('\n') && selected.length <= 100) prefill = selected;
  }
  views.findBar.open(prefill);
  onFindInput();
}

/** Closes the bar; the editor keeps the selection on the match. */
export function closeFindBar(): void {
  views.findBar.hide();
  views.editor.focus();
  views.findBar.placeHighlight(pageState.search);
}
