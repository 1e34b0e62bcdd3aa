// The preview's Markdown renderer: a small line-based converter of our own.
// It knows a fixed set of block and inline forms and escapes everything else,
// so nothing typed into a report reaches the pane as markup.
//
// Every matcher here is hand-written and moves only forward: the preview is
// redrawn synchronously over the whole report, and a regular expression with
// nested repetition would go quadratic on long runs of `*`, `[`, `|` or `#`.

const EMPTY_PREVIEW = '<p class="md-empty">（内容がありません）</p>';

const TAB = 0x09;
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

/** The page's white-space set (the ideographic space included). */
export function isWhitespace(c: number): boolean {
  if (c <= SPACE) return c === SPACE || (c >= TAB && c <= CR);
  if (c < 0xa0) return false;
  return (
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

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

/** Replaces the five markup characters; the only escaper of the page. */
export function escapeHtml(text: string): string {
  let out = '';
  let last = 0;
  for (let i = 0; i < text.length; i++) {
    let rep: string;
    switch (text.charCodeAt(i)) {
      case AMP:
        rep = '&amp;';
        break;
      case LT:
        rep = '&lt;';
        break;
      case GT:
        rep = '&gt;';
        break;
      case QUOTE:
        rep = '&quot;';
        break;
      case APOS:
        rep = '&#39;';
        break;
      default:
        continue;
    }
    out += text.slice(last, i) + rep;
    last = i + 1;
  }
  return last === 0 ? text : out + text.slice(last);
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
  // Code spans are held aside as numbered markers between NULs, so that no
  // later step sees their content. A NUL typed into the report is held aside
  // the same way (as itself), so it can never be mistaken for a marker.
  let held: string[] | null = null;
  let s = '';
  let last = 0;
  let marks = false;
  let spansDone = false;
  const n = piece.length;
  for (let i = 0; i < n; i++) {
    const c = piece.charCodeAt(i);
    if (c >= 128 || INLINE_SPECIAL[c] === 0) continue;
    let rep: string;
    switch (c) {
      case AMP:
        rep = '&amp;';
        break;
      case LT:
        rep = '&lt;';
        break;
      case GT:
        rep = '&gt;';
        break;
      case QUOTE:
        rep = '&quot;';
        break;
      case APOS:
        rep = '&#39;';
        break;
      case BACKQUOTE: {
        if (spansDone) continue;
        const close = piece.indexOf('`', i + 1);
        if (close < 0) {
          spansDone = true; // no backquote after this one, so no span either
          continue;
        }
        if (close === i + 1) continue; // `` holds nothing; the second may open
        held ??= [];
        rep = '\0' + held.length + '\0';
        held.push('<code>' + escapeHtml(piece.slice(i + 1, close)) + '</code>');
        s += piece.slice(last, i) + rep;
        last = close + 1;
        i = close;
        continue;
      }
      case NUL:
        held ??= [];
        rep = '\0' + held.length + '\0';
        held.push('\0');
        break;
      default:
        marks = true; // [ * ~
        continue;
    }
    s += piece.slice(last, i) + rep;
    last = i + 1;
  }
  s = last === 0 ? piece : s + piece.slice(last);

  if (marks) {
    if (s.indexOf('[') >= 0) s = applyLinks(s);
    if (s.indexOf('**') >= 0) s = applyPair(s, STAR, '*', '<strong>', '</strong>');
    if (s.indexOf('~~') >= 0) s = applyPair(s, TILDE, '~', '<del>', '</del>');
    if (s.indexOf('*') >= 0) s = applyEmphasis(s);
  }
  return held === null ? s : restoreHeld(s, held);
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
 * and the address scans only move forward, so the pass is linear.
 */
function applyLinks(s: string): string {
  const n = s.length;
  let out = '';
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
        out += s.slice(last, open);
        out += hasSafeScheme(address)
          ? '<a href="' + address + '" target="_blank" rel="noopener noreferrer">' + text + '</a>'
          : text + ' (' + address + ')';
        last = stop + 1;
        open = s.indexOf('[', last);
        continue;
      }
    }
    open = s.indexOf('[', close + 1);
  }
  return last === 0 ? s : out + s.slice(last);
}

/** `**inner**` or `~~inner~~`, the inner part free of the mark character. */
function applyPair(s: string, mark: number, markStr: string, openTag: string, closeTag: string): string {
  const n = s.length;
  let out = '';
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
      out += s.slice(last, i) + openTag + s.slice(i + 2, end) + closeTag;
      last = end + 2;
      i = s.indexOf(markStr, last);
    } else {
      i = end; // a lone mark may still open the next pair
    }
  }
  return last === 0 ? s : out + s.slice(last);
}

/**
 * `*inner*`: the opening star stands at the start or after a non-star, the
 * inner part has no star and no line feed, and the closing star is not
 * followed by another star.
 */
function applyEmphasis(s: string): string {
  let out = '';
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
      out += s.slice(last, q) + '<em>' + s.slice(q + 1, end) + '</em>';
      last = end + 1;
      q = s.indexOf('*', last);
    } else {
      q = end;
    }
  }
  return last === 0 ? s : out + s.slice(last);
}

