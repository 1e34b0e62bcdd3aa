import { describe, expect, it } from 'vitest';
import { escapeHtml } from '../../src/markdown/escape';
import { renderInline } from '../../src/markdown/inline';
import { renderMarkdown } from '../../src/markdown/markdown';
import { isTableSeparator, splitTableRow } from '../../src/markdown/tables';

const EMPTY = '<p class="md-empty">（内容がありません）</p>';
const A = (href: string, text: string) => `<a href="${href}" target="_blank" rel="noopener noreferrer">${text}</a>`;
const UNCHECKED = '<input type="checkbox" disabled/>';
const CHECKED = '<input type="checkbox" checked disabled/>';
const table = (head: string[], body?: string[][]) =>
  '<table><thead><tr>' +
  head.map((c) => `<th>${c}</th>`).join('') +
  '</tr></thead>' +
  (body ? '<tbody>' + body.map((r) => '<tr>' + r.map((c) => `<td>${c}</td>`).join('') + '</tr>').join('') + '</tbody>' : '') +
  '</table>';

type Case = [name: string, input: string, html: string];

// Whole documents, grouped by the block form they exercise.
const blockCases: Record<string, Case[]> = {
  'empty text': [
    ['nothing', '', EMPTY],
    ['spaces and newlines', '  \n\t\n \r\n', EMPTY],
    ['ideographic spaces', '\u3000\u3000\n\u3000', EMPTY],
    ['other white space', '\u00a0\u2028\ufeff\u2003\u000b', EMPTY],
  ],
  'lines': [
    ['two lines make one paragraph', '一行目\n二行目', '<p>一行目<br/>二行目</p>'],
    ['CR LF is one line break', 'a\r\nb', '<p>a<br/>b</p>'],
    ['a lone CR stays in its line', 'a\rb', '<p>a\rb</p>'],
    ['a blank line separates paragraphs', 'a\n\nb', '<p>a</p>\n<p>b</p>'],
    ['a line of ideographic spaces is blank', '前\n\u3000\u3000\n後', '<p>前</p>\n<p>後</p>'],
    ['leading indentation is kept in a paragraph', '    code?', '<p>    code?</p>'],
  ],
  'fenced code': [
    ['plain fence', '```\ncode\n```', '<pre><code>code</code></pre>'],
    ['language word', '```ts\nconst a = 1;\n```', '<pre><code class="lang-ts">const a = 1;</code></pre>'],
    ['language with digits and underscore, trailing white space', '```c_99 \u3000\nx\n```\u3000', '<pre><code class="lang-c_99">x</code></pre>'],
    ['markup and marks show literally', '```\n<b>&"\'</b>\n**x** `y` [a](http://b)\n```',
      '<pre><code>&lt;b&gt;&amp;&quot;&#39;&lt;/b&gt;\n**x** `y` [a](http://b)</code></pre>'],
    ['blank and indented lines kept as they are', '```\na\n\n  b  \n```', '<pre><code>a\n\n  b  </code></pre>'],
    ['no closing line takes the rest', '```\nunclosed\n# not a heading\n- nor a list', '<pre><code>unclosed\n# not a heading\n- nor a list</code></pre>'],
    ['opener alone', '```', '<pre><code></code></pre>'],
    ['empty code', '```\n```', '<pre><code></code></pre>'],
    ['four backquotes do not close', '```\na\n````\nb\n```', '<pre><code>a\n````\nb</code></pre>'],
    ['a closing line takes no language', '```\na\n```js\nb', '<pre><code>a\n```js\nb</code></pre>'],
    ['CR LF inside code', '```\r\na\r\nb\r\n```', '<pre><code>a\nb</code></pre>'],
    ['a lone CR inside code stays', '```\na\rb\n```', '<pre><code>a\rb</code></pre>'],
    ['fence after a paragraph line ends it', 'text\n```\ncode\n```', '<p>text</p>\n<pre><code>code</code></pre>'],
    ['four backquotes are paragraph text', '````\nx', '<p>````<br/>x</p>'],
    ['a language of non-word characters is paragraph text until a real fence',
      '```c++\nx\n```', '<p>```c++<br/>x</p>\n<pre><code></code></pre>'],
    ['a space before the language is no fence', '``` js\nx', '<p>``` js<br/>x</p>'],
    ['a full-width language is no fence', '```ｊｓ', '<p>```ｊｓ</p>'],
    ['an indented fence is no fence', ' ```\nx', '<p> ```<br/>x</p>'],
    ['a quote in the language is no fence', '```js" onclick="x', '<p>```js&quot; onclick=&quot;x</p>'],
  ],
  'headings': [
    ['level 1 in Japanese', '# 見出し', '<h1>見出し</h1>'],
    ['level 6', '###### six', '<h6>six</h6>'],
    ['seven marks are text', '####### seven', '<p>####### seven</p>'],
    ['no white space after the marks', '#見出し', '<p>#見出し</p>'],
    ['an ideographic space opens a heading', '#\u3000日報', '<h1>日報</h1>'],
    ['one space and nothing more is text', '# ', '<p># </p>'],
    ['six marks and one space is text', '###### ', '<p>###### </p>'],
    ['two spaces give an empty heading', '#  ', '<h1></h1>'],
    ['text is trimmed', '##\t\u3000 本文 \u3000', '<h2>本文</h2>'],
    ['closing marks stay', '## title ##', '<h2>title ##</h2>'],
    ['indented marks are text', ' # indented', '<p> # indented</p>'],
    ['inline marks inside', '### **要点** と `code`', '<h3><strong>要点</strong> と <code>code</code></h3>'],
    ['a line separator in the text is no heading', '# a\u2028b', '<p># a\u2028b</p>'],
    ['a CR in the text is no heading', '# a\rb', '<p># a\rb</p>'],
    ['a CR in the white space is allowed', '# \ra', '<h1>a</h1>'],
    ['a heading ends a paragraph', 'a\n# h', '<p>a</p>\n<h1>h</h1>'],
  ],
  'thematic breaks': [
    ['dashes', '---', '<hr/>'],
    ['stars', '***', '<hr/>'],
    ['underscores', '___', '<hr/>'],
    ['surrounded by white space', '  -----\t', '<hr/>'],
    ['surrounded by ideographic spaces', '\u3000***\u3000', '<hr/>'],
    ['two dashes are text', '--', '<p>--</p>'],
    ['mixed marks are text', '-*-', '<p>-*-</p>'],
    ['a letter after underscores is text', '___a', '<p>___a</p>'],
    ['spaced dashes are a bullet item', '- - -', '<ul><li>- -</li></ul>'],
    ['spaced stars are a bullet item with emphasis', '* * *', '<ul><li><em> </em></li></ul>'],
    ['dashes under a paragraph are a break, not a heading', 'para\n---', '<p>para</p>\n<hr/>'],
  ],
  'tables': [
    ['header, separator and body', '| a | b |\n|---|---|\n| 1 | 2 |', table(['a', 'b'], [['1', '2']])],
    ['no body', 'a|b\n---|---', table(['a', 'b'])],
    ['a short body row gets empty cells', '|a|b|\n|---|---|\n|1|', table(['a', 'b'], [['1', '']])],
    ['a long body row loses cells', '|a|b|\n|---|---|\n|1|2|3|', table(['a', 'b'], [['1', '2']])],
    ['alignment colons have no effect', '| L | C | R |\n|:---|:---:|---:|\n|1|2|3|', table(['L', 'C', 'R'], [['1', '2', '3']])],
    ['the separator\'s cell count does not matter', 'a|b|c\n---|---\nx|y|z', table(['a', 'b', 'c'], [['x', 'y', 'z']])],
    ['one column is no table', '|a|\n|---|', '<p>|a|<br/>|---|</p>'],
    ['two dashes spoil the separator', 'a|b\n--|--', '<p>a|b<br/>--|--</p>'],
    ['a blank line ends the table', '|a|b|\n|---|---|\n|1|2|\n\n|3|4|', table(['a', 'b'], [['1', '2']]) + '\n<p>|3|4|</p>'],
    ['a line of blanks ends it too', '|a|b|\n|---|---|\n\u3000\n|3|4|', table(['a', 'b']) + '\n<p>|3|4|</p>'],
    ['a line without a pipe ends the table', '|a|b|\n|---|---|\n|1|2|\ntext', table(['a', 'b'], [['1', '2']]) + '\n<p>text</p>'],
    ['a body row may look like another block', '|a|b|\n|---|---|\n# x | - y', table(['a', 'b'], [['# x', '- y']])],
    ['a pipe inside a code span splits', '| `b|c` |\n|---|---|', table(['`b', 'c`'])],
    ['a pipe after a backslash splits', 'a\\|b\n---|---', table(['a\\', 'b'])],
    ['inline marks in cells', '| **a** | b |\n|---|---|\n| [l](https://x.y) | ~~d~~ |',
      table(['<strong>a</strong>', 'b'], [[A('https://x.y', 'l'), '<del>d</del>']])],
    ['Japanese cells, full-width digits', '| 日付 | 内容 |\n| --- | --- |\n| １日 | 会議 |', table(['日付', '内容'], [['１日', '会議']])],
    ['a table ends a paragraph', 'text\n|a|b|\n|---|---|', '<p>text</p>\n' + table(['a', 'b'])],
    ['a pipe line without a separator is paragraph text', 'a|b\nc', '<p>a|b<br/>c</p>'],
    ['a header that looks like a quote is a table', '> a | b\n---|---', table(['&gt; a', 'b'])],
  ],
  'block quotes': [
    ['one line', '> 引用', '<blockquote>引用</blockquote>'],
    ['lines joined by breaks', '> a\n> b', '<blockquote>a<br/>b</blockquote>'],
    ['only one white space after the mark goes', '>a\n  >  b', '<blockquote>a<br/> b</blockquote>'],
    ['an ideographic space after the mark', '>\u3000引用', '<blockquote>引用</blockquote>'],
    ['quotes do not nest', '> > nested', '<blockquote>&gt; nested</blockquote>'],
    ['an empty quote line', '>', '<blockquote></blockquote>'],
    ['a line without the mark ends it', '> a\nb', '<blockquote>a</blockquote>\n<p>b</p>'],
    ['a quote ends a paragraph', 'text\n> q', '<p>text</p>\n<blockquote>q</blockquote>'],
    ['inline marks inside', '> **強調**', '<blockquote><strong>強調</strong></blockquote>'],
  ],
  'bullet lists': [
    ['all three marks', '- a\n* b\n+ c', '<ul><li>a</li><li>b</li><li>c</li></ul>'],
    ['an ideographic space after the mark', '-\u3000項目', '<ul><li>項目</li></ul>'],
    ['no white space after the mark is text', '-a', '<p>-a</p>'],
    ['indentation is ignored', '  -   a\n- b', '<ul><li>a</li><li>b</li></ul>'],
    ['a blank line gives two lists', '- a\n\n- b', '<ul><li>a</li></ul>\n<ul><li>b</li></ul>'],
    ['no continuation lines', '- a\n  continued', '<ul><li>a</li></ul>\n<p>  continued</p>'],
    ['an unchecked task', '- [ ] 未完了', `<ul><li class="md-task">${UNCHECKED}<span>未完了</span></li></ul>`],
    ['checked tasks', '- [x] 完了\n- [X] Done', `<ul><li class="md-task">${CHECKED}<span>完了</span></li><li class="md-task">${CHECKED}<span>Done</span></li></ul>`],
    ['a task mark ending the line is a plain item', '- [ ]', '<ul><li>[ ]</li></ul>'],
    ['one more space gives an empty task', '- [ ] ', `<ul><li class="md-task">${UNCHECKED}<span></span></li></ul>`],
    ['an ideographic space after the task mark', '- [x]\u3000済み', `<ul><li class="md-task">${CHECKED}<span>済み</span></li></ul>`],
    ['other marks in brackets are text', '- [y] no', '<ul><li>[y] no</li></ul>'],
    ['no space after the task mark is text', '- [x]a', '<ul><li>[x]a</li></ul>'],
    ['a CR in the task text makes a plain item', '- [ ] a\rb', '<ul><li>[ ] a\rb</li></ul>'],
    ['inline marks in a task', '- [ ] **a** `b`', `<ul><li class="md-task">${UNCHECKED}<span><strong>a</strong> <code>b</code></span></li></ul>`],
    ['a numbered line ends the list', '- a\n1. b', '<ul><li>a</li></ul>\n<ol><li>b</li></ol>'],
    ['a list ends a paragraph', 'a\n- b', '<p>a</p>\n<ul><li>b</li></ul>'],
  ],
  'numbered lists': [
    ['two items', '1. one\n2. two', '<ol><li>one</li><li>two</li></ol>'],
    ['numbers are not kept', '3. three\n10. ten', '<ol><li>three</li><li>ten</li></ol>'],
    ['indentation and an ideographic space', '  12.\u3000項目', '<ol><li>項目</li></ol>'],
    ['an empty item', '1. ', '<ol><li></li></ol>'],
    ['a parenthesis is text', '1) a', '<p>1) a</p>'],
    ['no white space after the point is text', '1.a', '<p>1.a</p>'],
    ['a point ending the line is text', '1.', '<p>1.</p>'],
    ['full-width digits are text', '１. 全角', '<p>１. 全角</p>'],
    ['a bullet line ends the list', '1. a\n- b', '<ol><li>a</li></ol>\n<ul><li>b</li></ul>'],
    ['a list ends a paragraph', 'a\n1. b', '<p>a</p>\n<ol><li>b</li></ol>'],
  ],
  'paragraphs': [
    ['a hash without space continues', 'a\n#h', '<p>a<br/>#h</p>'],
    ['four backquotes continue', 'a\n````', '<p>a<br/>````</p>'],
    ['a table ends a paragraph only with its separator', 'x\na|b\n---|---', '<p>x</p>\n' + table(['a', 'b'])],
    ['a daily report', '# 日報\n\n今日は**会議**でした。\n明日は~~休み~~出社。\n\n- [x] 資料作成\n- [ ] 共有',
      '<h1>日報</h1>\n<p>今日は<strong>会議</strong>でした。<br/>明日は<del>休み</del>出社。</p>\n' +
      `<ul><li class="md-task">${CHECKED}<span>資料作成</span></li><li class="md-task">${UNCHECKED}<span>共有</span></li></ul>`],
  ],
};

