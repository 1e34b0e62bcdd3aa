// The style sheet's cascade where rules compete: state classes against
// component rules, layers against each other, the editor font variables.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { mountPage } from '../../src/app/startup';
import { pageState, resetPageState } from '../../src/app/page_state';
import { applyFontSettings } from '../../src/app/views';

const css = readFileSync(resolve(__dirname, '../../src/style.css'), 'utf8');

function byId(id: string): HTMLElement {
  return document.getElementById(id)!;
}

function add(parent: Element, markup: string): HTMLElement {
  const holder = document.createElement('div');
  holder.innerHTML = markup;
  const node = holder.firstElementChild as HTMLElement;
  parent.append(node);
  return node;
}

function style(node: Element): CSSStyleDeclaration {
  return getComputedStyle(node);
}

beforeAll(() => {
  const sheet = document.createElement('style');
  sheet.textContent = css;
  document.head.append(sheet);
});

beforeEach(() => {
  resetPageState();
  document.documentElement.removeAttribute('style');
  document.body.innerHTML = '<div id="app"></div>';
  mountPage();
});

describe('hidden wins over every display rule', () => {
  const cases: Array<{ name: string; node: () => HTMLElement; shown: string }> = [
    { name: 'segmented group', node: () => byId('preview-toggle-group'), shown: 'inline-flex' },
    { name: 'preview pane', node: () => byId('markdown-preview'), shown: 'block' },
    { name: 'context menu', node: () => byId('context-menu'), shown: 'block' },
    { name: 'settings backdrop', node: () => byId('settings-modal'), shown: 'flex' },
    { name: 'copy button', node: () => byId('btn-copy-monthly'), shown: 'inline-flex' },
    { name: 'editor', node: () => byId('report-editor'), shown: 'block' },
    {
      name: 'navigator item',
      node: () => add(byId('month-list'), '<button class="nav-item monthly-item active">x</button>'),
      shown: 'flex',
    },
    { name: 'icon button', node: () => byId('btn-open-folder'), shown: 'flex' },
  ];

  it.each(cases)('$name', ({ node, shown }) => {
    const el = node();
    el.classList.add('hidden');
    expect(style(el).display).toBe('none');
    el.classList.remove('hidden');
    expect(style(el).display).toBe(shown);
  });
});

describe('state classes', () => {
  it('folds a collapsed month and turns its chevron', () => {
    const group = add(
      byId('month-list'),
      '<div class="month-group"><button class="month-header"><span class="month-header-left"><span class="chevron">▾</span></span></button><div class="month-items"></div></div>',
    );
    const items = group.querySelector('.month-items')!;
    const chevron = group.querySelector('.chevron')!;
    expect(style(items).display).toBe('flex');
    group.classList.add('collapsed');
    expect(style(items).display).toBe('none');
    expect(style(chevron).transform).toBe('rotate(-90deg)');
  });

  it.each([
    { name: 'daily item', cls: 'nav-item', background: 'transparent', active: false },
    { name: 'active daily item', cls: 'nav-item active', background: '#e0ecff', active: true },
    { name: 'monthly item', cls: 'nav-item monthly-item', background: '#fffbeb', active: false },
    { name: 'active monthly item', cls: 'nav-item monthly-item active', background: '#fef3c7', active: true },
  ])('$name', ({ cls, background, active }) => {
    const item = add(byId('month-list'), `<button class="${cls}"><span class="nav-date">12/20</span></button>`);
    expect(style(item).backgroundColor).toBe(background);
    expect(style(item).fontWeight === '600').toBe(active || cls.includes('monthly-item'));
  });

  it('colours the save status while dirty', () => {
    const status = byId('save-status');
    expect(style(status).color).toBe('#15803d');
    status.classList.add('dirty');
    expect(style(status).color).toBe('#d97706');
  });

  it('lets code inside a fence drop the inline code background', () => {
    const pane = byId('markdown-preview');
    pane.innerHTML = '<p><code>x</code></p><pre><code>y</code></pre>';
    const [inline, fenced] = [...pane.querySelectorAll('code')];
    expect(style(inline!).backgroundColor).toBe('#f1f5f9');
    expect(style(fenced!).backgroundColor).toBe('transparent');
  });
});

describe('layers and fixed parts', () => {
  it('stacks toasts over the context menu over the settings dialog, and lets clicks through toasts', () => {
    const z = (id: string) => Number(style(byId(id)).zIndex);
    expect(z('settings-modal')).toBeLessThan(z('context-menu'));
    expect(z('context-menu')).toBeLessThan(z('toast-container'));
    const toast = add(byId('toast-container'), '<div class="toast error">x</div>');
    expect(style(byId('toast-container')).pointerEvents).toBe('none');
    expect(style(toast).backgroundColor).toBe('#991b1b');
  });

  it('keeps the sidebar width and never scrolls the page as a whole', () => {
    const sidebar = document.querySelector('.sidebar')!;
    expect(style(sidebar).width).toBe('272px');
    expect(style(sidebar).flexShrink).toBe('0');
    for (const node of [document.documentElement, document.body, byId('app')]) {
      expect(style(node).overflow).toBe('hidden');
    }
    expect(style(byId('month-list')).overflowY).toBe('auto');
  });

  it('cuts a long path and a long navigator title with an ellipsis', () => {
    const item = add(byId('month-list'), '<button class="nav-item"><span class="nav-title">t</span></button>');
    for (const node of [byId('file-path-display'), item.firstElementChild!]) {
      const s = style(node);
      expect([s.whiteSpace, s.overflow, s.textOverflow], node.className).toEqual(['nowrap', 'hidden', 'ellipsis']);
    }
  });
});

describe('editor font', () => {
  it('editor and preview follow the applied font settings', () => {
    pageState.config.fontFamily = 'BIZ UDゴシック';
    pageState.config.fontSize = 20;
    applyFontSettings();
    for (const id of ['report-editor', 'markdown-preview']) {
      const s = style(byId(id));
      expect(s.fontFamily, id).toContain('BIZ UDゴシック');
      expect(s.fontSize, id).toBe('20px');
    }
  });
});
