// The page's skeleton, written once at start. Each view is then made with the
// elements it draws into; none rebuilds the skeleton.
import { el } from './el';
import type { Child, Spec } from './el';

function button(spec: Spec, ...children: Child[]): HTMLElement {
  return el('button', spec, ...children);
}

function span(cls: string, text: string): HTMLElement {
  return el('span', cls ? { cls } : {}, text);
}

function label(forId: string, text: string): HTMLElement {
  return el('label', { attrs: { for: forId } }, text);
}

/** The date field's tooltip: the keys that move from day to day. */
export const DAY_NAVIGATION_HINT = 'Alt+← / Alt+→: 前 / 次の日報\nAlt+↑ / Alt+↓: 1週間前 / 1週間後';

function sidebar(): HTMLElement {
  return el(
    'aside',
    { cls: 'sidebar', attrs: { 'data-region': 'sidebar', 'aria-label': 'サイドバー' } },
    el(
      'div',
      { cls: 'sidebar-header' },
      el('div', { cls: 'brand' }, span('brand-icon', '日'), span('', 'Tomeliq')),
      el(
        'div',
        { cls: 'sidebar-actions' },
        button({ id: 'btn-print', cls: 'btn-secondary btn-print', attrs: { title: '印刷 (Ctrl+P)' } }, '印刷'),
        button({ id: 'btn-open-folder', cls: 'icon-btn', attrs: { title: '保存先フォルダを開く' } }, '\u{1F4C1}'),
        button({ id: 'btn-open-settings', cls: 'icon-btn', attrs: { title: '設定' } }, '\u2699'),
      ),
    ),
    el(
      'div',
      { cls: 'search-box' },
      el('input', {
        id: 'search-input',
        cls: 'search-input',
        attrs: { type: 'search', placeholder: '全文検索 (Ctrl+Shift+F)', autocomplete: 'off', 'aria-label': '全文検索' },
      }),
    ),
    el(
      'div',
      { cls: 'quick-create' },
      button({ id: 'btn-today', cls: 'btn-primary' }, '\uFF0B 今日の日報を開く'),
      el(
        'div',
        { cls: 'date-picker-row' },
        el('input', {
          id: 'date-picker',
          attrs: { type: 'date', 'aria-label': '日付を選択', title: DAY_NAVIGATION_HINT },
        }),
        button({ id: 'btn-open-date', cls: 'btn-secondary' }, '開く'),
      ),
    ),
    el('div', { id: 'calendar', cls: 'calendar', attrs: { 'aria-label': 'カレンダー' } }),
    el('div', { id: 'month-list', cls: 'month-list' }),
    el('div', { id: 'search-results', cls: 'search-results hidden', attrs: { role: 'list' } }),
  );
}

function editorHeader(): HTMLElement {
  return el(
    'header',
    { cls: 'editor-header', attrs: { 'data-region': 'header' } },
    el(
      'div',
      { cls: 'doc-identity' },
      el('span', { id: 'doc-badge', cls: 'doc-badge' }, '日報'),
      el('span', { id: 'doc-date-label', cls: 'doc-date-label' }),
      el('span', { id: 'doc-encoding', cls: 'doc-encoding hidden' }),
      el('input', {
        id: 'doc-title-input',
        cls: 'title-input',
        attrs: { type: 'text', placeholder: 'タイトルを入力...', autocomplete: 'off', 'aria-label': 'タイトル' },
      }),
    ),
    el(
      'div',
      { cls: 'header-controls' },
      button(
        {
          id: 'btn-copy-monthly',
          cls: 'btn-copy-monthly',
          attrs: { title: '選択したテキストを月報へコピー (Ctrl+Shift+M)' },
        },
        span('', '\u{1F4CB} 月報へコピー'),
      ),
      button({ id: 'btn-create-report', cls: 'btn-primary btn-create-report hidden' }, 'この日の日報を作成'),
      button({ id: 'btn-history', cls: 'btn-secondary btn-history', attrs: { title: 'このレポートの以前の版' } }, '履歴'),
      button(
        { id: 'btn-delete-report', cls: 'btn-secondary btn-delete-report', attrs: { title: 'このレポートを削除 (履歴から復元できます)' } },
        '削除',
      ),
      button(
        { id: 'btn-month-digest', cls: 'btn-secondary btn-month-digest hidden', attrs: { title: 'この月の日報を一覧する' } },
        '月のまとめ',
      ),
      el(
        'div',
        { cls: 'segmented', attrs: { role: 'group', 'aria-label': 'ファイル形式' } },
        button({ id: 'btn-ext-txt' }, '.txt'),
        button({ id: 'btn-ext-md' }, '.md'),
      ),
      el(
        'div',
        { id: 'preview-toggle-group', cls: 'segmented hidden', attrs: { role: 'group', 'aria-label': '表示切替' } },
        button({ id: 'btn-mode-edit' }, '編集'),
        button({ id: 'btn-mode-preview' }, 'プレビュー'),
      ),
    ),
  );
}

