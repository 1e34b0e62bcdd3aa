import { beforeEach, describe, expect, it } from 'vitest';
import { buildLayout } from '../../src/ui/layout';

interface Row {
  id: string;
  tag: string;
  cls?: string[];
  attrs?: Record<string, string>;
  /** The element's whole text content; omitted where children carry it and are checked on their own. */
  text?: string;
  /** The class of the nearest container the element must sit in. */
  within: string;
}

const rows: Row[] = [
  { id: 'btn-open-folder', tag: 'button', cls: ['icon-btn'], attrs: { title: '保存先フォルダを開く' }, text: '\u{1F4C1}', within: 'sidebar-actions' },
  { id: 'btn-open-settings', tag: 'button', cls: ['icon-btn'], attrs: { title: '設定' }, text: '\u2699', within: 'sidebar-actions' },
  { id: 'btn-print', tag: 'button', cls: ['btn-secondary', 'btn-print'], attrs: { title: '印刷 (Ctrl+P)' }, text: '印刷', within: 'sidebar-actions' },
  { id: 'btn-today', tag: 'button', cls: ['btn-primary'], text: '\uFF0B 今日の日報を開く', within: 'quick-create' },
  { id: 'date-picker', tag: 'input', attrs: { type: 'date', 'aria-label': '日付を選択', title: 'Alt+← / Alt+→: 前 / 次の日報\nAlt+↑ / Alt+↓: 1週間前 / 1週間後' }, text: '', within: 'date-picker-row' },
  { id: 'btn-open-date', tag: 'button', cls: ['btn-secondary'], text: '開く', within: 'date-picker-row' },
  { id: 'calendar', tag: 'div', cls: ['calendar'], attrs: { 'aria-label': 'カレンダー' }, text: '', within: 'sidebar' },
  { id: 'month-list', tag: 'div', cls: ['month-list'], text: '', within: 'sidebar' },
  { id: 'search-input', tag: 'input', cls: ['search-input'], attrs: { type: 'search', placeholder: '全文検索 (Ctrl+Shift+F)', 'aria-label': '全文検索' }, text: '', within: 'search-box' },
  { id: 'search-results', tag: 'div', cls: ['search-results', 'hidden'], attrs: { role: 'list' }, text: '', within: 'sidebar' },
  { id: 'find-bar', tag: 'div', cls: ['find-bar', 'hidden'], attrs: { role: 'search' }, within: 'workspace-body' },
  { id: 'find-input', tag: 'input', cls: ['find-input'], attrs: { type: 'text', placeholder: 'レポート内を検索' }, text: '', within: 'find-bar' },
  { id: 'find-count', tag: 'span', cls: ['find-count'], text: '0/0', within: 'find-bar' },
  { id: 'find-prev', tag: 'button', cls: ['icon-btn'], attrs: { title: '前へ (Shift+Enter)' }, text: '\u2191', within: 'find-bar' },
  { id: 'find-next', tag: 'button', cls: ['icon-btn'], attrs: { title: '次へ (Enter)' }, text: '\u2193', within: 'find-bar' },
  { id: 'find-close', tag: 'button', cls: ['icon-btn'], attrs: { title: '閉じる (Esc)' }, text: '\u2715', within: 'find-bar' },
  { id: 'data-dir-bar', tag: 'div', cls: ['change-bar', 'hidden'], attrs: { role: 'alert' }, within: 'main-pane' },
  { id: 'data-dir-bar-message', tag: 'span', cls: ['change-bar-message'], text: '', within: 'change-bar' },
  { id: 'btn-data-dir-retry', tag: 'button', cls: ['btn-secondary'], text: '再試行', within: 'change-bar' },
  { id: 'btn-data-dir-create', tag: 'button', cls: ['btn-primary'], text: '作成する', within: 'change-bar' },
  { id: 'btn-data-dir-settings', tag: 'button', cls: ['btn-secondary'], text: '設定を開く', within: 'change-bar' },
  { id: 'change-bar', tag: 'div', cls: ['change-bar', 'hidden'], attrs: { role: 'alert' }, within: 'main-pane' },
  { id: 'change-bar-message', tag: 'span', cls: ['change-bar-message'], text: '', within: 'change-bar' },
  { id: 'change-bar-actions', tag: 'span', cls: ['change-bar-actions'], within: 'change-bar' },
  { id: 'btn-change-take-disk', tag: 'button', cls: ['btn-secondary'], text: 'ディスクの内容を使う', within: 'change-bar-actions' },
  { id: 'btn-change-keep-mine', tag: 'button', cls: ['btn-primary'], text: '自分の内容で上書き', within: 'change-bar-actions' },
  { id: 'btn-change-compare', tag: 'button', cls: ['btn-secondary'], text: '比較', within: 'change-bar-actions' },
  { id: 'change-compare', tag: 'div', cls: ['change-compare', 'hidden'], within: 'change-bar' },
  { id: 'compare-mine', tag: 'div', cls: ['change-compare-text'], attrs: { role: 'region', 'aria-label': '自分の内容' }, text: '', within: 'change-compare-side' },
  { id: 'compare-disk', tag: 'div', cls: ['change-compare-text'], attrs: { role: 'region', 'aria-label': 'ディスクの内容' }, text: '', within: 'change-compare-side' },
  { id: 'doc-badge', tag: 'span', cls: ['doc-badge'], text: '日報', within: 'doc-identity' },
  { id: 'doc-date-label', tag: 'span', cls: ['doc-date-label'], text: '', within: 'doc-identity' },
  { id: 'doc-encoding', tag: 'span', cls: ['doc-encoding', 'hidden'], text: '', within: 'doc-identity' },
  { id: 'doc-title-input', tag: 'input', cls: ['title-input'], attrs: { type: 'text', placeholder: 'タイトルを入力...', autocomplete: 'off' }, text: '', within: 'doc-identity' },
  { id: 'btn-copy-monthly', tag: 'button', cls: ['btn-copy-monthly'], attrs: { title: '選択したテキストを月報へコピー (Ctrl+Shift+M)' }, text: '\u{1F4CB} 月報へコピー', within: 'header-controls' },
  { id: 'btn-create-report', tag: 'button', cls: ['btn-primary', 'btn-create-report', 'hidden'], text: 'この日の日報を作成', within: 'header-controls' },
  { id: 'btn-history', tag: 'button', cls: ['btn-secondary', 'btn-history'], attrs: { title: 'このレポートの以前の版' }, text: '履歴', within: 'header-controls' },
  { id: 'btn-delete-report', tag: 'button', cls: ['btn-secondary', 'btn-delete-report'], attrs: { title: 'このレポートを削除 (履歴から復元できます)' }, text: '削除', within: 'header-controls' },
  { id: 'btn-month-digest', tag: 'button', cls: ['btn-secondary', 'btn-month-digest', 'hidden'], attrs: { title: 'この月の日報を一覧する' }, text: '月のまとめ', within: 'header-controls' },
  { id: 'btn-ext-txt', tag: 'button', text: '.txt', within: 'segmented' },
  { id: 'btn-ext-md', tag: 'button', text: '.md', within: 'segmented' },
  { id: 'preview-toggle-group', tag: 'div', cls: ['segmented', 'hidden'], attrs: { role: 'group', 'aria-label': '表示切替' }, text: '編集プレビュー', within: 'header-controls' },
  { id: 'btn-mode-edit', tag: 'button', text: '編集', within: 'segmented' },
  { id: 'btn-mode-preview', tag: 'button', text: 'プレビュー', within: 'segmented' },
  { id: 'file-path-display', tag: 'div', cls: ['file-path-display'], text: '', within: 'sub-toolbar' },
  { id: 'font-family-select', tag: 'select', cls: ['font-select'], attrs: { title: 'フォント種類' }, text: '', within: 'font-controls' },
  { id: 'btn-font-dec', tag: 'button', text: '\u2212', within: 'size-stepper' },
  { id: 'font-size-value', tag: 'span', cls: ['size-value'], text: '14px', within: 'size-stepper' },
  { id: 'btn-font-inc', tag: 'button', text: '\uFF0B', within: 'size-stepper' },
  { id: 'char-count', tag: 'span', text: '0文字 / 0行', within: 'status-info' },
  { id: 'save-status', tag: 'span', cls: ['save-status'], text: '保存済み', within: 'status-info' },
  { id: 'doc-notice', tag: 'div', cls: ['doc-notice', 'hidden'], attrs: { role: 'status' }, text: '', within: 'main-pane' },
  { id: 'report-editor', tag: 'textarea', cls: ['report-textarea'], attrs: { spellcheck: 'false', placeholder: 'ここに日報を入力してください...' }, text: '', within: 'workspace-body' },
  { id: 'markdown-preview', tag: 'div', cls: ['markdown-preview', 'hidden'], text: '', within: 'workspace-body' },
  { id: 'print-sheet', tag: 'div', cls: ['print-sheet'], text: '', within: 'main-pane' },
  { id: 'digest', tag: 'section', cls: ['digest', 'hidden'], attrs: { 'aria-label': '日報のまとめ' }, within: 'main-pane' },
  { id: 'digest-prev', tag: 'button', cls: ['icon-btn'], attrs: { title: '前の期間' }, text: '\u2039', within: 'digest-nav' },
  { id: 'digest-title', tag: 'h2', cls: ['digest-heading'], text: '', within: 'digest-nav' },
  { id: 'digest-next', tag: 'button', cls: ['icon-btn'], attrs: { title: '次の期間' }, text: '\u203A', within: 'digest-nav' },
  { id: 'digest-this-week', tag: 'button', cls: ['btn-secondary'], text: '今週', within: 'digest-period' },
  { id: 'digest-last-week', tag: 'button', cls: ['btn-secondary'], text: '先週', within: 'digest-period' },
  { id: 'digest-from', tag: 'input', attrs: { type: 'date', 'aria-label': '期間の始まり' }, text: '', within: 'digest-period' },
  { id: 'digest-to', tag: 'input', attrs: { type: 'date', 'aria-label': '期間の終わり' }, text: '', within: 'digest-period' },
  { id: 'btn-digest-export', tag: 'button', cls: ['btn-secondary'], text: '書き出し', within: 'digest-actions' },
  { id: 'digest-close', tag: 'button', cls: ['icon-btn'], attrs: { title: '閉じる (Esc)' }, text: '\u2715', within: 'digest-actions' },
  { id: 'digest-days', tag: 'div', cls: ['digest-days'], text: '', within: 'digest-body' },
  { id: 'digest-skip-carried', tag: 'input', attrs: { type: 'checkbox', checked: '' }, text: '', within: 'digest-check' },
  { id: 'digest-marker', tag: 'input', cls: ['form-input'], attrs: { type: 'text' }, text: '', within: 'digest-draft-rules' },
  { id: 'btn-digest-draft', tag: 'button', cls: ['btn-primary'], text: '月報に下書きを追加', within: 'digest-draft' },
  { id: 'digest-draft-preview', tag: 'pre', cls: ['digest-draft-preview'], text: '', within: 'digest-draft' },
  { id: 'context-menu', tag: 'div', cls: ['context-menu', 'hidden'], within: '' },
  { id: 'ctx-copy-monthly', tag: 'button', cls: ['primary-action'], text: '\u{1F4CB} 月報へコピーCtrl+Shift+M', within: 'context-menu' },
  { id: 'ctx-copy-text', tag: 'button', text: 'コピーCtrl+C', within: 'context-menu' },
  { id: 'ctx-select-all', tag: 'button', text: 'すべて選択Ctrl+A', within: 'context-menu' },
  { id: 'settings-modal', tag: 'div', cls: ['modal-backdrop', 'hidden'], within: '' },
  { id: 'settings-title', tag: 'h2', text: '設定', within: 'modal-header' },
  { id: 'btn-close-settings', tag: 'button', cls: ['icon-btn'], text: '\u2715', within: 'modal-header' },
  { id: 'settings-default-title', tag: 'input', cls: ['form-input'], attrs: { type: 'text', placeholder: '例: 日報（空欄可）' }, text: '', within: 'form-group' },
  { id: 'settings-default-ext', tag: 'select', cls: ['form-select'], text: '.txt（プレーンテキスト）.md（Markdown・プレビュー対応）', within: 'form-group' },
  { id: 'settings-font-family', tag: 'select', cls: ['form-select'], text: '', within: 'form-group' },
  { id: 'settings-font-size', tag: 'input', cls: ['form-input'], attrs: { type: 'number', min: '10', max: '36' }, text: '', within: 'form-group' },
  { id: 'settings-data-dir', tag: 'input', cls: ['form-input'], attrs: { type: 'text' }, text: '', within: 'input-with-btn' },
  { id: 'btn-browse-dir', tag: 'button', cls: ['btn-secondary'], text: '参照...', within: 'input-with-btn' },
  { id: 'btn-cancel-settings', tag: 'button', cls: ['btn-secondary'], text: 'キャンセル', within: 'modal-footer' },
  { id: 'btn-save-settings', tag: 'button', cls: ['btn-primary'], text: '保存', within: 'modal-footer' },
  { id: 'history-modal', tag: 'div', cls: ['modal-backdrop', 'hidden'], within: '' },
  { id: 'history-dialog', tag: 'div', cls: ['modal', 'history-modal'], attrs: { role: 'dialog', 'aria-modal': 'true', tabindex: '-1' }, within: 'modal-backdrop' },
  { id: 'history-title', tag: 'h2', text: '履歴', within: 'modal-header' },
  { id: 'btn-history-report', tag: 'button', text: 'このレポート', within: 'segmented' },
  { id: 'btn-history-deleted', tag: 'button', text: '削除されたレポート', within: 'segmented' },
  { id: 'btn-close-history', tag: 'button', cls: ['icon-btn'], attrs: { title: '閉じる (Esc)' }, text: '\u2715', within: 'modal-header' },
  { id: 'history-list', tag: 'div', cls: ['history-list'], attrs: { role: 'listbox' }, text: '', within: 'history-body' },
  { id: 'history-left-title', tag: 'div', cls: ['history-column-title'], text: 'この版', within: 'history-column' },
  { id: 'history-left', tag: 'div', cls: ['history-text'], text: '', within: 'history-column' },
  { id: 'history-right-column', tag: 'div', cls: ['history-column'], text: '現在の内容', within: 'history-compare' },
  { id: 'history-right', tag: 'div', cls: ['history-text'], text: '', within: 'history-column' },
  { id: 'history-hint', tag: 'span', cls: ['form-hint', 'history-hint'], text: '', within: 'modal-footer' },
  { id: 'btn-history-restore', tag: 'button', cls: ['btn-primary'], attrs: { disabled: '' }, text: 'この版に戻す', within: 'modal-footer' },
  { id: 'toast-container', tag: 'div', cls: ['toast-container'], text: '', within: '' },
];