// One piece of a line through the inline rules.
const inlineCases: Record<string, Array<[input: string, html: string]>> = {
  'code spans': [
    ['`<b>`', '<code>&lt;b&gt;</code>'],
    ['`a` and `b`', '<code>a</code> and <code>b</code>'],
    ['``', '``'],
    ['`a', '`a'],
    ['```a```', '``<code>a</code>``'],
    ['`a``b`', '<code>a</code><code>b</code>'],
    ['`**x** ~~y~~ *z*`', '<code>**x** ~~y~~ *z*</code>'],
    ['`[a](http://b)`', '<code>[a](http://b)</code>'],
    ['`&amp;`', '<code>&amp;amp;</code>'],
    ['**`a`**', '<strong><code>a</code></strong>'],
    ['*a `*` b*', '<em>a <code>*</code> b</em>'],
  ],
  'escaping': [
    ['<script>alert("x")</script>', '&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;'],
    ["a & b's", 'a &amp; b&#39;s'],
    ['&lt;', '&amp;lt;'],
    ['日本語のテキスト', '日本語のテキスト'],
  ],
  'links': [
    ['[サイト](https://example.com/)', A('https://example.com/', 'サイト')],
    ['[a](http://x.y/p)', A('http://x.y/p', 'a')],
    ['[a](HTTP://X.Y)', A('HTTP://X.Y', 'a')],
    ['[a](HtTpS://x)', A('HtTpS://x', 'a')],
    ['[mail](mailto:a@b.c)', A('mailto:a@b.c', 'mail')],
    ['[mail](MailTo:a@b.c)', A('MailTo:a@b.c', 'mail')],
    ['[a](http://x?a=1&b=2)', A('http://x?a=1&amp;b=2', 'a')],
    ['[a](ftp://x)', 'a (ftp://x)'],
    ['[a](/relative)', 'a (/relative)'],
    ['[a](http:x)', 'a (http:x)'],
    ['[a](javascript:alert(1))', 'a (javascript:alert(1))'],
    ['[a](http://x y)', '[a](http://x y)'],
    ['[](http://x)', '[](http://x)'],
    ['[a]()', '[a]()'],
    ['[a] (http://x)', '[a] (http://x)'],
    ['![img](http://x/y.png)', '!' + A('http://x/y.png', 'img')],
    ['[[a](http://x)', A('http://x', '[a')],
    ['[a](http://x)[b](https://y)', A('http://x', 'a') + A('https://y', 'b')],
    ['[a](http://x))', A('http://x', 'a') + ')'],
    ['[a](b)(c)', 'a (b)(c)'],
    ['[a](http://x "t")', '[a](http://x &quot;t&quot;)'],
    ['[**太字**](https://x)', A('https://x', '<strong>太字</strong>')],
    ['[a [b](http://x)', A('http://x', 'a [b')],
    ['[a](b [c](http://d)', '[a](b ' + A('http://d', 'c')],
    // Links come first: a refused link's text joins the marks around it.
    ['~[~a](x)~[~b](y)', '<del>a (x)</del>b (y)'],
    ['*[*a](x)*[*b](y)', '<strong>a (x)</strong>b (y)'],
  ],
  'strong': [
    ['**太字**', '<strong>太字</strong>'],
    ['** a **', '<strong> a </strong>'],
    ['**a** **b**', '<strong>a</strong> <strong>b</strong>'],
    ['**a*b**', '**a*b**'],
    ['****', '****'],
    ['**a', '**a'],
    ['***a***', '<em><strong>a</strong></em>'],
  ],
  'strike-through': [
    ['~~消す~~', '<del>消す</del>'],
    ['~~a~b~~', '~~a~b~~'],
    ['~a~', '~a~'],
    ['~~~a~~~', '~<del>a</del>~'],
    ['~~a~~ and ~~b~~', '<del>a</del> and <del>b</del>'],
  ],
  'emphasis': [
    ['*強調*です', '<em>強調</em>です'],
    ['a*b*c', 'a<em>b</em>c'],
    ['* a *', '<em> a </em>'],
    ['*a*b*c*', '<em>a</em>b<em>c</em>'],
    ['*a* *b*', '<em>a</em> <em>b</em>'],
    ['*a**', '*a**'],
    ['**a*', '**a*'],
    ['*a\nb*', '*a\nb*'],
    ['_a_ __b__', '_a_ __b__'],
    ['*', '*'],
  ],
};