function subToolbar(): HTMLElement {
  return el(
    'div',
    { cls: 'sub-toolbar' },
    el('div', { id: 'file-path-display', cls: 'file-path-display' }),
    el(
      'div',
      { cls: 'font-and-status' },
      el(
        'div',
        { cls: 'font-controls' },
        el('select', { id: 'font-family-select', cls: 'font-select', attrs: { title: 'フォント種類', 'aria-label': 'フォント種類' } }),
        el(
          'div',
          { cls: 'size-stepper', attrs: { title: 'フォントサイズ' } },
          button({ id: 'btn-font-dec' }, '\u2212'),
          el('span', { id: 'font-size-value', cls: 'size-value' }, '14px'),
          button({ id: 'btn-font-inc' }, '\uFF0B'),
        ),
      ),
      el(
        'div',
        { cls: 'status-info' },
        el('span', { id: 'char-count' }, '0文字 / 0行'),
        // Read out as it changes (保存中…, 保存済み, errors) without the focus moving.
        el('span', { id: 'save-status', cls: 'save-status', attrs: { role: 'status' } }, '保存済み'),
      ),
    ),
  );
}

function findBar(): HTMLElement {
  return el(
    'div',
    { id: 'find-bar', cls: 'find-bar hidden', attrs: { role: 'search' } },
    el('input', {
      id: 'find-input',
      cls: 'find-input',
      attrs: { type: 'text', placeholder: 'レポート内を検索', autocomplete: 'off', 'aria-label': 'レポート内を検索' },
    }),
    el('span', { id: 'find-count', cls: 'find-count' }, '0/0'),
    button({ id: 'find-prev', cls: 'icon-btn', attrs: { title: '前へ (Shift+Enter)' } }, '\u2191'),
    button({ id: 'find-next', cls: 'icon-btn', attrs: { title: '次へ (Enter)' } }, '\u2193'),
    button({ id: 'find-close', cls: 'icon-btn', attrs: { title: '閉じる (Esc)' } }, '\u2715'),
  );
}

// Shown at start when the data folder is missing (a drive or a share that is away).
function dataDirBar(): HTMLElement {
  return el(
    'div',
    { id: 'data-dir-bar', cls: 'change-bar hidden', attrs: { role: 'alert', 'data-region': 'bar' } },
    el(
      'div',
      { cls: 'change-bar-row' },
      el('span', { id: 'data-dir-bar-message', cls: 'change-bar-message' }),
      el(
        'span',
        { cls: 'change-bar-actions' },
        button({ id: 'btn-data-dir-retry', cls: 'btn-secondary' }, '再試行'),
        button({ id: 'btn-data-dir-create', cls: 'btn-primary' }, '作成する'),
        button({ id: 'btn-data-dir-settings', cls: 'btn-secondary' }, '設定を開く'),
      ),
    ),
  );
}

// Shown over the editor when the open report was changed or deleted elsewhere.
function changeBar(): HTMLElement {
  return el(
    'div',
    { id: 'change-bar', cls: 'change-bar hidden', attrs: { role: 'alert', 'data-region': 'bar' } },
    el(
      'div',
      { cls: 'change-bar-row' },
      el('span', { id: 'change-bar-message', cls: 'change-bar-message' }),
      el(
        'span',
        { id: 'change-bar-actions', cls: 'change-bar-actions' },
        button({ id: 'btn-change-take-disk', cls: 'btn-secondary' }, 'ディスクの内容を使う'),
        button({ id: 'btn-change-keep-mine', cls: 'btn-primary' }, '自分の内容で上書き'),
        button({ id: 'btn-change-compare', cls: 'btn-secondary' }, '比較'),
      ),
    ),
    // The page's text and the disk's, line by line, lines of one side only marked.
    el(
      'div',
      { id: 'change-compare', cls: 'change-compare hidden' },
      el(
        'div',
        { cls: 'change-compare-side' },
        span('change-compare-title', '自分の内容'),
        el('div', { id: 'compare-mine', cls: 'change-compare-text', attrs: { role: 'region', 'aria-label': '自分の内容' } }),
      ),
      el(
        'div',
        { cls: 'change-compare-side' },
        span('change-compare-title', 'ディスクの内容'),
        el('div', { id: 'compare-disk', cls: 'change-compare-text', attrs: { role: 'region', 'aria-label': 'ディスクの内容' } }),
      ),
    ),
  );
}

