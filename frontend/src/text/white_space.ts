// The page's one white-space set: trimming and the Markdown renderer both use it. The
// backend has a set of its own, different on purpose.

const TAB = 0x09;
const CR = 0x0d;
const SPACE = 0x20;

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
