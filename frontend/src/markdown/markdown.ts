// The preview's Markdown renderer: a small line-based converter of our own.
// It knows a fixed set of block and inline forms and escapes everything else,
// so nothing typed into a report reaches the pane as markup.
//
// Every matcher here is hand-written and moves only forward: the preview is
// redrawn synchronously over the whole report, and a regular expression with
// nested repetition would go quadratic on long runs of `*`, `[`, `|` or `#`.
import { putBlocks } from './blocks';
import { isBlank } from './characters';
import { Output } from './output_buffer';

const EMPTY_PREVIEW = '<p class="md-empty">（内容がありません）</p>';

/** Renders a whole report as the preview's HTML: blocks joined by line feeds. */
export function renderMarkdown(text: string): string {
  if (isBlank(text)) return EMPTY_PREVIEW;
  const lines = (text.indexOf('\r\n') >= 0 ? text.replace(/\r\n/g, '\n') : text).split('\n');
  const o = new Output(text);
  putBlocks(o, lines);
  return o.finish();
}
