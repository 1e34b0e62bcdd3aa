// The preview is written into a buffer of UTF-16 code units and turned into text at the end
// (and before each long run of plain text, which goes over as a slice of the report).
// Building it by string concatenation instead leaves a rope of tiny pieces for the engine to
// walk and collect, which on a large or escape-heavy report costs more than the rendering.
// Each rendering has an Output of its own; only the buffer's storage is handed on.
import { ENTITY_OF } from './escape';

const CHUNK = 1024;
const SMALL_BUFFER = 1 << 16;
const LARGEST_KEPT = 1 << 23;
/** Plain text at least this long is passed on as a slice instead of copied. */
export const LONG_RUN = 256;

export type Tag = readonly number[];

/** Markup of our own, held as code units: copying those beats charCodeAt. */
export function codes(markup: string): Tag {
  return Array.from(markup, (ch) => ch.charCodeAt(0));
}

// The five entities as code units, so the buffer writers copy them without strings.
const ENTITY_CODES: Tag[] = ENTITY_OF.map(codes);

/**
 * Writes the escaped form of markup character `c` into `b` at `p` and returns
 * the position after it, or -1 when `c` is no markup character.
 * Hot loops keep the buffer and position in locals and pass them in.
 */
export function entity(b: Uint16Array, p: number, c: number): number {
  const e = ENTITY_CODES[c];
  if (e === undefined || e.length === 0) return -1;
  b.set(e, p);
  return p + e.length;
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

// The storage the last rendering grew, for the next one: a fresh buffer, cleared and grown
// again on every drawing, costs more than rendering a short report or a line of many marks.
let kept: Uint16Array | null = null;

export class Output {
  /** Code units written and not yet turned into text; hot loops work on it directly. */
  buf: Uint16Array;
  pos = 0;
  /** What was already turned into a string: decoded buffer contents and long runs passed over uncopied. */
  private done = '';
  private readonly wellFormed: boolean;
  // Each inline string step writes its result either into a string for the next step or,
  // when it is the last step, straight into the preview.
  toPreview = false;
  stepOut = '';

  /** One rendering; `text` is all the output is made from. */
  constructor(text: string) {
    this.wellFormed = isWellFormed(text);
    this.buf = kept ?? new Uint16Array(SMALL_BUFFER);
    kept = null;
  }

  reserve(extra: number): void {
    const need = this.pos + extra;
    if (need <= this.buf.length) return;
    let size = this.buf.length * 2;
    while (size < need) size *= 2;
    const grown = new Uint16Array(size);
    grown.set(this.buf.subarray(0, this.pos));
    this.buf = grown;
  }

  put(s: string): void {
    this.reserve(s.length);
    const b = this.buf;
    let p = this.pos;
    for (let i = 0; i < s.length; i++) b[p++] = s.charCodeAt(i);
    this.pos = p;
  }

  putRange(s: string, from: number, to: number): void {
    this.reserve(to - from);
    const b = this.buf;
    let p = this.pos;
    for (let i = from; i < to; i++) b[p++] = s.charCodeAt(i);
    this.pos = p;
  }

  tag(t: Tag): void {
    this.reserve(t.length);
    const b = this.buf;
    let p = this.pos;
    for (let i = 0; i < t.length; i++) b[p++] = t[i]!;
    this.pos = p;
  }

  putEscaped(s: string, from: number, to: number): void {
    this.reserve((to - from) * 6);
    const b = this.buf;
    let p = this.pos;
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
    this.pos = p;
  }

  private decoded(): string {
    const buf = this.buf;
    const pos = this.pos;
    if (this.wellFormed && decoder !== null && pos > 256) {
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
  putSlice(s: string, from: number, to: number): void {
    if (this.pos > 0) {
      this.done += this.decoded();
      this.pos = 0;
    }
    this.done += from === 0 && to === s.length ? s : s.slice(from, to);
  }

  /** Writes s[from, to), finished output; a long stretch goes over uncopied. */
  putPart(s: string, from: number, to: number): void {
    if (to - from >= LONG_RUN) this.putSlice(s, from, to);
    else this.putRange(s, from, to);
  }

  /** Ends the rendering and gives its text; the buffer is kept for the next, unless it is a huge one. */
  finish(): string {
    const out = this.pos > 0 ? this.done + this.decoded() : this.done;
    if (this.buf.length <= LARGEST_KEPT) kept = this.buf;
    return out;
  }
}