describe('renderMarkdown', () => {
  for (const [group, cases] of Object.entries(blockCases)) {
    it.each(cases)(`${group}: %s`, (_name, input, html) => {
      expect(renderMarkdown(input)).toBe(html);
    });
  }
});

describe('renderInline', () => {
  for (const [group, cases] of Object.entries(inlineCases)) {
    it.each(cases)(`${group}: %j`, (input, html) => {
      expect(renderInline(input)).toBe(html);
    });
  }

  it('keeps a typed NUL sequence that looks like a held code span as text', () => {
    expect(renderInline('\0CODE0\0 `x`')).toBe('\0CODE0\0 <code>x</code>');
    expect(renderInline('\0CODE7\0')).toBe('\0CODE7\0');
    expect(renderInline('a\0b')).toBe('a\0b');
  });
});

describe('output text', () => {
  // Long plain text and text dense with markup characters take different
  // ways into the output; both must keep every code unit.
  const plain = 'あ'.repeat(300);
  const dense = 'あ&'.repeat(200);
  const denseOut = 'あ&amp;'.repeat(200);

  it('keeps lone surrogates and a leading byte order mark as they are', () => {
    expect(renderInline('\ud800' + plain)).toBe('\ud800' + plain);
    expect(renderInline('\ud800' + dense)).toBe('\ud800' + denseOut);
    expect(renderInline(dense + '\udc00 `x`')).toBe(denseOut + '\udc00 <code>x</code>');
    expect(renderMarkdown('x\udc00' + dense)).toBe('<p>x\udc00' + denseOut + '</p>');
    expect(renderInline('\ufeff' + plain)).toBe('\ufeff' + plain);
    expect(renderInline('\ufeff' + dense)).toBe('\ufeff' + denseOut);
    expect(renderInline('\ud83d\ude00' + dense)).toBe('\ud83d\ude00' + denseOut);
  });

  it('keeps surrogate pairs whole in a long preview', () => {
    // Long enough to be turned into text in several slices, with pairs
    // falling on every offset.
    for (const filler of ['&', '&<', '&<>']) {
      const emoji = '\ud83d\ude00';
      const out = renderInline((emoji + filler).repeat(20000));
      expect(out).toBe((emoji + escapeHtml(filler)).repeat(20000));
    }
  });

  it('does not carry anything over from one rendering to the next', () => {
    const big = ('# 見出し\n\n' + '本文 **強調** `code` <tag>\n'.repeat(50) + '\n| a | b |\n|---|---|\n| 1 | 2 |\n\n').repeat(400);
    const first = renderMarkdown(big);
    expect(renderMarkdown('短い')).toBe('<p>短い</p>');
    expect(renderInline('a & b')).toBe('a &amp; b');
    expect(renderMarkdown(big)).toBe(first);
  });
});

