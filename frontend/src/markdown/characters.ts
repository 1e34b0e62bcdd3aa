// The small scans the renderer's matchers share. White space is the page's one set.
import { isWhitespace } from '../text/white_space';

const LF = 0x0a;
const CR = 0x0d;
const ZERO = 0x30;
const NINE = 0x39;
const UNDERSCORE = 0x5f;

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
