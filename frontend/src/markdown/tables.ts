// Tables: the separator row that makes one, the cells of a row, and the table written out.
import { isWhitespace } from '../text/white_space';
import {
  isBlank,
  restIsWhitespace,
  skipWhitespace,
  trim,
} from './characters';
import { inlineTo } from './inline';
import { codes } from './output_buffer';
import type { Output, Tag } from './output_buffer';

// The character codes the matchers compare with, kept in this file: an imported constant is
// read through its module binding in every turn of a hot loop.
const COLON = 0x3a;
const DASH = 0x2d;
const PIPE = 0x7c;

const TABLE_OPEN = codes('<table><thead><tr>');
const HEAD_CLOSE = codes('</tr></thead>');
const BODY_OPEN = codes('<tbody><tr>');
const ROW_OPEN = codes('<tr>');
const ROW_CLOSE = codes('</tr>');
const BODY_CLOSE = codes('</tbody></table>');
const TABLE_CLOSE = codes('</table>');
const TH_OPEN = codes('<th>');
const TH_CLOSE = codes('</th>');
const TH_EMPTY = codes('<th></th>');
const TD_OPEN = codes('<td>');
const TD_CLOSE = codes('</td>');
const TD_EMPTY = codes('<td></td>');


function skipSeparatorCell(line: string, from: number): number {
  let i = from;
  if (line.charCodeAt(i) === COLON) i++;
  const dashes = i;
  while (line.charCodeAt(i) === DASH) i++;
  if (i - dashes < 3) return -1;
  if (line.charCodeAt(i) === COLON) i++;
  return skipWhitespace(line, i);
}

/** A row of at least two cells of three or more dashes, colons allowed. */
export function isTableSeparator(line: string): boolean {
  const n = line.length;
  let i = skipWhitespace(line, 0);
  if (line.charCodeAt(i) === PIPE) i = skipWhitespace(line, i + 1);
  i = skipSeparatorCell(line, i);
  if (i < 0) return false;
  let cells = 1;
  while (i < n) {
    if (line.charCodeAt(i) !== PIPE) return false;
    const after = skipSeparatorCell(line, skipWhitespace(line, i + 1));
    if (after < 0) {
      // Only the closing pipe may stand without a cell after it.
      return cells >= 2 && restIsWhitespace(line, i + 1);
    }
    cells++;
    i = after;
  }
  return cells >= 2;
}

/** The trimmed cell texts of a table row; an outer pipe on each side is dropped. */
export function splitTableRow(line: string): string[] {
  let row = trim(line);
  if (row.charCodeAt(0) === PIPE) row = row.slice(1);
  if (row.charCodeAt(row.length - 1) === PIPE) row = row.slice(0, -1);
  const cells = row.split('|');
  for (let k = 0; k < cells.length; k++) cells[k] = trim(cells[k]!);
  return cells;
}

/**
 * Writes the cells of one row, as splitTableRow cuts them, each in `open` and
 * `close`; with `columns` >= 0 exactly that many, dropping extra cells and
 * adding empty ones. Returns the number of cells written. Works on offsets,
 * since a row may hold thousands of cells.
 */
function putRow(o: Output, line: string, open: Tag, close: Tag, empty: Tag, columns: number): number {
  let start = 0;
  let end = line.length;
  while (start < end && isWhitespace(line.charCodeAt(start))) start++;
  while (end > start && isWhitespace(line.charCodeAt(end - 1))) end--;
  if (start < end && line.charCodeAt(start) === PIPE) start++;
  if (end > start && line.charCodeAt(end - 1) === PIPE) end--;
  let count = 0;
  for (let from = start; columns < 0 || count < columns; count++) {
    let a = from;
    let b = from;
    if (from <= end) {
      let to = from;
      while (to < end && line.charCodeAt(to) !== PIPE) to++;
      b = to;
      while (a < b && isWhitespace(line.charCodeAt(a))) a++;
      while (b > a && isWhitespace(line.charCodeAt(b - 1))) b--;
      from = to + 1;
    }
    if (a === b) {
      o.tag(empty); // also every missing cell of a short row
    } else {
      o.tag(open);
      inlineTo(o, line, a, b);
      o.tag(close);
    }
    if (columns < 0 && from > end) return count + 1;
  }
  return count;
}

export function putTable(o: Output, lines: string[], at: number): number {
  o.tag(TABLE_OPEN);
  const columns = putRow(o, lines[at]!, TH_OPEN, TH_CLOSE, TH_EMPTY, -1);
  o.tag(HEAD_CLOSE);
  let i = at + 2;
  for (; i < lines.length; i++) {
    const line = lines[i]!;
    if (line.indexOf('|') < 0 || isBlank(line)) break;
    o.tag(i === at + 2 ? BODY_OPEN : ROW_OPEN);
    putRow(o, line, TD_OPEN, TD_CLOSE, TD_EMPTY, columns);
    o.tag(ROW_CLOSE);
  }
  o.tag(i > at + 2 ? BODY_CLOSE : TABLE_CLOSE);
  return i;
}