describe('white space', () => {
  const inSet = [
    '\t', '\u000b', '\f', '\r', ' ', '\u00a0', '\u1680', '\u2000', '\u2005', '\u200a',
    '\u2028', '\u2029', '\u202f', '\u205f', '\u3000', '\ufeff',
  ];
  const lookalikes = ['\u200b', '\u180e', '\u0085', '\u2060', '\u3164', '\u00ad', '\u0000', '\u001c'];

  it.each(inSet.map((c) => [c.codePointAt(0)!.toString(16), c]))('U+%s opens a heading and is blank', (_hex, c) => {
    expect(renderMarkdown('#' + c + 'x')).toBe('<h1>x</h1>');
    expect(renderMarkdown(c + c)).toBe(EMPTY);
    expect(splitTableRow(c + '|a' + c + '|' + c)).toEqual(['a']);
  });

  it.each(lookalikes.map((c) => [c.codePointAt(0)!.toString(16), c]))('U+%s is ordinary text', (_hex, c) => {
    expect(renderMarkdown('#' + c + 'x')).toBe('<p>#' + c + 'x</p>');
    expect(renderMarkdown(c)).toBe('<p>' + c + '</p>');
    expect(renderMarkdown('-' + c + 'x')).toBe('<p>-' + c + 'x</p>');
  });
});

