// The preview's Markdown renderer: a small line-based converter of our own.
// It knows a fixed set of block and inline forms and escapes everything else,
// so nothing typed into a report reaches the pane as markup.
//
// Every matcher here is hand-written and moves only forward: the preview is
// redrawn synchronously over the whole report, and a regular expression with
// nested repetition would go quadratic on long runs of `*`, `[`, `|` or `#`.

import { isWhitespace } from '../text/white_space';

const EMPTY_PREVIEW = '<p class="md-empty">（内容がありません）</p>';

const LF = 0x0a;
const CR = 0x0d;
const SPACE = 0x20;
const QUOTE = 0x22;
const HASH = 0x23;
const AMP = 0x26;
const APOS = 0x27;
const LPAREN = 0x28;
const RPAREN = 0x29;
const STAR = 0x2a;
const PLUS = 0x2b;
const DASH = 0x2d;
const DOT = 0x2e;
const ZERO = 0x30;
const NINE = 0x39;
const COLON = 0x3a;
const LT = 0x3c;
const GT = 0x3e;
const LBRACKET = 0x5b;
const RBRACKET = 0x5d;
const UNDERSCORE = 0x5f;
const BACKQUOTE = 0x60;
const PIPE = 0x7c;
const TILDE = 0x7e;
const NUL = 0x00;

/** Characters that end a line for the inline and heading forms. */
function isLineBreak(c: number): boolean {
  return c === LF || c === CR || c === 0x2028 || c === 0x2029;
}

function isDigit(c: number): boolean {
  return c >= ZERO && c <= NINE;
}

function isWordChar(c: number): boolean {
  return (
    (c >= ZERO && c <= NINE) ||
    (c >= 0x41 && c <= 0x5a) ||
    (c >= 0x61 && c <= 0x7a) ||
    c === UNDERSCORE
  );
}

function skipWhitespace(s: string, from: number): number {
  let i = from;
  while (i < s.length && isWhitespace(s.charCodeAt(i))) i++;
  return i;
}

function trim(s: string): string {
  let start = 0;
  let end = s.length;
  while (start < end && isWhitespace(s.charCodeAt(start))) start++;
  while (end > start && isWhitespace(s.charCodeAt(end - 1))) end--;
  return start === 0 && end === s.length ? s : s.slice(start, end);
}

function isBlank(s: string): boolean {
  return skipWhitespace(s, 0) === s.length;
}

/** Only whitespace from `from` to the end of the line. */
function restIsWhitespace(s: string, from: number): boolean {
  return skipWhitespace(s, from) === s.length;
}

// ---------------------------------------------------------------- escaping

// The entity of each of the five markup characters by code unit; empty for the rest.
const ENTITY_OF: string[] = new Array<string>(128).fill('');
ENTITY_OF[AMP] = '&amp;';
ENTITY_OF[LT] = '&lt;';
ENTITY_OF[GT] = '&gt;';
ENTITY_OF[QUOTE] = '&quot;';
ENTITY_OF[APOS] = '&#39;';

/** Replaces the five markup characters; the only escaper of the page. */
export function escapeHtml(text: string): string {
  let out = '';
  let last = 0;
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    const rep = c < 128 ? ENTITY_OF[c] : '';
    if (rep === '') continue;
    // Joining many tiny pieces builds a deep rope that the engine later has
    // to walk and collect; past a few, let the built-in replace build flat.
    if (++count > 16) return escapeMany(text);
    out += text.slice(last, i) + rep;
    last = i + 1;
  }
  return last === 0 ? text : out + text.slice(last);
}

