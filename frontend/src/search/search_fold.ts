// The search's normal form on the page, for finding in the open report: NFKC,
// then case folding, unit by unit (a code point with the marks that join it),
// as the backend folds, so that every match maps back to the text as written.

/** Marks that join the code point before them: NFKC may compose them with it. */
const JOINS = /^[\p{M}\u200D\uFF9E\uFF9F\u1160-\u11FF\uFE00-\uFE0F]$/u;

/** Code points that fold to themselves and never join: most of a Japanese report. */
function isPlain(c: number): boolean {
  return (
    (c < 0x80 && !(c >= 0x41 && c <= 0x5a)) ||
    (c >= 0x3041 && c <= 0x3096) ||
    (c >= 0x30a1 && c <= 0x30fa) ||
    c === 0x30fc ||
    (c >= 0x4e00 && c <= 0x9fff) ||
    c === 0x3001 ||
    c === 0x3002 ||
    (c >= 0x300c && c <= 0x300f)
  );
}

function foldUnit(unit: string): string {
  // Upper then lower case is full case folding for all but a few scripts (ß to ss).
  return unit.normalize('NFKC').toUpperCase().toLowerCase().normalize('NFKC');
}

export interface FoldedText {
  text: string;
  /** For each UTF-16 index of text, where its unit starts and ends in the original. */
  from: number[];
  to: number[];
}

export function foldText(original: string): FoldedText {
  let text = '';
  const from: number[] = [];
  const to: number[] = [];
  let i = 0;
  while (i < original.length) {
    const first = original.codePointAt(i)!;
    let end = i + (first > 0xffff ? 2 : 1);
    while (end < original.length) {
      const next = original.codePointAt(end)!;
      const ch = String.fromCodePoint(next);
      if (isPlain(next) || !JOINS.test(ch)) break;
      end += ch.length;
    }
    const unit = original.slice(i, end);
    const folded = end - i === 1 && isPlain(first) ? unit : foldUnit(unit);
    text += folded;
    for (let k = 0; k < folded.length; k++) {
      from.push(i);
      to.push(end);
    }
    i = end;
  }
  return { text, from, to };
}

/** The folded form of a query: trimmed, as one phrase. */
export function foldQuery(query: string): string {
  return foldText(query.trim()).text;
}

/** Every occurrence of `query` in `original`, folded alike, as UTF-16 [start, end) of the original. */
export function findAll(original: string, query: string): Array<[number, number]> {
  const needle = foldQuery(query);
  if (needle === '') return [];
  const folded = foldText(original);
  const out: Array<[number, number]> = [];
  for (let at = folded.text.indexOf(needle); at !== -1; at = folded.text.indexOf(needle, at + needle.length)) {
    out.push([folded.from[at]!, folded.to[at + needle.length - 1]!]);
  }
  return out;
}