// A period's daily reports in the editor's place, and the 月報 draft built from them.
function digest(): HTMLElement {
  return el(
    'section',
    { id: 'digest', cls: 'digest hidden', attrs: { 'aria-label': '日報のまとめ', tabindex: '-1' } },
    el(
      'div',
      { cls: 'digest-toolbar' },
      el(
        'div',
        { cls: 'digest-nav' },
        button({ id: 'digest-prev', cls: 'icon-btn', attrs: { title: '前の期間' } }, '\u2039'),
        el('h2', { id: 'digest-title', cls: 'digest-heading' }),
        button({ id: 'digest-next', cls: 'icon-btn', attrs: { title: '次の期間' } }, '\u203A'),
      ),
      el(
        'div',
        { cls: 'digest-period' },
        button({ id: 'digest-this-week', cls: 'btn-secondary' }, '今週'),
        button({ id: 'digest-last-week', cls: 'btn-secondary' }, '先週'),
        el('input', { id: 'digest-from', attrs: { type: 'date', 'aria-label': '期間の始まり' } }),
        span('digest-period-sep', '\u301C'),
        el('input', { id: 'digest-to', attrs: { type: 'date', 'aria-label': '期間の終わり' } }),
      ),
      el(
        'div',
        { cls: 'digest-actions' },
        button({ id: 'btn-digest-export', cls: 'btn-secondary', attrs: { title: 'この期間を Markdown ファイルに書き出す' } }, '書き出し'),
        button({ id: 'digest-close', cls: 'icon-btn', attrs: { title: '閉じる (Esc)' } }, '\u2715'),
      ),
    ),
    el(
      'div',
      { cls: 'digest-body' },
      el('div', { id: 'digest-days', cls: 'digest-days' }),
      el(
        'aside',
        { cls: 'digest-draft', attrs: { 'aria-label': '月報の下書き' } },
        el(
          'div',
          { cls: 'digest-draft-rules' },
          el(
            'label',
            { cls: 'digest-check' },
            el('input', { id: 'digest-skip-carried', attrs: { type: 'checkbox', checked: '' } }),
            ' 前日と同じ行を省く',
          ),
          label('digest-marker', '行頭の目印'),
          el('input', {
            id: 'digest-marker',
            cls: 'form-input',
            attrs: { type: 'text', autocomplete: 'off', placeholder: '例: ・（空欄ならすべての行）' },
          }),
        ),
        button({ id: 'btn-digest-draft', cls: 'btn-primary' }, '月報に下書きを追加'),
        el('pre', { id: 'digest-draft-preview', cls: 'digest-draft-preview', attrs: { 'aria-label': '下書きのプレビュー' } }),
      ),
    ),
  );
}

function mainPane(): HTMLElement {
  return el(
    'main',
    { cls: 'main-pane' },
    digest(),
    editorHeader(),
    subToolbar(),
    dataDirBar(),
    changeBar(),
    el('div', { id: 'doc-notice', cls: 'doc-notice hidden', attrs: { role: 'status', 'data-region': 'bar' } }),
    el(
      'div',
      { cls: 'workspace-body', attrs: { 'data-region': 'editor' } },
      el('textarea', {
        id: 'report-editor',
        cls: 'report-textarea',
        attrs: { spellcheck: 'false', placeholder: 'ここに日報を入力してください...', 'aria-label': '本文' },
      }),
      // Focusable, so that the keyboard scrolls a long preview.
      el('div', { id: 'markdown-preview', cls: 'markdown-preview hidden', attrs: { tabindex: '0', 'aria-label': 'プレビュー' } }),
      findBar(),
    ),
    // What a print of the open report shows: on paper only.
    el('div', { id: 'print-sheet', cls: 'print-sheet' }),
  );
}

function contextMenu(): HTMLElement {
  const item = (id: string, text: string, shortcut: string, cls?: string): HTMLElement =>
    button(
      { id, ...(cls ? { cls } : {}), attrs: { role: 'menuitem', tabindex: '-1' } },
      span('', text),
      span('shortcut', shortcut),
    );
  return el(
    'div',
    { id: 'context-menu', cls: 'context-menu hidden', attrs: { role: 'menu', 'aria-label': '編集' } },
    item('ctx-copy-monthly', '\u{1F4CB} 月報へコピー', 'Ctrl+Shift+M', 'primary-action'),
    el('div', { cls: 'context-divider', attrs: { role: 'separator' } }),
    item('ctx-copy-text', 'コピー', 'Ctrl+C'),
    item('ctx-select-all', 'すべて選択', 'Ctrl+A'),
  );
}

function option(value: string, text: string): HTMLElement {
  return el('option', { attrs: { value } }, text);
}