function escapeMany(text: string): string {
  let s = text;
  if (s.indexOf('&') >= 0) s = s.replace(/&/g, '&amp;');
  if (s.indexOf('<') >= 0) s = s.replace(/</g, '&lt;');
  if (s.indexOf('>') >= 0) s = s.replace(/>/g, '&gt;');
  if (s.indexOf('"') >= 0) s = s.replace(/"/g, '&quot;');
  if (s.indexOf("'") >= 0) s = s.replace(/'/g, '&#39;');
  return s;
}

// ---------------------------------------------------------------- output

// The preview is written into one reusable buffer of UTF-16 code units and
// turned into text at the end (and before each long run of plain text, which
// goes over as a slice of the report). Building it by string concatenation
// instead leaves a rope of tiny pieces for the engine to walk and collect,
// which on a large or escape-heavy report costs more than the rendering.
const CHUNK = 1024;
const SMALL_BUFFER = 1 << 16;
const LARGEST_KEPT = 1 << 23;
let buf = new Uint16Array(SMALL_BUFFER);
let pos = 0;
// What was already turned into a string: decoded buffer contents and long
// runs of plain text, which go over as slices of the report uncopied.
let done = '';
let wellFormed = false;
// Plain text at least this long is passed on as a slice instead of copied.
const LONG_RUN = 256;

function reserve(extra: number): void {
  const need = pos + extra;
  if (need <= buf.length) return;
  let size = buf.length * 2;
  while (size < need) size *= 2;
  const grown = new Uint16Array(size);
  grown.set(buf.subarray(0, pos));
  buf = grown;
}

function put(s: string): void {
  reserve(s.length);
  const b = buf;
  let p = pos;
  for (let i = 0; i < s.length; i++) b[p++] = s.charCodeAt(i);
  pos = p;
}

function putRange(s: string, from: number, to: number): void {
  reserve(to - from);
  const b = buf;
  let p = pos;
  for (let i = from; i < to; i++) b[p++] = s.charCodeAt(i);
  pos = p;
}

type Tag = readonly number[];

/** Markup of our own, held as code units: copying those beats charCodeAt. */
function codes(markup: string): Tag {
  return Array.from(markup, (ch) => ch.charCodeAt(0));
}

function tag(t: Tag): void {
  reserve(t.length);
  const b = buf;
  let p = pos;
  for (let i = 0; i < t.length; i++) b[p++] = t[i]!;
  pos = p;
}

const CODE_OPEN = codes('<code>');
const CODE_CLOSE = codes('</code>');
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
const TASK_OPEN = codes('<li class="md-task"><input type="checkbox" disabled/><span>');
const TASK_DONE_OPEN = codes('<li class="md-task"><input type="checkbox" checked disabled/><span>');
const TASK_CLOSE = codes('</span></li>');
const LI_OPEN = codes('<li>');
const LI_CLOSE = codes('</li>');
const NEWLINE = codes('\n');
const PRE_OPEN = codes('<pre><code>');
const PRE_LANG_OPEN = codes('<pre><code class="lang-');
const ATTR_END = codes('">');
const PRE_CLOSE = codes('</code></pre>');
const H_OPEN = [1, 2, 3, 4, 5, 6].map((level) => codes('<h' + level + '>'));
const H_CLOSE = [1, 2, 3, 4, 5, 6].map((level) => codes('</h' + level + '>'));
const HR = codes('<hr/>');
const BR = codes('<br/>');
const QUOTE_OPEN = codes('<blockquote>');
const QUOTE_CLOSE = codes('</blockquote>');
const UL_OPEN = codes('<ul>');
const UL_CLOSE = codes('</ul>');
const OL_OPEN = codes('<ol>');
const OL_CLOSE = codes('</ol>');
const P_OPEN = codes('<p>');
const P_CLOSE = codes('</p>');

// The five entities as code units, so the buffer writers copy them without strings.
const ENTITY_CODES: Tag[] = ENTITY_OF.map(codes);

/**
 * Writes the escaped form of markup character `c` into `b` at `p` and returns
 * the position after it, or -1 when `c` is no markup character.
 * Hot loops keep the buffer and position in locals and pass them in.
 */
function entity(b: Uint16Array, p: number, c: number): number {
  const e = ENTITY_CODES[c];
  if (e === undefined || e.length === 0) return -1;
  b.set(e, p);
  return p + e.length;
}

function putEscaped(s: string, from: number, to: number): void {
  reserve((to - from) * 6);
  const b = buf;
  let p = pos;
  for (let i = from; i < to; i++) {
    const c = s.charCodeAt(i);
    if (c < 128) {
      const q = entity(b, p, c);
      if (q >= 0) {
        p = q;
        continue;
      }
    }
    b[p++] = c;
  }
  pos = p;
}

// The built-in decoder is many times faster than building the string from
// char codes, but it replaces a lone surrogate; it is used only when the
// input has none (the output is the input's text plus ASCII markup).
const decoder = typeof TextDecoder === 'function' ? new TextDecoder('utf-16le', { ignoreBOM: true }) : null;

function isWellFormed(text: string): boolean {
  return (text as { isWellFormed?: () => boolean }).isWellFormed?.() === true;
}

// Decoding goes in slices of this many code units: one huge string would be
// allocated apart from the engine's ordinary heap, which costs more per byte.
const DECODE_SLICE = 1 << 15;

function decoded(): string {
  if (wellFormed && decoder !== null && pos > 256) {
    let out = '';
    for (let a = 0; a < pos; ) {
      let z = Math.min(pos, a + DECODE_SLICE);
      const last = buf[z - 1]!;
      if (z < pos && last >= 0xd800 && last <= 0xdbff) z--; // keep a surrogate pair together
      out += decoder.decode(buf.subarray(a, z));
      a = z;
    }
    return out;
  }
  let out = '';
  for (let a = 0; a < pos; a += CHUNK) {
    const units = buf.subarray(a, Math.min(pos, a + CHUNK)) as unknown as number[];
    out += String.fromCharCode.apply(null, units);
  }
  return out;
}

/** Passes s[from, to), finished output, on without copying it. */
function putSlice(s: string, from: number, to: number): void {
  if (pos > 0) {
    done += decoded();
    pos = 0;
  }
  done += from === 0 && to === s.length ? s : s.slice(from, to);
}

/** Writes s[from, to), finished output; a long stretch goes over uncopied. */
function putPart(s: string, from: number, to: number): void {
  if (to - from >= LONG_RUN) putSlice(s, from, to);
  else putRange(s, from, to);
}

/** Starts one rendering; `text` is all the output is made from. */
function begin(text: string): void {
  wellFormed = isWellFormed(text);
}

/** Ends the rendering and gives its text. */
function finish(): string {
  const out = pos > 0 ? done + decoded() : done;
  pos = 0;
  done = '';
  // Keep a grown buffer for the next drawing, unless it is a huge one.
  if (buf.length > LARGEST_KEPT) buf = new Uint16Array(SMALL_BUFFER);
  return out;
}

// ---------------------------------------------------------------- inline

// Characters the first inline pass has to look at.
const INLINE_SPECIAL = new Uint8Array(128);
for (const ch of '&<>"\'`[*~\0') INLINE_SPECIAL[ch.charCodeAt(0)] = 1;

/**
 * Renders one line or piece of a line: code spans, links, strong, strike-
 * through and emphasis, with all other text escaped.
 */
export function renderInline(piece: string): string {
  begin(piece);
  try {
    inlineTo(piece, 0, piece.length);
    return finish();
  } finally {
    pos = 0;
    done = '';
  }
}

/** The first "[", "*", "~" or backquote in s[from, to), or `to`. */
function nextMark(s: string, from: number, to: number): number {
  let i = from;
  while (i < to) {
    const c = s.charCodeAt(i);
    if (c === LBRACKET || c === STAR || c === TILDE || c === BACKQUOTE) break;
    i++;
  }
  return i;
}

/**
 * Writes the inline rendering of s[from, to). Most pieces carry no link or
 * emphasis mark and are escaped straight into the output; at the first mark
 * the piece is handed to the string steps instead.
 */
function inlineTo(s: string, from: number, to: number): void {
  if (from === to) return;
  const start = pos;
  reserve((to - from) * 7); // "`"`" grows to "<code>&quot;</code>"
  let b = buf;
  let p = pos;
  let spansDone = false;
  // After a long run of plain text, where the next mark or backquote is, or
  // `to`: with none left the output so far is final and the run can go over
  // uncopied; with a mark ahead and no backquote before it the piece is
  // going to the string steps anyway, so it goes at once.
  let mark = -1;
  let i = from;
  for (; i < to; i++) {
    let c = s.charCodeAt(i);
    if (c >= 128 || INLINE_SPECIAL[c] === 0 || c === NUL) {
      let end = i + 1;
      while (end < to && ((c = s.charCodeAt(end)) >= 128 || INLINE_SPECIAL[c] === 0 || c === NUL)) end++;
      if (end - i >= LONG_RUN) {
        if (mark < end) mark = nextMark(s, end, to);
        if (mark === to) {
          pos = p;
          putSlice(s, i, end);
          b = buf; // now empty, with the room reserved above
          p = pos;
          i = end - 1;
          continue;
        }
        if (s.charCodeAt(mark) !== BACKQUOTE) break;
      }
      for (; i < end; i++) b[p++] = s.charCodeAt(i);
      i = end - 1;
      continue;
    }
    const q = entity(b, p, c);
    if (q >= 0) {
      p = q;
      continue;
    }
    if (c !== BACKQUOTE) break; // [ * ~
    if (!spansDone) {
      let close = s.indexOf('`', i + 1);
      if (close >= to) close = -1;
      if (close === i + 1) {
        // In a run of backquotes only the last one can open a span; the
        // others are plain text.
        while (close + 1 < to && s.charCodeAt(close + 1) === BACKQUOTE) close++;
        if (close - i >= LONG_RUN) {
          if (mark < close) mark = nextMark(s, close + 1, to);
          if (mark === to) {
            pos = p;
            putSlice(s, i, close);
            b = buf;
            p = pos;
            i = close - 1; // the loop moves on to the last one
            continue;
          }
        }
        for (let k = i; k < close; k++) b[p++] = BACKQUOTE;
        i = close - 1;
        continue;
      }
      if (close > i) {
        pos = p;
        tag(CODE_OPEN);
        putEscaped(s, i + 1, close);
        tag(CODE_CLOSE);
        b = buf;
        p = pos;
        i = close;
        continue;
      }
      spansDone = true; // no backquote after this one, so no span either
    }
    b[p++] = BACKQUOTE;
  }
  if (i < to) {
    pos = start; // a mark: the piece goes to the string steps
    putMarked(s.slice(from, to));
    return;
  }
  pos = p;
}

/** The inline rules on strings, for a piece that carries a link or emphasis mark. */
function putMarked(piece: string): void {
  if (piece.indexOf('`') < 0 && piece.indexOf('\0') < 0) return putMarks(escapeHtml(piece), null);
  // Code spans are held aside as numbered markers between NULs, so that no
  // later step sees their content. A NUL typed into the report is held aside
  // the same way (as itself), so it can never be mistaken for a marker.
  const held: string[] = [];
  let s = '';
  let last = 0;
  let spansDone = false;
  const n = piece.length;
  for (let i = 0; i < n; i++) {
    const c = piece.charCodeAt(i);
    if (c >= 128 || INLINE_SPECIAL[c] === 0) continue;
    let rep = ENTITY_OF[c];
    if (rep === '') {
      switch (c) {
        case BACKQUOTE: {
          if (spansDone) continue;
          let close = piece.indexOf('`', i + 1);
          if (close === i + 1) {
            // In a run of backquotes only the last one can open a span.
            while (piece.charCodeAt(close + 1) === BACKQUOTE) close++;
            i = close - 1;
            continue;
          }
          if (close < 0) {
            spansDone = true; // no backquote after this one, so no span either
            continue;
          }
          s += piece.slice(last, i) + '\0' + held.length + '\0';
          held.push('<code>' + escapeHtml(piece.slice(i + 1, close)) + '</code>');
          last = close + 1;
          i = close;
          continue;
        }
        case NUL:
          rep = '\0' + held.length + '\0';
          held.push('\0');
          break;
        default:
          continue; // [ * ~ are for the later steps
      }
    }
    s += piece.slice(last, i) + rep;
    last = i + 1;
  }
  putMarks(last === 0 ? piece : s + piece.slice(last), held);
}

// Each string step writes its result either into a string for the next step
// or, when it is the last step, straight into the preview: on a long line
// full of marks the last result would otherwise be a rope of tiny pieces.
let toPreview = false;
let stepOut = '';

function emit(s: string, from: number, to: number): void {
  if (toPreview) putPart(s, from, to);
  else stepOut += s.slice(from, to);
}

function emitText(text: string): void {
  if (toPreview) put(text);
  else stepOut += text;
}

function stepStart(last: boolean): void {
  toPreview = last;
  stepOut = '';
}

function stepEnd(): string {
  const out = stepOut;
  stepOut = '';
  toPreview = false;
  return out;
}

/**
 * The link and emphasis steps on escaped text, then the held spans back. A
 * step is known to be the last when no later one can find anything: links
 * add no "*" or "~" (though dropping "[" can join two), strike-through
 * leaves every "*" as it was.
 */
function putMarks(escaped: string, held: string[] | null): void {
  const restore = held !== null && held.length > 0;
  let s = escaped;
  if (s.indexOf('[') >= 0) {
    const final = !restore && s.indexOf('*') < 0 && s.indexOf('~') < 0;
    s = applyLinks(s, final);
    if (final) return;
  }
  if (s.indexOf('**') >= 0) s = applyPair(s, STAR, '*', '<strong>', '</strong>', false);
  if (s.indexOf('~~') >= 0) {
    const final = !restore && s.indexOf('*') < 0;
    s = applyPair(s, TILDE, '~', '<del>', '</del>', final);
    if (final) return;
  }
  if (s.indexOf('*') >= 0) {
    s = applyEmphasis(s, !restore);
    if (!restore) return;
  }
  if (restore) restoreHeld(s, held);
  else putPart(s, 0, s.length);
}

function hasSafeScheme(address: string): boolean {
  // The address is already escaped, but none of these prefixes contains an
  // escaped character, so comparing the escaped form decides the same.
  const head = address.slice(0, 8).toLowerCase();
  return head.startsWith('http://') || head.startsWith('https://') || head.startsWith('mailto:');
}

/**
 * `[text](address)`: text without "]", address without ")" or whitespace.
 * Every "[" before the same "]" shares the outcome of what follows that "]",
 * and the address scans only move forward, so the pass is linear. When
 * `final`, the result goes into the preview.
 */
function applyLinks(s: string, final: boolean): string {
  const n = s.length;
  stepStart(final);
  let last = 0;
  let stop = -1; // first ")" or whitespace at or after the last address start
  let open = s.indexOf('[');
  while (open >= 0) {
    const close = s.indexOf(']', open + 1);
    if (close < 0) break;
    if (close > open + 1 && s.charCodeAt(close + 1) === LPAREN) {
      const start = close + 2;
      if (stop < start) {
        stop = start;
        while (stop < n) {
          const c = s.charCodeAt(stop);
          if (c === RPAREN || isWhitespace(c)) break;
          stop++;
        }
      }
      if (stop === n) break; // no address can end anywhere further on
      if (stop > start && s.charCodeAt(stop) === RPAREN) {
        const text = s.slice(open + 1, close);
        const address = s.slice(start, stop);
        emit(s, last, open);
        emitText(
          hasSafeScheme(address)
            ? '<a href="' + address + '" target="_blank" rel="noopener noreferrer">' + text + '</a>'
            : text + ' (' + address + ')',
        );
        last = stop + 1;
        open = s.indexOf('[', last);
        continue;
      }
    }
    open = s.indexOf('[', close + 1);
  }
  emit(s, last, n);
  return stepEnd();
}

/**
 * `**inner**` or `~~inner~~`, the inner part free of the mark character.
 * When `final`, the result goes into the preview.
 */
function applyPair(
  s: string,
  mark: number,
  markStr: string,
  openTag: string,
  closeTag: string,
  final: boolean,
): string {
  const n = s.length;
  stepStart(final);
  let last = 0;
  let i = s.indexOf(markStr);
  while (i >= 0 && i + 2 < n) {
    if (s.charCodeAt(i + 1) !== mark || s.charCodeAt(i + 2) === mark) {
      i = s.indexOf(markStr, i + 1);
      continue;
    }
    const end = s.indexOf(markStr, i + 2);
    if (end < 0) break;
    if (s.charCodeAt(end + 1) === mark) {
      emit(s, last, i);
      emitText(openTag);
      emit(s, i + 2, end);
      emitText(closeTag);
      last = end + 2;
      i = s.indexOf(markStr, last);
    } else {
      i = end; // a lone mark may still open the next pair
    }
  }
  emit(s, last, n);
  return stepEnd();
}

/**
 * `*inner*`: the opening star stands at the start or after a non-star, the
 * inner part has no star and no line feed, and the closing star is not
 * followed by another star. When `final`, the result goes into the preview.
 */
function applyEmphasis(s: string, final: boolean): string {
  stepStart(final);
  let last = 0;
  let q = s.indexOf('*');
  let lf = s.indexOf('\n'); // kept at the first line feed after q, or -1
  while (q >= 0) {
    const next = s.charCodeAt(q + 1);
    if ((q > 0 && s.charCodeAt(q - 1) === STAR) || next === STAR || next === LF || Number.isNaN(next)) {
      q = s.indexOf('*', q + 1);
      continue;
    }
    const end = s.indexOf('*', q + 1);
    if (end < 0) break;
    if (lf >= 0 && lf <= q) lf = s.indexOf('\n', q + 1);
    if ((lf < 0 || lf > end) && s.charCodeAt(end + 1) !== STAR) {
      emit(s, last, q);
      emitText('<em>');
      emit(s, q + 1, end);
      emitText('</em>');
      last = end + 1;
      q = s.indexOf('*', last);
    } else {
      q = end;
    }
  }
  emit(s, last, s.length);
  return stepEnd();
}

/** Writes s into the preview with each held marker replaced by its span. */
function restoreHeld(s: string, held: string[]): void {
  let last = 0;
  let open = s.indexOf('\0');
  while (open >= 0) {
    const close = s.indexOf('\0', open + 1);
    putPart(s, last, open);
    put(held[Number(s.slice(open + 1, close))] ?? '');
    last = close + 1;
    open = s.indexOf('\0', last);
  }
  putPart(s, last, s.length);
}

// ---------------------------------------------------------------- tables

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

// ---------------------------------------------------------------- blocks

const enum Block {
  Paragraph,
  Fence,
  Heading,
  Break,
  Table,
  Quote,
  Bullet,
  Numbered,
}

/** The language word of a fence opener, or null when the line opens none. */
function fenceLanguage(line: string): string | null {
  if (!line.startsWith('```')) return null;
  let i = 3;
  while (i < line.length && isWordChar(line.charCodeAt(i))) i++;
  return restIsWhitespace(line, i) ? line.slice(3, i) : null;
}

function isFenceClose(line: string): boolean {
  return line.startsWith('```') && restIsWhitespace(line, 3);
}

/**
 * The heading level of `#{1,6}`, whitespace, then at least one more
 * character, everything after the whitespace being line characters; 0 when
 * the line is no heading.
 */
function headingLevel(line: string): number {
  const n = line.length;
  let level = 0;
  while (level < 7 && line.charCodeAt(level) === HASH) level++;
  if (level === 0 || level === 7 || !isWhitespace(line.charCodeAt(level))) return 0;
  const wsEnd = skipWhitespace(line, level);
  for (let i = wsEnd; i < n; i++) if (isLineBreak(line.charCodeAt(i))) return 0;
  // A line break inside the whitespace has to be left to the whitespace part,
  // so the text part starts after the last one.
  let textStart = level + 1;
  for (let i = wsEnd - 1; i >= textStart; i--) {
    if (isLineBreak(line.charCodeAt(i))) {
      textStart = i + 1;
      break;
    }
  }
  return textStart < n ? level : 0;
}

function isThematicBreak(line: string, first: number): boolean {
  const mark = line.charCodeAt(first);
  if (mark !== DASH && mark !== STAR && mark !== UNDERSCORE) return false;
  let i = first;
  while (line.charCodeAt(i) === mark) i++;
  return i - first >= 3 && restIsWhitespace(line, i);
}

function isBulletItem(line: string, first: number): boolean {
  const c = line.charCodeAt(first);
  return (c === DASH || c === STAR || c === PLUS) && isWhitespace(line.charCodeAt(first + 1));
}

/** Where the text of a numbered item starts, or -1 when the line is none. */
function numberedItemText(line: string, first: number): number {
  let i = first;
  while (isDigit(line.charCodeAt(i))) i++;
  if (i === first || line.charCodeAt(i) !== DOT || !isWhitespace(line.charCodeAt(i + 1))) return -1;
  return skipWhitespace(line, i + 1);
}

function classify(line: string, next: string | undefined): Block {
  const c0 = line.charCodeAt(0);
  if (c0 === BACKQUOTE && fenceLanguage(line) !== null) return Block.Fence;
  if (c0 === HASH && headingLevel(line) > 0) return Block.Heading;
  const first = skipWhitespace(line, 0);
  if (isThematicBreak(line, first)) return Block.Break;
  if (next !== undefined && line.indexOf('|') >= 0 && isTableSeparator(next)) return Block.Table;
  const c = line.charCodeAt(first);
  if (c === GT) return Block.Quote;
  if (isBulletItem(line, first)) return Block.Bullet;
  if (isDigit(c) && numberedItemText(line, first) >= 0) return Block.Numbered;
  return Block.Paragraph;
}

/**
 * Writes the cells of one row, as splitTableRow cuts them, each in `open` and
 * `close`; with `columns` >= 0 exactly that many, dropping extra cells and
 * adding empty ones. Returns the number of cells written. Works on offsets,
 * since a row may hold thousands of cells.
 */
function putRow(line: string, open: Tag, close: Tag, empty: Tag, columns: number): number {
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
      tag(empty); // also every missing cell of a short row
    } else {
      tag(open);
      inlineTo(line, a, b);
      tag(close);
    }
    if (columns < 0 && from > end) return count + 1;
  }
  return count;
}

