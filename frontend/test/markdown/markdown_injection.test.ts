import { describe, expect, it } from 'vitest';
import { renderMarkdown } from '../../src/markdown/markdown';

// The only elements and attributes the renderer may produce. Anything else in
// the parsed preview came from the report and is an injection.
const allowed: Record<string, Record<string, (value: string) => boolean>> = {
  P: { class: (v) => v === 'md-empty' },
  BR: {}, HR: {}, PRE: {}, TABLE: {}, THEAD: {}, TBODY: {}, TR: {}, TH: {}, TD: {},
  BLOCKQUOTE: {}, UL: {}, OL: {}, SPAN: {}, STRONG: {}, DEL: {}, EM: {},
  H1: {}, H2: {}, H3: {}, H4: {}, H5: {}, H6: {},
  CODE: { class: (v) => /^lang-\w+$/.test(v) },
  LI: { class: (v) => v === 'md-task' },
  INPUT: { type: (v) => v === 'checkbox', disabled: (v) => v === '', checked: (v) => v === '' },
  A: {
    href: (v) => /^(https?:\/\/|mailto:)/i.test(v),
    target: (v) => v === '_blank',
    rel: (v) => v === 'noopener noreferrer',
  },
};

function preview(report: string): HTMLElement {
  const pane = document.createElement('div');
  pane.innerHTML = renderMarkdown(report);
  return pane;
}

// happy-dom decodes only &quot; and &amp; in attribute values, where a browser
// decodes every character reference in one pass; so the address is read from
// the markup the way a browser reads it.
function hrefAsBrowserReads(markup: string): string | undefined {
  const raw = /<a href="([^"]*)"/.exec(markup)?.[1];
  const named: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
  return raw?.replace(/&(?:#(\d+)|#x([0-9a-f]+)|(amp|lt|gt|quot|apos));/gi, (ref, dec, hex, name) => {
    if (dec) return String.fromCodePoint(Number(dec));
    if (hex) return String.fromCodePoint(parseInt(hex, 16));
    return named[name.toLowerCase()] ?? ref;
  });
}

function injected(pane: HTMLElement): string[] {
  const found: string[] = [];
  for (const el of Array.from(pane.querySelectorAll('*'))) {
    const rules = allowed[el.tagName];
    if (!rules) {
      found.push(`element ${el.tagName}`);
      continue;
    }
    for (const attr of Array.from(el.attributes)) {
      const ok = rules[attr.name];
      if (!ok || !ok(attr.value)) found.push(`${el.tagName} ${attr.name}="${attr.value}"`);
    }
  }
  return found;
}

const payloads = [
  '<script>alert(1)</script>',
  '<img src=x onerror=alert(1)>',
  '<svg onload=alert(1)>',
  '<iframe src="data:text/html,<script>alert(1)</script>"></iframe>',
  '<a href="javascript:alert(1)">x</a>',
  '<style>*{display:none}</style>',
  '</p></code></pre><script>alert(1)</script>',
  '<!-- x --><![CDATA[ y ]]>',
  '" onmouseover="alert(1)',
  "' onfocus='alert(1)' autofocus='",
  '&lt;script&gt;alert(1)&lt;/script&gt;',
  '&#60;img src=x onerror=alert(1)&#62;',
  '&#x3C;b&#x3E;',
];

// Each payload placed in every spot where report text reaches the preview.
const spots: Array<[spot: string, wrap: (p: string) => string]> = [
  ['paragraph', (p) => p],
  ['heading', (p) => '## ' + p],
  ['quote', (p) => '> ' + p],
  ['bullet item', (p) => '- ' + p],
  ['task item', (p) => '- [x] ' + p],
  ['numbered item', (p) => '1. ' + p],
  ['code span', (p) => 'a `' + p + '` b'],
  ['fence', (p) => '```\n' + p + '\n```'],
  ['unclosed fence', (p) => '```js\n' + p],
  ['strong', (p) => '**' + p + '**'],
  ['emphasis', (p) => '*' + p + '*'],
  ['link text', (p) => '[' + p + '](https://example.com/)'],
  ['table header', (p) => '| ' + p + ' | b |\n|---|---|'],
  ['table cell', (p) => '| a | b |\n|---|---|\n| ' + p + ' | c |'],
];