describe('isTableSeparator', () => {
  it.each([
    '---|---',
    '|---|---|',
    ' | :--- | ---: | ',
    ':---:|:---:',
    '---|---|---|',
    '|---|---',
    '---|--- |',
    '\u3000|-----|---|\u3000',
  ])('accepts %j', (line) => {
    expect(isTableSeparator(line)).toBe(true);
  });

  it.each([
    '',
    '---',
    '|---|',
    '|---| ',
    '--|--',
    '---|--',
    '|---||---|',
    '---|---|x',
    'a|b',
    '::---|---',
    '---::|---',
    '--- ---|---',
    '-- -|---',
    '|||',
    '---|---||',
    '---|:-:',
  ])('rejects %j', (line) => {
    expect(isTableSeparator(line)).toBe(false);
  });
});

describe('splitTableRow', () => {
  it.each<[string, string[]]>([
    ['| a | b |', ['a', 'b']],
    ['a|b', ['a', 'b']],
    ['|a|', ['a']],
    ['|', ['']],
    ['||', ['']],
    ['| a ||', ['a', '']],
    ['|| a |', ['', 'a']],
    ['\u3000| 日付 |\u3000内容\u3000|\u3000', ['日付', '内容']],
    ['`a|b`', ['`a', 'b`']],
    ['a\\|b', ['a\\', 'b']],
    ['a | | b', ['a', '', 'b']],
  ])('%j', (line, cells) => {
    expect(splitTableRow(line)).toEqual(cells);
  });
});

describe('escapeHtml', () => {
  it.each([
    ['&<>"\'', '&amp;&lt;&gt;&quot;&#39;'],
    ['&amp;', '&amp;amp;'],
    ['&#39;', '&amp;#39;'],
    ['日本語', '日本語'],
    ['', ''],
    ['a<b>c', 'a&lt;b&gt;c'],
  ])('%j', (text, escaped) => {
    expect(escapeHtml(text)).toBe(escaped);
  });
});
