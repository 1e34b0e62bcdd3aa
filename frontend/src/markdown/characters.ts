// The characters the renderer's matchers look for, and the small scans over them. White space
// is the page's one set.
import { isWhitespace } from '../text/white_space';

export const LF = 0x0a;
export const CR = 0x0d;
export const SPACE = 0x20;
export const QUOTE = 0x22;
export const HASH = 0x23;
export const AMP = 0x26;
export const APOS = 0x27;
export const LPAREN = 0x28;
export const RPAREN = 0x29;
export const STAR = 0x2a;
export const PLUS = 0x2b;
export const DASH = 0x2d;
export const DOT = 0x2e;
export const ZERO = 0x30;
export const NINE = 0x39;
export const COLON = 0x3a;
export const LT = 0x3c;
export const GT = 0x3e;
export const LBRACKET = 0x5b;
export const RBRACKET = 0x5d;
export const UNDERSCORE = 0x5f;
export const BACKQUOTE = 0x60;
export const PIPE = 0x7c;
export const TILDE = 0x7e;
export const NUL = 0x00;

/** Characters that end a line for the inline and heading forms. */
export function isLineBreak(c: number): boolean {
  return c === LF || c === CR || c === 0x2028 || c === 0x2029;
}

export function isDigit(c: number): boolean {
  return c >= ZERO && c <= NINE;
}

export function isWordChar(c: number): boolean {
  return (
    (c >= ZERO && c <= NINE) ||
    (c >= 0x41 && c <= 0x5a) ||
    (c >= 0x61 && c <= 0x7a) ||
    c === UNDERSCORE
  );
}

export function skipWhitespace(s: string, from: number): number {
  let i = from;
  while (i < s.length && isWhitespace(s.charCodeAt(i))) i++;
  return i;
}

export function trim(s: string): string {
  let start = 0;
  let end = s.length;
  while (start < end && isWhitespace(s.charCodeAt(start))) start++;
  while (end > start && isWhitespace(s.charCodeAt(end - 1))) end--;
  return start === 0 && end === s.length ? s : s.slice(start, end);
}

export function isBlank(s: string): boolean {
  return skipWhitespace(s, 0) === s.length;
}

/** Only whitespace from `from` to the end of the line. */
export function restIsWhitespace(s: string, from: number): boolean {
  return skipWhitespace(s, from) === s.length;
}
