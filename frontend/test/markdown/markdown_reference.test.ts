import { describe, expect, it } from 'vitest';
import { renderInline } from '../../src/markdown/inline';
import { renderMarkdown } from '../../src/markdown/markdown';
import { isTableSeparator, splitTableRow } from '../../src/markdown/tables';

// A slow second renderer written straight from the rules with backtracking
// regular expressions (JavaScript's \s is the same white-space set). The real
// one uses forward-only matchers for speed; on short random texts, where
// backtracking costs nothing, both must agree character for character.

const esc = (s: string) =>
  s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');

function refInline(piece: string): string {
  const spans: string[] = [];
  let s = piece.replace(/`([^`]+)`/g, (_m, inner: string) => {
    spans.push('<code>' + esc(inner) + '</code>');
    return '\0CODE' + (spans.length - 1) + '\0';
  });
  s = esc(s);
  s = s.replace(/\[([^\]]+)\]\(([^)\s]+)\)/g, (_m, text: string, address: string) =>
    /^(https?:\/\/|mailto:)/i.test(address.replace(/&amp;/g, '&'))
      ? `<a href="${address}" target="_blank" rel="noopener noreferrer">${text}</a>`
      : `${text} (${address})`,
  );
  s = s.replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>');
  s = s.replace(/~~([^~]+)~~/g, '<del>$1</del>');
  s = s.replace(/(^|[^*])\*([^*\n]+)\*(?!\*)/g, '$1<em>$2</em>');
  return s.replace(/\0CODE(\d+)\0/g, (_m, k: string) => spans[Number(k)] ?? '');
}

const SEPARATOR = /^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)+\|?\s*$/;
const FENCE = /^```(\w*)\s*$/;
const FENCE_CLOSE = /^```\s*$/;
const HEADING = /^(#{1,6})\s+(.+)$/;
const BREAK = /^\s*(?:---+|\*\*\*+|___+)\s*$/;
const QUOTE = /^\s*>\s?/;
const BULLET = /^\s*[-*+]\s+/;
const TASK = /^\[([ xX])\]\s+(.*)$/;
const NUMBERED = /^\s*\d+\.\s+/;

function refSplit(line: string): string[] {
  let row = line.trim();
  if (row.startsWith('|')) row = row.slice(1);
  if (row.endsWith('|')) row = row.slice(0, -1);
  return row.split('|').map((c) => c.trim());
}

function refRender(text: string): string {
  if (text.trim() === '') return '<p class="md-empty">（内容がありません）</p>';
  const lines = text.replace(/\r\n/g, '\n').split('\n');
  const isTable = (i: number) => lines[i]!.includes('|') && i + 1 < lines.length && SEPARATOR.test(lines[i + 1]!);
  const opens = (i: number) => {
    const l = lines[i]!;
    return FENCE.test(l) || HEADING.test(l) || BREAK.test(l) || isTable(i) || QUOTE.test(l) || BULLET.test(l) || NUMBERED.test(l);
  };
  const blocks: string[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i]!;
    let m: RegExpExecArray | null;
    if (line.trim() === '') {
      i++;
    } else if ((m = FENCE.exec(line))) {
      const code: string[] = [];
      for (i++; i < lines.length && !FENCE_CLOSE.test(lines[i]!); i++) code.push(lines[i]!);
      i++;
      blocks.push((m[1] ? `<pre><code class="lang-${m[1]}">` : '<pre><code>') + esc(code.join('\n')) + '</code></pre>');
    } else if ((m = HEADING.exec(line))) {
      const level = m[1]!.length;
      blocks.push(`<h${level}>${refInline(m[2]!.trim())}</h${level}>`);
      i++;
    } else if (BREAK.test(line)) {
      blocks.push('<hr/>');
      i++;
    } else if (isTable(i)) {
      const head = refSplit(line);
      let html = '<table><thead><tr>' + head.map((c) => `<th>${refInline(c)}</th>`).join('') + '</tr></thead>';
      const rows: string[] = [];
      for (i += 2; i < lines.length && lines[i]!.trim() !== '' && lines[i]!.includes('|'); i++) {
        const cells = refSplit(lines[i]!);
        rows.push('<tr>' + head.map((_c, k) => `<td>${cells[k] === undefined ? '' : refInline(cells[k]!)}</td>`).join('') + '</tr>');
      }
      if (rows.length > 0) html += '<tbody>' + rows.join('') + '</tbody>';
      blocks.push(html + '</table>');
    } else if (QUOTE.test(line)) {
      const parts: string[] = [];
      for (; i < lines.length && QUOTE.test(lines[i]!); i++) parts.push(refInline(lines[i]!.replace(QUOTE, '')));
      blocks.push('<blockquote>' + parts.join('<br/>') + '</blockquote>');
    } else if (BULLET.test(line)) {
      let html = '<ul>';
      for (; i < lines.length && BULLET.test(lines[i]!); i++) {
        const rest = lines[i]!.replace(BULLET, '');
        const task = TASK.exec(rest);
        html += task
          ? '<li class="md-task">' +
            (task[1] === ' ' ? '<input type="checkbox" disabled/>' : '<input type="checkbox" checked disabled/>') +
            '<span>' + refInline(task[2]!) + '</span></li>'
          : '<li>' + refInline(rest) + '</li>';
      }
      blocks.push(html + '</ul>');
    } else if (NUMBERED.test(line)) {
      let html = '<ol>';
      for (; i < lines.length && NUMBERED.test(lines[i]!); i++) html += '<li>' + refInline(lines[i]!.replace(NUMBERED, '')) + '</li>';
      blocks.push(html + '</ol>');
    } else {
      const parts = [refInline(line)];
      for (i++; i < lines.length && lines[i]!.trim() !== '' && !opens(i); i++) parts.push(refInline(lines[i]!));
      blocks.push('<p>' + parts.join('<br/>') + '</p>');
    }
  }
  return blocks.join('\n');
}

// Deterministic pseudo-random numbers, so a failure names a reproducible text.
function generator(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function pick<T>(next: () => number, list: readonly T[]): T {
  return list[Math.floor(next() * list.length)]!;
}

const inlineTokens = [
  '*', '*', '**', '~', '~~', '`', '`', '[', ']', '(', ')', '](', ' ', '\u3000', '\t', '\r', '\u2028',
  'a', 'x', '日', '&', '&amp;', '<', '"', "'", '|', '\\', '\n', 'http://', 'HTTPS://', 'mailto:', 'javascript:', '#', '!',
];

const lineTokens = [
  '', ' ', '\u3000', '#', '##', '#######', '```', '````', 'js', 'c++', '---', '***', '___', '--', '-', '*', '+',
  '>', '1.', '12.', '１.', '|', '|---|---|', '---|---', ':---:', '[ ]', '[x]', 'text', '本文', ...inlineTokens,
];

