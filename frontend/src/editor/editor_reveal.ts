// Selecting a stretch of the editor's text and scrolling it into view. A
// textarea tells no positions, so a hidden copy with the same box and font
// lays the text out up to the stretch and says how far down it starts.

const COPIED_STYLES = [
  'paddingTop',
  'paddingRight',
  'paddingBottom',
  'paddingLeft',
  'fontFamily',
  'fontSize',
  'fontWeight',
  'lineHeight',
  'letterSpacing',
  'tabSize',
  'whiteSpace',
  'wordWrap',
  'overflowWrap',
  'wordBreak',
] as const;

export interface TextBox {
  top: number;
  left: number;
  width: number;
  height: number;
}

/**
 * Where [start, end) of the editor's text is laid out, in pixels from the
 * top left of the editor's padding box as if it were not scrolled.
 */
export function textBoxOf(editor: HTMLTextAreaElement, start: number, end: number): TextBox {
  const style = window.getComputedStyle(editor);
  const copy = document.createElement('div');
  for (const name of COPIED_STYLES) copy.style[name] = style[name];
  copy.style.position = 'absolute';
  copy.style.visibility = 'hidden';
  copy.style.top = '0';
  copy.style.left = '-10000px';
  copy.style.whiteSpace = 'pre-wrap';
  copy.style.boxSizing = 'content-box';
  // The text's own width: the client area less the padding, without the scroll bar.
  const padding = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0);
  copy.style.width = `${Math.max(0, editor.clientWidth - padding)}px`;
  copy.textContent = editor.value.slice(0, start);
  const marker = document.createElement('span');
  marker.textContent = start === end ? '\u200b' : editor.value.slice(start, end);
  copy.append(marker);
  document.body.append(copy);
  const box = { top: marker.offsetTop, left: marker.offsetLeft, width: marker.offsetWidth, height: marker.offsetHeight };
  copy.remove();
  return box;
}

/** Selects [start, end) of the editor's text and scrolls it to a third of the way down. */
export function selectInEditor(editor: HTMLTextAreaElement, start: number, end: number, focus = true): void {
  if (focus) editor.focus();
  editor.setSelectionRange(start, end);
  const top = textBoxOf(editor, start, start).top;
  const target = top - editor.clientHeight / 3;
  editor.scrollTop = Math.max(0, target);
}

/** The UTF-16 offset where 1-based `line` of `text` starts (the end of the text for a line past it). */
export function lineStartOffset(text: string, line: number): number {
  let offset = 0;
  for (let n = 1; n < line; n++) {
    const lineBreak = text.indexOf('\n', offset);
    if (lineBreak === -1) return text.length;
    offset = lineBreak + 1;
  }
  return offset;
}
