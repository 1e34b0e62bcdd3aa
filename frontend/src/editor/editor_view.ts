// The editor and the Markdown preview that takes its place: the text being written, its
// selection, and the Tab key, which indents instead of leaving the editor.
import type { PageState } from '../app/page_state';
import { renderMarkdown } from '../markdown/markdown';
import { part } from '../ui/find_element';
import { selectInEditor } from './editor_reveal';
import { isInputMethodKey } from './input_method';

const INDENT = '    ';

export interface EditorHandlers {
  /** The text changed by typing (an input event). */
  input(): void;
  /** The spaces of a Tab went in without an input event. */
  indented(): void;
  selectionChanged(): void;
  contextMenu(x: number, y: number): void;
}

export interface EditorView {
  readonly element: HTMLTextAreaElement;
  text(): string;
  /** Replaces the text; raises no input event, so nothing is armed. */
  setText(text: string): void;
  /** The selected text; also read while the preview hides the editor. */
  selectedText(): string;
  /** The selection's [start, end), the caret where they meet. */
  selection(): [number, number];
  focus(): void;
  /** Selects [start, end) and scrolls it into view. */
  select(start: number, end: number, focus?: boolean): void;
  selectAll(): void;
  /** Editor or preview, and whether the text may be changed. */
  render(state: PageState): void;
}

function endTyping(editor: HTMLTextAreaElement): void {
  editor.setSelectionRange(editor.selectionStart, editor.selectionEnd, editor.selectionDirection);
}

export function createEditorView(root: ParentNode, handlers: EditorHandlers): EditorView {
  const editor = part(root, 'report-editor', HTMLTextAreaElement);
  const preview = part(root, 'markdown-preview');

  editor.addEventListener('input', () => handlers.input());
  for (const type of ['select', 'keyup', 'mouseup']) editor.addEventListener(type, () => handlers.selectionChanged());
  editor.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    handlers.contextMenu(event.clientX, event.clientY);
  });
  // Tab, with any modifiers, puts four spaces in place of the selection instead of leaving the editor.
  editor.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || isInputMethodKey(event)) return;
    event.preventDefault();
    // The engine's own editing command keeps the insertion on its undo stack,
    // and raises the input event that counts and saves. The key came from the
    // editor, so the command edits the editor.
    if (typeof document.execCommand === 'function') {
      // The engine would add the spaces to the typing around them; setting the selection where
      // it is ends that typing, so one undo takes back the Tab alone.
      endTyping(editor);
      if (document.execCommand('insertText', false, INDENT)) {
        endTyping(editor);
        return;
      }
    }
    // Without the command (a DOM that lacks it) the spaces still go in, outside the undo history.
    const start = editor.selectionStart;
    editor.setRangeText(INDENT, start, editor.selectionEnd);
    editor.selectionStart = editor.selectionEnd = start + INDENT.length;
    handlers.indented();
  });

  return {
    element: editor,
    text: () => editor.value,
    setText(text) {
      editor.value = text;
    },
    selectedText() {
      const { selectionStart, selectionEnd, value } = editor;
      return selectionStart === selectionEnd ? '' : value.slice(selectionStart, selectionEnd);
    },
    selection: () => [editor.selectionStart, editor.selectionEnd],
    focus() {
      editor.focus();
    },
    select(start, end, focus = true) {
      selectInEditor(editor, start, end, focus);
    },
    selectAll() {
      editor.focus();
      editor.select();
    },
    render(state) {
      editor.readOnly = state.currentDoc?.readOnly === true;
      editor.classList.toggle('unwritten', state.unwritten !== null && state.unwritten === state.currentDoc);
      editor.classList.toggle('hidden', state.isPreview);
      preview.classList.toggle('hidden', !state.isPreview);
      // renderMarkdown escapes every text it takes from the report.
      if (state.isPreview) preview.innerHTML = renderMarkdown(editor.value);
    },
  };
}