function restoreHeld(s: string, held: string[]): string {
  let out = '';
  let last = 0;
  let open = s.indexOf('\0');
  while (open >= 0) {
    const close = s.indexOf('\0', open + 1);
    out += s.slice(last, open) + (held[Number(s.slice(open + 1, close))] ?? '');
    last = close + 1;
    open = s.indexOf('\0', last);
  }
  return out + s.slice(last);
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

function renderTable(lines: string[], at: number, out: string[]): number {
  const header = splitTableRow(lines[at]!);
  const columns = header.length;
  let html = '<table><thead><tr>';
  for (const cell of header) html += '<th>' + renderInline(cell) + '</th>';
  html += '</tr></thead>';
  let i = at + 2;
  if (i < lines.length && lines[i]!.indexOf('|') >= 0 && !isBlank(lines[i]!)) {
    html += '<tbody>';
    for (; i < lines.length; i++) {
      const line = lines[i]!;
      if (line.indexOf('|') < 0 || isBlank(line)) break;
      const cells = splitTableRow(line);
      html += '<tr>';
      for (let k = 0; k < columns; k++) {
        const cell = cells[k];
        html += cell === undefined ? '<td></td>' : '<td>' + renderInline(cell) + '</td>';
      }
      html += '</tr>';
    }
    html += '</tbody>';
  }
  out.push(html + '</table>');
  return i;
}

function renderBulletItem(line: string): string {
  let i = skipWhitespace(line, 0) + 1;
  i = skipWhitespace(line, i);
  const rest = line.slice(i);
  // A task: "[", one of " xX", "]", whitespace, then line characters only.
  const mark = rest.charCodeAt(1);
  if (
    rest.charCodeAt(0) === LBRACKET &&
    (mark === SPACE || mark === 0x78 || mark === 0x58) &&
    rest.charCodeAt(2) === RBRACKET &&
    isWhitespace(rest.charCodeAt(3))
  ) {
    const textStart = skipWhitespace(rest, 3);
    let lineChars = true;
    for (let k = textStart; k < rest.length; k++) {
      if (isLineBreak(rest.charCodeAt(k))) {
        lineChars = false;
        break;
      }
    }
    if (lineChars) {
      const box = mark === SPACE ? '<input type="checkbox" disabled/>' : '<input type="checkbox" checked disabled/>';
      return '<li class="md-task">' + box + '<span>' + renderInline(rest.slice(textStart)) + '</span></li>';
    }
  }
  return '<li>' + renderInline(rest) + '</li>';
}

/** Renders a whole report as the preview's HTML: blocks joined by line feeds. */
export function renderMarkdown(text: string): string {
  if (isBlank(text)) return EMPTY_PREVIEW;
  const lines = (text.indexOf('\r\n') >= 0 ? text.replace(/\r\n/g, '\n') : text).split('\n');
  const n = lines.length;
  const out: string[] = [];
  let i = 0;
  while (i < n) {
    const line = lines[i]!;
    if (isBlank(line)) {
      i++;
      continue;
    }
    switch (classify(line, lines[i + 1])) {
      case Block.Fence: {
        const language = fenceLanguage(line)!;
        const start = ++i;
        while (i < n && !isFenceClose(lines[i]!)) i++;
        const code = escapeHtml(lines.slice(start, i).join('\n'));
        if (i < n) i++; // the closing line
        out.push(
          (language === '' ? '<pre><code>' : '<pre><code class="lang-' + language + '">') + code + '</code></pre>',
        );
        break;
      }
      case Block.Heading: {
        const level = headingLevel(line);
        out.push('<h' + level + '>' + renderInline(trim(line.slice(level))) + '</h' + level + '>');
        i++;
        break;
      }
      case Block.Break:
        out.push('<hr/>');
        i++;
        break;
      case Block.Table:
        i = renderTable(lines, i, out);
        break;
      case Block.Quote: {
        let html = '<blockquote>';
        for (let first = true; i < n; i++, first = false) {
          const quoted = lines[i]!;
          let k = skipWhitespace(quoted, 0);
          if (quoted.charCodeAt(k) !== GT) break;
          k++;
          if (isWhitespace(quoted.charCodeAt(k))) k++;
          html += (first ? '' : '<br/>') + renderInline(quoted.slice(k));
        }
        out.push(html + '</blockquote>');
        break;
      }
      case Block.Bullet: {
        let html = '<ul>';
        for (; i < n; i++) {
          const item = lines[i]!;
          if (!isBulletItem(item, skipWhitespace(item, 0))) break;
          html += renderBulletItem(item);
        }
        out.push(html + '</ul>');
        break;
      }
      case Block.Numbered: {
        let html = '<ol>';
        for (; i < n; i++) {
          const item = lines[i]!;
          const textStart = numberedItemText(item, skipWhitespace(item, 0));
          if (textStart < 0) break;
          html += '<li>' + renderInline(item.slice(textStart)) + '</li>';
        }
        out.push(html + '</ol>');
        break;
      }
      case Block.Paragraph: {
        let html = '<p>' + renderInline(line);
        for (i++; i < n; i++) {
          const next = lines[i]!;
          if (isBlank(next) || classify(next, lines[i + 1]) !== Block.Paragraph) break;
          html += '<br/>' + renderInline(next);
        }
        out.push(html + '</p>');
        break;
      }
    }
  }
  return out.join('\n');
}