function byId(id: string): HTMLElement {
  const found = document.getElementById(id);
  if (!found) throw new Error(`#${id} is missing`);
  return found;
}

beforeEach(() => {
  document.body.innerHTML = '<div id="app"><p id="stale">old</p></div>';
  buildLayout();
});

describe('buildLayout', () => {
  it.each(rows)('writes #$id', ({ id, tag, cls, attrs, text, within }) => {
    const node = byId(id);
    expect(node.tagName.toLowerCase()).toBe(tag);
    expect(document.querySelectorAll(`[id="${id}"]`)).toHaveLength(1);
    expect([...node.classList].sort()).toEqual([...(cls ?? [])].sort());
    for (const [name, value] of Object.entries(attrs ?? {})) expect(node.getAttribute(name), name).toBe(value);
    if (text !== undefined) expect(node.textContent).toBe(text);
    if (within) expect(node.parentElement?.closest(`.${within}`), within).not.toBeNull();
    else expect(node.parentElement?.id).toBe('app');
  });

  it('replaces what was in the mount and places the blocks in order', () => {
    expect(document.getElementById('stale')).toBeNull();
    const app = byId('app');
    expect([...app.children].map((c) => c.id || c.className)).toEqual([
      'layout',
      'context-menu',
      'settings-modal',
      'history-modal',
      'toast-container',
    ]);
    const layout = app.firstElementChild!;
    expect([...layout.children].map((c) => `${c.tagName.toLowerCase()}.${c.className}`)).toEqual([
      'aside.sidebar',
      'main.main-pane',
    ]);
    const main = layout.children[1]!;
    expect([...main.children].map((c) => c.className)).toEqual([
      'digest hidden',
      'editor-header',
      'sub-toolbar',
      'change-bar hidden',
      'change-bar hidden',
      'doc-notice hidden',
      'workspace-body',
      'print-sheet',
    ]);
    expect(main.children[1]!.tagName.toLowerCase()).toBe('header');
    const sidebar = layout.children[0]!;
    expect([...sidebar.children].map((c) => c.className)).toEqual([
      'sidebar-header',
      'search-box',
      'quick-create',
      'calendar',
      'month-list',
      'search-results hidden',
    ]);
  });

  it('writes the brand and the groups that carry no id', () => {
    const brand = document.querySelector('.sidebar-header > .brand')!;
    expect([...brand.children].map((c) => [c.tagName.toLowerCase(), c.className, c.textContent])).toEqual([
      ['span', 'brand-icon', '日'],
      ['span', '', 'Tomeliq'],
    ]);
    const format = byId('btn-ext-txt').parentElement!;
    expect(format.getAttribute('role')).toBe('group');
    expect(format.getAttribute('aria-label')).toBe('ファイル形式');
    expect(byId('btn-ext-md').parentElement).toBe(format);
    for (const id of ['btn-ext-txt', 'btn-ext-md', 'btn-mode-edit', 'btn-mode-preview']) {
      expect(byId(id).classList.contains('active'), id).toBe(false);
    }
    expect(byId('btn-copy-monthly').children).toHaveLength(1);
    expect(byId('btn-copy-monthly').hasAttribute('disabled')).toBe(false);
    expect(byId('btn-copy-monthly').classList.contains('hidden')).toBe(false);
    expect(document.querySelector('.size-stepper')!.getAttribute('title')).toBe('フォントサイズ');
    expect(document.querySelectorAll('.context-menu > .context-divider')).toHaveLength(1);
    expect(byId('ctx-copy-monthly').nextElementSibling!.className).toBe('context-divider');
  });

  it('writes the context menu shortcuts as their own spans', () => {
    const shortcuts = [...document.querySelectorAll('#context-menu button')].map((b) => [
      b.children[0]!.textContent,
      b.querySelector('.shortcut')?.textContent,
    ]);
    expect(shortcuts).toEqual([
      ['\u{1F4CB} 月報へコピー', 'Ctrl+Shift+M'],
      ['コピー', 'Ctrl+C'],
      ['すべて選択', 'Ctrl+A'],
    ]);
  });

  it('writes the settings dialog with its labels and options', () => {
    const dialog = document.querySelector('#settings-modal > .modal')!;
    expect(dialog.getAttribute('role')).toBe('dialog');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.getAttribute('aria-labelledby')).toBe('settings-title');
    expect([...dialog.children].map((c) => c.className)).toEqual(['modal-header', 'modal-body', 'modal-footer']);

    const labels = [...dialog.querySelectorAll('label')].map((l) => [l.htmlFor, l.textContent]);
    expect(labels).toEqual([
      ['settings-default-title', '日報のデフォルトタイトル'],
      ['settings-default-ext', '新規作成時のデフォルト形式'],
      ['settings-font-family', 'フォント種類'],
      ['settings-font-size', 'サイズ (px)'],
      ['settings-data-dir', '保存先フォルダ'],
    ]);
    const body = dialog.querySelector('.modal-body')!;
    expect([...body.children].map((c) => c.className)).toEqual(['form-group', 'form-group', 'form-row-2', 'form-group']);
    expect(body.querySelectorAll('.form-row-2 > .form-group')).toHaveLength(2);
    expect(body.querySelector('.form-hint')!.textContent).toBe(
      '初回作成時や直近の日報タイトルが空の場合に使われます（例: 2026/1220-タイトル.txt）',
    );
    const ext = byId('settings-default-ext') as HTMLSelectElement;
    expect([...ext.options].map((o) => [o.value, o.textContent])).toEqual([
      ['txt', '.txt（プレーンテキスト）'],
      ['md', '.md（Markdown・プレビュー対応）'],
    ]);
    const footer = [...dialog.querySelectorAll('.modal-footer > button')].map((b) => b.id);
    expect(footer).toEqual(['btn-cancel-settings', 'btn-save-settings']);
  });

  it('leaves no form, handler attribute or foreign id in the tree', () => {
    const app = byId('app');
    expect(app.querySelector('form')).toBeNull();
    const ids = [...app.querySelectorAll('[id]')].map((e) => e.id).sort();
    expect(ids).toEqual(rows.map((r) => r.id).sort());
    for (const node of app.querySelectorAll('*')) {
      for (const attr of node.attributes) expect(attr.name.startsWith('on'), attr.name).toBe(false);
    }
  });
});