function putTable(lines: string[], at: number): number {
  tag(TABLE_OPEN);
  const columns = putRow(lines[at]!, TH_OPEN, TH_CLOSE, TH_EMPTY, -1);
  tag(HEAD_CLOSE);
  let i = at + 2;
  for (; i < lines.length; i++) {
    const line = lines[i]!;
    if (line.indexOf('|') < 0 || isBlank(line)) break;
    tag(i === at + 2 ? BODY_OPEN : ROW_OPEN);
    putRow(line, TD_OPEN, TD_CLOSE, TD_EMPTY, columns);
    tag(ROW_CLOSE);
  }
  tag(i > at + 2 ? BODY_CLOSE : TABLE_CLOSE);
  return i;
}

function putBulletItem(line: string): void {
  const at = skipWhitespace(line, skipWhitespace(line, 0) + 1);
  const n = line.length;
  // A task: "[", one of " xX", "]", whitespace, then line characters only.
  const mark = line.charCodeAt(at + 1);
  if (
    line.charCodeAt(at) === LBRACKET &&
    (mark === SPACE || mark === 0x78 || mark === 0x58) &&
    line.charCodeAt(at + 2) === RBRACKET &&
    isWhitespace(line.charCodeAt(at + 3))
  ) {
    const text = skipWhitespace(line, at + 3);
    let lineChars = true;
    for (let k = text; k < n; k++) {
      if (isLineBreak(line.charCodeAt(k))) {
        lineChars = false;
        break;
      }
    }
    if (lineChars) {
      tag(mark === SPACE ? TASK_OPEN : TASK_DONE_OPEN);
      inlineTo(line, text, n);
      tag(TASK_CLOSE);
      return;
    }
  }
  tag(LI_OPEN);
  inlineTo(line, at, n);
  tag(LI_CLOSE);
}

