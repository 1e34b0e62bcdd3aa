// The block forms, line by line: fences, headings, breaks, tables, quotes, lists and paragraphs.
import { isWhitespace } from '../text/white_space';
import {
  isBlank,
  isDigit,
  isLineBreak,
  isWordChar,
  restIsWhitespace,
  skipWhitespace,
} from './characters';
import { inlineTo } from './inline';
import { codes } from './output_buffer';
import type { Output } from './output_buffer';
import { isTableSeparator, putTable } from './tables';

// The character codes the matchers compare with, kept in this file: an imported constant is
// read through its module binding in every turn of a hot loop.
const BACKQUOTE = 0x60;
const DASH = 0x2d;
const DOT = 0x2e;
const GT = 0x3e;
const HASH = 0x23;
const LBRACKET = 0x5b;
const PLUS = 0x2b;
const RBRACKET = 0x5d;
const SPACE = 0x20;
const STAR = 0x2a;
const UNDERSCORE = 0x5f;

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

function putBulletItem(o: Output, line: string): void {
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
      o.tag(mark === SPACE ? TASK_OPEN : TASK_DONE_OPEN);
      inlineTo(o, line, text, n);
      o.tag(TASK_CLOSE);
      return;
    }
  }
  o.tag(LI_OPEN);
  inlineTo(o, line, at, n);
  o.tag(LI_CLOSE);
}

export function putBlocks(o: Output, lines: string[]): void {
  const n = lines.length;
  let first = true;
  let i = 0;
  while (i < n) {
    const line = lines[i]!;
    if (isBlank(line)) {
      i++;
      continue;
    }
    if (!first) o.tag(NEWLINE);
    first = false;
    switch (classify(line, lines[i + 1])) {
      case Block.Fence: {
        const language = fenceLanguage(line)!;
        if (language === '') {
          o.tag(PRE_OPEN);
        } else {
          o.tag(PRE_LANG_OPEN);
          o.put(language);
          o.tag(ATTR_END);
        }
        for (let k = ++i; i < n && !isFenceClose(lines[i]!); i++) {
          if (i > k) o.tag(NEWLINE);
          o.putEscaped(lines[i]!, 0, lines[i]!.length);
        }
        if (i < n) i++; // the closing line
        o.tag(PRE_CLOSE);
        break;
      }
      case Block.Heading: {
        const level = headingLevel(line);
        let a = level;
        let b = line.length;
        while (a < b && isWhitespace(line.charCodeAt(a))) a++;
        while (b > a && isWhitespace(line.charCodeAt(b - 1))) b--;
        o.tag(H_OPEN[level - 1]!);
        inlineTo(o, line, a, b);
        o.tag(H_CLOSE[level - 1]!);
        i++;
        break;
      }
      case Block.Break:
        o.tag(HR);
        i++;
        break;
      case Block.Table:
        i = putTable(o, lines, i);
        break;
      case Block.Quote:
        o.tag(QUOTE_OPEN);
        for (let k = i; i < n; i++) {
          const quoted = lines[i]!;
          let at = skipWhitespace(quoted, 0);
          if (quoted.charCodeAt(at) !== GT) break;
          at++;
          if (isWhitespace(quoted.charCodeAt(at))) at++;
          if (i > k) o.tag(BR);
          inlineTo(o, quoted, at, quoted.length);
        }
        o.tag(QUOTE_CLOSE);
        break;
      case Block.Bullet:
        o.tag(UL_OPEN);
        for (; i < n && isBulletItem(lines[i]!, skipWhitespace(lines[i]!, 0)); i++) putBulletItem(o, lines[i]!);
        o.tag(UL_CLOSE);
        break;
      case Block.Numbered:
        o.tag(OL_OPEN);
        for (; i < n; i++) {
          const item = lines[i]!;
          const at = numberedItemText(item, skipWhitespace(item, 0));
          if (at < 0) break;
          o.tag(LI_OPEN);
          inlineTo(o, item, at, item.length);
          o.tag(LI_CLOSE);
        }
        o.tag(OL_CLOSE);
        break;
      case Block.Paragraph:
        o.tag(P_OPEN);
        inlineTo(o, line, 0, line.length);
        for (i++; i < n; i++) {
          const next = lines[i]!;
          if (isBlank(next) || classify(next, lines[i + 1]) !== Block.Paragraph) break;
          o.tag(BR);
          inlineTo(o, next, 0, next.length);
        }
        o.tag(P_CLOSE);
        break;
    }
  }
}