function randomText(next: () => number, tokens: readonly string[], maxTokens: number): string {
  let s = '';
  const count = Math.floor(next() * (maxTokens + 1));
  for (let k = 0; k < count; k++) s += pick(next, tokens);
  return s;
}

// Thousands of random rounds each: on a loaded or small machine they outlast the default 5 s.
const ROUNDS_TIMEOUT_MS = 120_000;

describe('agreement with the rules written as regular expressions', () => {
  it('renderInline on random pieces', () => {
    const next = generator(20260105);
    for (let round = 0; round < 20000; round++) {
      const piece = randomText(next, inlineTokens, 14);
      expect(renderInline(piece), JSON.stringify(piece)).toBe(refInline(piece));
    }
  }, ROUNDS_TIMEOUT_MS);

  it('renderInline and renderMarkdown on pieces with long plain runs', () => {
    // Long runs of plain text take a path of their own in the real renderer.
    const next = generator(99);
    const longTokens = [...inlineTokens, 'x'.repeat(300), '日本語'.repeat(120), ' '.repeat(260), '| '.repeat(150)];
    for (let round = 0; round < 2000; round++) {
      const piece = randomText(next, longTokens, 8);
      expect(renderInline(piece), JSON.stringify(piece)).toBe(refInline(piece));
      const doc = randomText(next, lineTokens, 2) + piece + '\n' + randomText(next, longTokens, 6);
      expect(renderMarkdown(doc), JSON.stringify(doc)).toBe(refRender(doc));
    }
  }, ROUNDS_TIMEOUT_MS);

  it('isTableSeparator and splitTableRow on random rows', () => {
    const next = generator(7);
    const rowTokens = ['|', '|', '-', '---', '----', ':', ' ', '\u3000', '\t', 'a', '`'];
    for (let round = 0; round < 20000; round++) {
      const row = randomText(next, rowTokens, 10);
      expect(isTableSeparator(row), JSON.stringify(row)).toBe(SEPARATOR.test(row));
      expect(splitTableRow(row), JSON.stringify(row)).toEqual(refSplit(row));
    }
  }, ROUNDS_TIMEOUT_MS);

  it('renderMarkdown on random documents', () => {
    const next = generator(31);
    for (let round = 0; round < 10000; round++) {
      const lines: string[] = [];
      const count = 1 + Math.floor(next() * 6);
      for (let k = 0; k < count; k++) {
        lines.push(randomText(next, lineTokens, 1) + randomText(next, lineTokens, 1) + randomText(next, inlineTokens, 4));
      }
      const text = lines.join(next() < 0.8 ? '\n' : '\r\n');
      expect(renderMarkdown(text), JSON.stringify(text)).toBe(refRender(text));
    }
  }, ROUNDS_TIMEOUT_MS);
});