/** Renders a whole report as the preview's HTML: blocks joined by line feeds. */
export function renderMarkdown(text: string): string {
  if (isBlank(text)) return EMPTY_PREVIEW;
  const lines = (text.indexOf('\r\n') >= 0 ? text.replace(/\r\n/g, '\n') : text).split('\n');
  begin(text);
  try {
    putBlocks(lines);
    return finish();
  } finally {
    pos = 0;
    done = '';
  }
}

function putBlocks(lines: string[]): void {
  const n = lines.length;
  let first = true;
  let i = 0;
  while (i < n) {
    const line = lines[i]!;
    if (isBlank(line)) {
      i++;
      continue;
    }
    if (!first) tag(NEWLINE);
    first = false;
    switch (classify(line, lines[i + 1])) {
      case Block.Fence: {
        const language = fenceLanguage(line)!;
        if (language === '') {
          tag(PRE_OPEN);
        } else {
          tag(PRE_LANG_OPEN);
          put(language);
          tag(ATTR_END);
        }
        for (let k = ++i; i < n && !isFenceClose(lines[i]!); i++) {
          if (i > k) tag(NEWLINE);
          putEscaped(lines[i]!, 0, lines[i]!.length);
        }
        if (i < n) i++; // the closing line
        tag(PRE_CLOSE);
        break;
      }
      case Block.Heading: {
        const level = headingLevel(line);
        let a = level;
        let b = line.length;
        while (a < b && isWhitespace(line.charCodeAt(a))) a++;
        while (b > a && isWhitespace(line.charCodeAt(b - 1))) b--;
        tag(H_OPEN[level - 1]!);
        inlineTo(line, a, b);
        tag(H_CLOSE[level - 1]!);
        i++;
        break;
      }
      case Block.Break:
        tag(HR);
        i++;
        break;
      case Block.Table:
        i = putTable(lines, i);
        break;
      case Block.Quote:
        tag(QUOTE_OPEN);
        for (let k = i; i < n; i++) {
          const quoted = lines[i]!;
          let at = skipWhitespace(quoted, 0);
          if (quoted.charCodeAt(at) !== GT) break;
          at++;
          if (isWhitespace(quoted.charCodeAt(at))) at++;
          if (i > k) tag(BR);
          inlineTo(quoted, at, quoted.length);
        }
        tag(QUOTE_CLOSE);
        break;
      case Block.Bullet:
        tag(UL_OPEN);
        for (; i < n && isBulletItem(lines[i]!, skipWhitespace(lines[i]!, 0)); i++) putBulletItem(lines[i]!);
        tag(UL_CLOSE);
        break;
      case Block.Numbered:
        tag(OL_OPEN);
        for (; i < n; i++) {
          const item = lines[i]!;
          const at = numberedItemText(item, skipWhitespace(item, 0));
          if (at < 0) break;
          tag(LI_OPEN);
          inlineTo(item, at, item.length);
          tag(LI_CLOSE);
        }
        tag(OL_CLOSE);
        break;
      case Block.Paragraph:
        tag(P_OPEN);
        inlineTo(line, 0, line.length);
        for (i++; i < n; i++) {
          const next = lines[i]!;
          if (isBlank(next) || classify(next, lines[i + 1]) !== Block.Paragraph) break;
          tag(BR);
          inlineTo(next, 0, next.length);
        }
        tag(P_CLOSE);
        break;
    }
  }
}