function settingsModal(): HTMLElement {
  return el(
    'div',
    { id: 'settings-modal', cls: 'modal-backdrop hidden' },
    el(
      'div',
      { cls: 'modal', attrs: { role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'settings-title' } },
      el(
        'div',
        { cls: 'modal-header' },
        el('h2', { id: 'settings-title' }, '設定'),
        button({ id: 'btn-close-settings', cls: 'icon-btn' }, '\u2715'),
      ),
      el(
        'div',
        { cls: 'modal-body' },
        el(
          'div',
          { cls: 'form-group' },
          label('settings-default-title', '日報のデフォルトタイトル'),
          el('input', {
            id: 'settings-default-title',
            cls: 'form-input',
            attrs: { type: 'text', placeholder: '例: 日報（空欄可）' },
          }),
          span('form-hint', '初回作成時や直近の日報タイトルが空の場合に使われます（例: 2026/1220-タイトル.txt）'),
        ),
        el(
          'div',
          { cls: 'form-group' },
          label('settings-default-ext', '新規作成時のデフォルト形式'),
          el(
            'select',
            { id: 'settings-default-ext', cls: 'form-select' },
            option('txt', '.txt（プレーンテキスト）'),
            option('md', '.md（Markdown・プレビュー対応）'),
          ),
        ),
        el(
          'div',
          { cls: 'form-row-2' },
          el(
            'div',
            { cls: 'form-group' },
            label('settings-font-family', 'フォント種類'),
            el('select', { id: 'settings-font-family', cls: 'form-select' }),
          ),
          el(
            'div',
            { cls: 'form-group' },
            label('settings-font-size', 'サイズ (px)'),
            el('input', {
              id: 'settings-font-size',
              cls: 'form-input',
              attrs: { type: 'number', min: '10', max: '36' },
            }),
          ),
        ),
        el(
          'div',
          { cls: 'form-group' },
          label('settings-data-dir', '保存先フォルダ'),
          el(
            'div',
            { cls: 'input-with-btn' },
            el('input', { id: 'settings-data-dir', cls: 'form-input', attrs: { type: 'text' } }),
            button({ id: 'btn-browse-dir', cls: 'btn-secondary' }, '参照...'),
          ),
        ),
      ),
      el(
        'div',
        { cls: 'modal-footer' },
        button({ id: 'btn-cancel-settings', cls: 'btn-secondary' }, 'キャンセル'),
        button({ id: 'btn-save-settings', cls: 'btn-primary' }, '保存'),
      ),
    ),
  );
}

function historyModal(): HTMLElement {
  return el(
    'div',
    { id: 'history-modal', cls: 'modal-backdrop hidden' },
    el(
      'div',
      {
        id: 'history-dialog',
        cls: 'modal history-modal',
        attrs: { role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'history-title', tabindex: '-1' },
      },
      el(
        'div',
        { cls: 'modal-header' },
        el('h2', { id: 'history-title' }, '履歴'),
        el(
          'div',
          { cls: 'segmented', attrs: { role: 'group', 'aria-label': '履歴の表示' } },
          button({ id: 'btn-history-report' }, 'このレポート'),
          button({ id: 'btn-history-deleted' }, '削除されたレポート'),
        ),
        button({ id: 'btn-close-history', cls: 'icon-btn', attrs: { title: '閉じる (Esc)' } }, '\u2715'),
      ),
      el(
        'div',
        { cls: 'history-body' },
        el('div', { id: 'history-list', cls: 'history-list', attrs: { role: 'listbox', 'aria-label': '版の一覧' } }),
        el(
          'div',
          { cls: 'history-compare' },
          el(
            'div',
            { cls: 'history-column' },
            el('div', { id: 'history-left-title', cls: 'history-column-title' }, 'この版'),
            el('div', { id: 'history-left', cls: 'history-text' }),
          ),
          el(
            'div',
            { id: 'history-right-column', cls: 'history-column' },
            el('div', { cls: 'history-column-title' }, '現在の内容'),
            el('div', { id: 'history-right', cls: 'history-text' }),
          ),
        ),
      ),
      el(
        'div',
        { cls: 'modal-footer' },
        el('span', { id: 'history-hint', cls: 'form-hint history-hint' }),
        button({ id: 'btn-history-restore', cls: 'btn-primary', attrs: { disabled: '' } }, 'この版に戻す'),
      ),
    ),
  );
}

/** Writes the page's element tree into #app, replacing what was there, and returns #app. Attaches no handlers. */
export function buildLayout(): HTMLElement {
  const app = document.getElementById('app');
  if (!app) throw new Error('#app が見つかりません');
  app.replaceChildren(
    el('div', { cls: 'layout' }, sidebar(), mainPane()),
    contextMenu(),
    settingsModal(),
    historyModal(),
    // Each toast is read out as it comes, wherever the focus is.
    el('div', { id: 'toast-container', cls: 'toast-container', attrs: { role: 'status', 'aria-live': 'polite' } }),
  );
  return app;
}
