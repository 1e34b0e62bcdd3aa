// Two texts side by side, as rows of lines: the earlier or other text on the
// left, the one it is compared with on the right, removed and added lines
// marked and gaps where the other side has lines of its own. The history panel
// and the conflict bar's comparison both show them. Built as DOM nodes with
// textContent, so no text of a report is ever parsed as markup.
import { diffLines } from 'diff';

export type RowKind = 'same' | 'removed' | 'added' | 'gap';

export interface DiffRow {
  kind: RowKind;
  text: string;
}

export interface DiffColumns {
  left: DiffRow[];
  right: DiffRow[];
}

function linesOf(value: string): string[] {
  const lines = value.split('\n');
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

function gaps(n: number): DiffRow[] {
  return Array.from({ length: n }, () => ({ kind: 'gap' as const, text: '' }));
}

/** Rows for both columns, the same number on each side, a change's old and new lines facing each other. */
export function diffColumns(before: string, after: string): DiffColumns {
  const left: DiffRow[] = [];
  const right: DiffRow[] = [];
  // As the backend counts the lines added and removed: a last line with or without its line
  // feed is one line, and CRLF reads as LF (a text field hands its text back with LF only).
  const parts = diffLines(before, after, { ignoreNewlineAtEof: true, stripTrailingCr: true });
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i]!;
    const lines = linesOf(part.value);
    if (part.removed) {
      const next = parts[i + 1];
      const added = next?.added ? linesOf(next.value) : [];
      if (next?.added) i++;
      const rows = Math.max(lines.length, added.length);
      left.push(...lines.map((text) => ({ kind: 'removed' as const, text })), ...gaps(rows - lines.length));
      right.push(...added.map((text) => ({ kind: 'added' as const, text })), ...gaps(rows - added.length));
    } else if (part.added) {
      left.push(...gaps(lines.length));
      right.push(...lines.map((text) => ({ kind: 'added' as const, text })));
    } else {
      for (const text of lines) {
        left.push({ kind: 'same', text });
        right.push({ kind: 'same', text });
      }
    }
  }
  return { left, right };
}

/** One column's rows as elements: `div.diff-line` with `diff-removed`, `diff-added` or `diff-gap`. */
export function renderRows(rows: DiffRow[]): HTMLElement[] {
  return rows.map((row) => {
    const line = document.createElement('div');
    line.className = row.kind === 'same' ? 'diff-line' : `diff-line diff-${row.kind}`;
    // An empty line keeps its height.
    line.textContent = row.text === '' ? '\u200b' : row.text;
    return line;
  });
}
