// @vitest-environment node
// The shells embed the built folder as it is, so its shape is part of the
// page's contract: one document, one script, one style sheet, nothing else.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { Window } from 'happy-dom';

const root = resolve(__dirname, '..');
let outDir = '';
let files: string[] = [];
let script = '';
let sheet = '';
let doc: Document;

function listFiles(dir: string, prefix = ''): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? listFiles(join(dir, entry.name), `${prefix}${entry.name}/`) : [`${prefix}${entry.name}`],
  );
}

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), 'tomeliq-dist-'));
  await build({ root, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
  files = listFiles(outDir).sort();
  script = files.find((f) => f.endsWith('.js')) ?? '';
  sheet = files.find((f) => f.endsWith('.css')) ?? '';
  const window = new Window();
  window.document.write(readFileSync(join(outDir, 'index.html'), 'utf8'));
  doc = window.document as unknown as Document;
}, 60_000);

afterAll(() => {
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

describe('built page', () => {
  it('holds the document, one script and one style sheet under assets/', () => {
    expect(script).toMatch(/^assets\/[^/]+\.js$/);
    expect(sheet).toMatch(/^assets\/[^/]+\.css$/);
    expect(files).toEqual([script, sheet, 'index.html'].sort());
  });

  it('loads the script as a module with crossorigin from the head, and links the style sheet', () => {
    const scripts = [...doc.querySelectorAll('script')];
    expect(scripts).toHaveLength(1);
    const tag = scripts[0]!;
    expect(tag.parentElement?.tagName).toBe('HEAD');
    expect(tag.getAttribute('type')).toBe('module');
    expect(tag.hasAttribute('crossorigin')).toBe(true);
    expect(tag.getAttribute('src')).toBe(`/${script}`);

    const links = [...doc.querySelectorAll('link')];
    expect(links.map((l) => [l.getAttribute('rel'), l.getAttribute('href'), l.parentElement?.tagName])).toEqual([
      ['stylesheet', `/${sheet}`, 'HEAD'],
    ]);
  });

  it('is the Japanese document with only the empty mount in its body', () => {
    expect(doc.documentElement.getAttribute('lang')).toBe('ja');
    expect(doc.title).toBe('Tomeliq');
    expect(doc.querySelector('meta[charset]')?.getAttribute('charset')?.toLowerCase()).toBe('utf-8');
    expect(doc.querySelector('meta[name="viewport"]')?.getAttribute('content')).toBe(
      'width=device-width, initial-scale=1.0',
    );
    const body = [...doc.body.children];
    expect(body.map((e) => `${e.tagName.toLowerCase()}#${e.id}`)).toEqual(['div#app']);
    expect(body[0]!.childNodes).toHaveLength(0);
  });

  it('loads nothing from elsewhere', () => {
    const css = readFileSync(join(outDir, sheet), 'utf8');
    // The one media rule is the print style sheet: paper, not another screen theme.
    expect(css.replace(/@media print\b/g, '')).not.toMatch(/url\(|@import|@font-face|@media/);
    const js = readFileSync(join(outDir, script), 'utf8');
    // An import's "from" follows a name or a brace, never a hyphen as in an id ("digest-from").
    expect(js).not.toMatch(/\bimport\s*\(|\bimport\s+[\w{*]|(?<![\w$-])from\s*["']/);
  });
});