describe('injection through report text', () => {
  for (const [spot, wrap] of spots) {
    it.each(payloads)(`${spot}: %j adds nothing`, (payload) => {
      expect(injected(preview(wrap(payload)))).toEqual([]);
    });
  }

  it.each(payloads)('%j shows as its own characters', (payload) => {
    expect(preview(payload).textContent).toBe(payload);
    expect(preview('```\n' + payload + '\n```').textContent).toBe(payload);
  });
});

// Every mix of letter case, so that no case-sensitive check lets one through.
function everyCase(word: string): string[] {
  let out = [''];
  for (const ch of word) {
    const lower = ch.toLowerCase();
    const upper = ch.toUpperCase();
    out = out.flatMap((head) => (lower === upper ? [head + ch] : [head + lower, head + upper]));
  }
  return out;
}

describe('link addresses', () => {
  const blocked = [
    ...everyCase('javascript:').map((s) => s + 'alert(1)'),
    ...everyCase('data:').map((s) => s + 'text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg=='),
    ...everyCase('vbscript:').map((s) => s + 'msgbox'),
    'file:///etc/passwd',
    '//evil.example/x',
    '&#106;avascript:alert(1)',
    '&#x6A;avascript:alert(1)',
    'java&#09;script:alert(1)',
    '%6Aavascript:alert(1)',
    'http:alert(1)',
    '\u3000javascript:alert(1)',
    '`https://x`',
  ];

  it(`never links ${blocked.length} script, data and other addresses`, () => {
    for (const address of blocked) {
      const pane = preview('[click](' + address + ')');
      expect(pane.querySelector('a'), address).toBeNull();
      expect(injected(pane), address).toEqual([]);
    }
  });

  it('shows a refused address as text after the link text', () => {
    expect(preview('[click](JaVaScRiPt:alert(1))').textContent).toBe('click (JaVaScRiPt:alert(1))');
    expect(preview('[x](data:text/html,hi)').textContent).toBe('x (data:text/html,hi)');
  });

  const linked = [
    ...everyCase('http://').map((s) => s + 'example.com/'),
    ...everyCase('https://').map((s) => s + 'example.com/'),
    ...everyCase('mailto:').map((s) => s + 'a@example.com'),
  ];

  it(`links every case of http, https and mailto (${linked.length} addresses)`, () => {
    for (const address of linked) {
      const anchors = preview('[x](' + address + ')').querySelectorAll('a');
      expect(anchors.length, address).toBe(1);
      expect(anchors[0]!.getAttribute('href'), address).toBe(address);
    }
  });

  // Addresses that carry quotes, angle brackets or markup still give one
  // anchor with exactly its three attributes.
  it.each([
    ['https://a"onmouseover="alert(1)', 'https://a"onmouseover="alert(1'],
    ["https://a'onmouseover='alert(1)", "https://a'onmouseover='alert(1"],
    ['https://a"><script>alert(1)</script>', 'https://a"><script>alert(1'],
    ['https://a/?q=<img/src=x/onerror=alert(1)>', 'https://a/?q=<img/src=x/onerror=alert(1'],
    ['https://a/&quot;x', 'https://a/&quot;x'],
    ['https://a/`"onclick="x`', 'https://a/<code>"onclick="x</code>'],
  ])('%j', (address, href) => {
    const pane = preview('[t](' + address + ')');
    expect(injected(pane)).toEqual([]);
    const anchors = pane.querySelectorAll('a');
    expect(anchors.length).toBe(1);
    expect(anchors[0]!.getAttributeNames().sort()).toEqual(['href', 'rel', 'target']);
    expect(hrefAsBrowserReads(renderMarkdown('[t](' + address + ')'))).toBe(href);
  });

  it('escapes markup in link text and addresses inside table cells and lists', () => {
    const report =
      '| [<b>x</b>](javascript:alert(1)) | [ok](https://e.x/"a) |\n|---|---|\n' +
      '| [<img src=x onerror=alert(1)>](https://e.x) | y |\n\n' +
      '- [<svg onload=alert(1)>](mailto:a@b.c)\n' +
      '> [q](data:text/html,<script>alert(1)</script>)';
    expect(injected(preview(report))).toEqual([]);
  });
});
