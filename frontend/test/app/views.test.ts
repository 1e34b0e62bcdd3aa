import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReportSummary } from '../../src/bridge/records';
import { pageState } from '../../src/app/page_state';
import { mountPage } from '../../src/app/startup';
import {
  applyFontSettings,
  populateFontSelects,
  setSaveStatus,
  showFailure,
  showToast,
  updateCharCount,
} from '../../src/app/views';
import { createStatusView } from '../../src/editor/status_view';
import { createSettingsView } from '../../src/settings/settings_view';
import { formatDocLabel } from '../../src/ui/doc_label';
import { reasonOf } from '../../src/ui/toasts';
import { blankPage } from '../fake_backend';

function summary(type: 'daily' | 'monthly', year: number, month: number, day: number): ReportSummary {
  return {
    type,
    year,
    month,
    day,
    dateKey: '',
    title: '',
    ext: 'txt',
    fileName: '',
    relPath: '',
    fullPath: '',
  };
}

function text(id: string): string | null {
  return document.getElementById(id)?.textContent ?? null;
}

beforeEach(() => {
  blankPage();
  mountPage();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('updateCharCount', () => {
  it.each([
    ['empty', '', '0文字 / 0行'],
    ['one character', 'a', '1文字 / 1行'],
    ['trailing line feed starts a counted line', 'a\n', '2文字 / 2行'],
    ['a lone line feed', '\n', '1文字 / 2行'],
    ['carriage return counts as a character, not a line', 'a\r\nb', '4文字 / 2行'],
    ['a lone carriage return is no line break', 'a\rb', '3文字 / 1行'],
    ['emoji outside the BMP counts two', '\u{1F600}', '2文字 / 1行'],
    ['Japanese text with an ideographic space', '今日は\u3000晴れ\n明日', '9文字 / 2行'],
    ['blank lines', '\n\n\n', '3文字 / 4行'],
  ])('%s', (_name, input, expected) => {
    updateCharCount(input);
    expect(text('char-count')).toBe(expected);
  });
});

describe('formatDocLabel', () => {
  it.each([
    ['a Sunday', summary('daily', 2026, 1, 4), '2026/01/04 (日)'],
    ['a Monday', summary('daily', 2026, 1, 5), '2026/01/05 (月)'],
    ['a Saturday late in the year', summary('daily', 2026, 12, 26), '2026/12/26 (土)'],
    ['a leap day', summary('daily', 2028, 2, 29), '2028/02/29 (火)'],
    ['a year below 100 keeps its own calendar', summary('daily', 50, 3, 1), '50/03/01 (火)'],
    ['a monthly report', summary('monthly', 2026, 12, 0), '2026年12月 月報'],
    ['a January monthly report', summary('monthly', 2026, 1, 0), '2026年01月 月報'],
    ['no report', null, ''],
    ['an undefined report', undefined, ''],
  ])('%s', (_name, doc, expected) => {
    expect(formatDocLabel(doc)).toBe(expected);
  });
});

describe('showToast', () => {
  function toasts(): Array<[string, string]> {
    return [...document.querySelectorAll('#toast-container > .toast')].map((t) => [t.className, t.textContent ?? '']);
  }

  it('stacks toasts newest last and removes each 3200 ms after it was added', () => {
    vi.useFakeTimers();
    showToast('一つ目');
    vi.advanceTimersByTime(1000);
    showToast('二つ目', 'success');
    showToast('三つ目', 'error');
    expect(toasts()).toEqual([
      ['toast info', '一つ目'],
      ['toast success', '二つ目'],
      ['toast error', '三つ目'],
    ]);
    vi.advanceTimersByTime(2199);
    expect(toasts()).toHaveLength(3);
    vi.advanceTimersByTime(1);
    expect(toasts()).toEqual([
      ['toast success', '二つ目'],
      ['toast error', '三つ目'],
    ]);
    vi.advanceTimersByTime(999);
    expect(toasts()).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(toasts()).toEqual([]);
  });

  it('shows markup characters literally', () => {
    const message = '<img src=x onerror="alert(1)"> &amp; <b>太字</b>';
    showToast(message, 'error');
    const toast = document.querySelector('#toast-container > .toast')!;
    expect(toast.textContent).toBe(message);
    expect(toast.children).toHaveLength(0);
  });
});

describe('failure reasons', () => {
  it.each([
    ['a backend rejection', new Error('ファイルが見つかりません'), 'Error: ファイルが見つかりません'],
    ['a failure inside the page', new TypeError("Cannot read properties of null (reading 'value')"), "TypeError: Cannot read properties of null (reading 'value')"],
    ['a rejected text', 'timeout', 'timeout'],
    ['an object with no toString', Object.create(null) as unknown, 'Error'],
  ])('%s', (_name, err, expected) => {
    expect(reasonOf(err)).toBe(expected);
  });

  it('shows the prefix and the reason in an error toast', () => {
    showFailure('保存に失敗しました: ', new Error('disk full'));
    const toast = document.querySelector('#toast-container > .toast')!;
    expect(toast.className).toBe('toast error');
    expect(toast.textContent).toBe('保存に失敗しました: Error: disk full');
  });
});

describe('setSaveStatus', () => {
  it.each([
    ['saved', '保存済み', false],
    ['unsaved', '未保存', true],
    ['failed', '保存エラー', true],
  ])('%s', (_name, label, dirty) => {
    setSaveStatus('未保存', !dirty);
    setSaveStatus(label, dirty);
    const status = document.getElementById('save-status')!;
    expect(status.textContent).toBe(label);
    expect(status.classList.contains('dirty')).toBe(dirty);
    expect(status.classList.contains('save-status')).toBe(true);
    expect(pageState.isDirty).toBe(dirty);
  });

  it('defaults to clean', () => {
    setSaveStatus('未保存', true);
    setSaveStatus('保存済み');
    expect(pageState.isDirty).toBe(false);
    expect(document.getElementById('save-status')!.classList.contains('dirty')).toBe(false);
  });
});

// Chromium ends the typing that one Ctrl+Z takes back when a node is added or removed while
// it lasts, and the status line is written at every key: its text must change in place.
describe('the status line under typing', () => {
  it.each([
    ['the save indicator', 'save-status', () => ['未保存', '保存中…', '保存済み'].forEach((label) => setSaveStatus(label))],
    ['the character count', 'char-count', () => ['a', 'ab', '', 'a\nb'].forEach(updateCharCount)],
  ])('%s adds and removes no node', async (_name, id, write) => {
    const element = document.getElementById(id)!;
    const node = element.firstChild;
    const changed: Node[] = [];
    const observer = new MutationObserver((records) => {
      for (const record of records) changed.push(...record.addedNodes, ...record.removedNodes);
    });
    observer.observe(element, { childList: true, subtree: true });
    write();
    await Promise.resolve();
    observer.disconnect();
    expect(changed).toEqual([]);
    expect(element.firstChild).toBe(node);
  });
});

describe('populateFontSelects', () => {
  function offered(id: string): Array<[string, string]> {
    const select = document.getElementById(id) as HTMLSelectElement;
    return [...select.options].map((o) => [o.value, o.textContent ?? '']);
  }

  it.each([
    {
      name: 'configured family in the list keeps the list as received',
      fonts: ['Meiryo', 'Yu Gothic UI', 'MS Gothic'],
      family: 'Yu Gothic UI',
      expected: ['Meiryo', 'Yu Gothic UI', 'MS Gothic'],
    },
    {
      name: 'configured family missing from the list comes first',
      fonts: ['Meiryo', 'MS Gothic'],
      family: 'Yu Gothic UI',
      expected: ['Yu Gothic UI', 'Meiryo', 'MS Gothic'],
    },
    {
      name: 'a family that differs only in letter case is not the same',
      fonts: ['meiryo'],
      family: 'Meiryo',
      expected: ['Meiryo', 'meiryo'],
    },
    { name: 'no installed fonts', fonts: [], family: 'Yu Gothic UI', expected: ['Yu Gothic UI'] },
  ])('$name', ({ fonts, family, expected }) => {
    pageState.fonts = fonts;
    pageState.config.fontFamily = family;
    populateFontSelects();
    for (const id of ['font-family-select', 'settings-font-family']) {
      expect(offered(id), id).toEqual(expected.map((n) => [n, n]));
      expect((document.getElementById(id) as HTMLSelectElement).value, id).toBe(family);
    }
  });

  it('replaces earlier options and sets names as text', () => {
    pageState.fonts = ['Old'];
    populateFontSelects();
    pageState.fonts = ['<b>Bold</b>', 'Yu Gothic UI'];
    populateFontSelects();
    expect(offered('font-family-select')).toEqual([
      ['<b>Bold</b>', '<b>Bold</b>'],
      ['Yu Gothic UI', 'Yu Gothic UI'],
    ]);
    expect(document.querySelector('#font-family-select b')).toBeNull();
  });
});

describe('applyFontSettings', () => {
  it('sets the editor properties, the toolbar list and the size label', () => {
    pageState.fonts = ['Meiryo', 'BIZ UDゴシック'];
    populateFontSelects();
    pageState.config.fontFamily = 'BIZ UDゴシック';
    pageState.config.fontSize = 18;
    applyFontSettings();
    const root = document.documentElement.style;
    expect(root.getPropertyValue('--editor-font-family')).toBe('"BIZ UDゴシック", var(--system-fonts, sans-serif)');
    expect(root.getPropertyValue('--editor-font-size')).toBe('18px');
    expect((document.getElementById('font-family-select') as HTMLSelectElement).value).toBe('BIZ UDゴシック');
    expect(text('font-size-value')).toBe('18px');
  });

  it.each([
    { what: 'an installed family is named first', fonts: ['Meiryo', 'IPAGothic'], family: 'Meiryo', stack: '"Meiryo", var(--system-fonts, sans-serif)' },
    { what: 'letter case aside', fonts: ['DejaVu Sans'], family: 'dejavu sans', stack: '"dejavu sans", var(--system-fonts, sans-serif)' },
    { what: 'one the list lacks is not looked up', fonts: ['IPAGothic'], family: 'Yu Gothic UI', stack: 'var(--system-fonts, sans-serif)' },
    { what: 'with no list the family is named', fonts: [], family: 'Yu Gothic UI', stack: '"Yu Gothic UI", var(--system-fonts, sans-serif)' },
  ])('$what', ({ fonts, family, stack }) => {
    pageState.fonts = fonts;
    pageState.config.fontFamily = family;
    applyFontSettings();
    expect(document.documentElement.style.getPropertyValue('--editor-font-family')).toBe(stack);
  });

  it('keeps a quote in the family name inside the CSS string', () => {
    pageState.config.fontFamily = 'Odd"Name\\';
    applyFontSettings();
    expect(document.documentElement.style.getPropertyValue('--editor-font-family')).toBe('"Odd\\"Name\\\\", var(--system-fonts, sans-serif)');
  });
});

describe('views over a page that lacks an element', () => {
  it.each([
    ['the status line', 'save-status', () => createStatusView(document)],
    [
      'the settings dialog',
      'settings-data-dir',
      () => createSettingsView(document, { openFolder() {}, openDialog() {}, closeDialog() {}, save() {}, browse() {} }),
    ],
  ])('%s is not made, and the message names #%s', (_name, id, make) => {
    document.getElementById(id)!.remove();
    expect(make).toThrow(`#${id} が見つかりません`);
  });
});
