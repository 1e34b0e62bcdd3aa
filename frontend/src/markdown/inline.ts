// The inline forms of one line or piece of a line: code spans, links, strong, strike-through
// and emphasis, with all other text escaped.
import { isWhitespace } from '../text/white_space';
import { ENTITY_OF, escapeHtml } from './escape';
import { codes, entity, LONG_RUN, Output } from './output_buffer';

// The character codes the matchers compare with, kept in this file: an imported constant is
// read through its module binding in every turn of a hot loop.
const BACKQUOTE = 0x60;
const LBRACKET = 0x5b;
const LF = 0x0a;
const LPAREN = 0x28;
const NUL = 0x00;
const RPAREN = 0x29;
const STAR = 0x2a;
const TILDE = 0x7e;

const CODE_OPEN = codes('<code>');
const CODE_CLOSE = codes('</code>');

// Characters the first inline pass has to look at.
const INLINE_SPECIAL = new Uint8Array(128);
for (const ch of '&<>"\'`[*~\0') INLINE_SPECIAL[ch.charCodeAt(0)] = 1;

/**
 * Renders one line or piece of a line: code spans, links, strong, strike-
 * through and emphasis, with all other text escaped.
 */
export function renderInline(piece: string): string {
  const o = new Output(piece);
  inlineTo(o, piece, 0, piece.length);
  return o.finish();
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
export function inlineTo(o: Output, s: string, from: number, to: number): void {
  if (from === to) return;
  const start = o.pos;
  o.reserve((to - from) * 7); // "`"`" grows to "<code>&quot;</code>"
  let b = o.buf;
  let p = o.pos;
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
          o.pos = p;
          o.putSlice(s, i, end);
          b = o.buf; // now empty, with the room reserved above
          p = o.pos;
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
            o.pos = p;
            o.putSlice(s, i, close);
            b = o.buf;
            p = o.pos;
            i = close - 1; // the loop moves on to the last one
            continue;
          }
        }
        for (let k = i; k < close; k++) b[p++] = BACKQUOTE;
        i = close - 1;
        continue;
      }
      if (close > i) {
        o.pos = p;
        o.tag(CODE_OPEN);
        o.putEscaped(s, i + 1, close);
        o.tag(CODE_CLOSE);
        b = o.buf;
        p = o.pos;
        i = close;
        continue;
      }
      spansDone = true; // no backquote after this one, so no span either
    }
    b[p++] = BACKQUOTE;
  }
  if (i < to) {
    o.pos = start; // a mark: the piece goes to the string steps
    putMarked(o, s.slice(from, to));
    return;
  }
  o.pos = p;
}

/** The inline rules on strings, for a piece that carries a link or emphasis mark. */
function putMarked(o: Output, piece: string): void {
  if (piece.indexOf('`') < 0 && piece.indexOf('\0') < 0) return putMarks(o, escapeHtml(piece), null);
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
  putMarks(o, last === 0 ? piece : s + piece.slice(last), held);
}

// Each string step writes its result either into a string for the next step
// or, when it is the last step, straight into the preview: on a long line
// full of marks the last result would otherwise be a rope of tiny pieces.

function emit(o: Output, s: string, from: number, to: number): void {
  if (o.toPreview) o.putPart(s, from, to);
  else o.stepOut += s.slice(from, to);
}

function emitText(o: Output, text: string): void {
  if (o.toPreview) o.put(text);
  else o.stepOut += text;
}

function stepStart(o: Output, last: boolean): void {
  o.toPreview = last;
  o.stepOut = '';
}

function stepEnd(o: Output): string {
  const out = o.stepOut;
  o.stepOut = '';
  o.toPreview = false;
  return out;
}

/**
 * The link and emphasis steps on escaped text, then the held spans back. A
 * step is known to be the last when no later one can find anything: links
 * add no "*" or "~" (though dropping "[" can join two), strike-through
 * leaves every "*" as it was.
 */
function putMarks(o: Output, escaped: string, held: string[] | null): void {
  const restore = held !== null && held.length > 0;
  let s = escaped;
  if (s.indexOf('[') >= 0) {
    const final = !restore && s.indexOf('*') < 0 && s.indexOf('~') < 0;
    s = applyLinks(o, s, final);
    if (final) return;
  }
  if (s.indexOf('**') >= 0) s = applyPair(o, s, STAR, '*', '<strong>', '</strong>', false);
  if (s.indexOf('~~') >= 0) {
    const final = !restore && s.indexOf('*') < 0;
    s = applyPair(o, s, TILDE, '~', '<del>', '</del>', final);
    if (final) return;
  }
  if (s.indexOf('*') >= 0) {
    s = applyEmphasis(o, s, !restore);
    if (!restore) return;
  }
  if (restore) restoreHeld(o, s, held);
  else o.putPart(s, 0, s.length);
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
function applyLinks(o: Output, s: string, final: boolean): string {
  const n = s.length;
  stepStart(o, final);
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
        emit(o, s, last, open);
        emitText(o, 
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
  emit(o, s, last, n);
  return stepEnd(o);
}

/**
 * `**inner**` or `~~inner~~`, the inner part free of the mark character.
 * When `final`, the result goes into the preview.
 */
function applyPair(o: Output, 
  s: string,
  mark: number,
  markStr: string,
  openTag: string,
  closeTag: string,
  final: boolean,
): string {
  const n = s.length;
  stepStart(o, final);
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
      emit(o, s, last, i);
      emitText(o, openTag);
      emit(o, s, i + 2, end);
      emitText(o, closeTag);
      last = end + 2;
      i = s.indexOf(markStr, last);
    } else {
      i = end; // a lone mark may still open the next pair
    }
  }
  emit(o, s, last, n);
  return stepEnd(o);
}

/**
 * `*inner*`: the opening star stands at the start or after a non-star, the
 * inner part has no star and no line feed, and the closing star is not
 * followed by another star. When `final`, the result goes into the preview.
 */
function applyEmphasis(o: Output, s: string, final: boolean): string {
  stepStart(o, final);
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
      emit(o, s, last, q);
      emitText(o, '<em>');
      emit(o, s, q + 1, end);
      emitText(o, '</em>');
      last = end + 1;
      q = s.indexOf('*', last);
    } else {
      q = end;
    }
  }
  emit(o, s, last, s.length);
  return stepEnd(o);
}

/** Writes s into the preview with each held marker replaced by its span. */
function restoreHeld(o: Output, s: string, held: string[]): void {
  let last = 0;
  let open = s.indexOf('\0');
  while (open >= 0) {
    const close = s.indexOf('\0', open + 1);
    o.putPart(s, last, open);
    o.put(held[Number(s.slice(open + 1, close))] ?? '');
    last = close + 1;
    open = s.indexOf('\0', last);
  }
  o.putPart(s, last, s.length);
}
