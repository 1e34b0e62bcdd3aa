import { describe, expect, it } from 'vitest';
import type { ReportDocument } from '../../src/bridge/records';
import { buildDigestMarkdown, exportFileName } from '../../src/digest/digest_export';

function daily(dateKey: string, title: string, content: string, ext: 'txt' | 'md' = 'txt'): ReportDocument {
  const [year, month, day] = dateKey.split('-').map(Number) as [number, number, number];
  return {
    type: 'daily', year, month, day, dateKey, title, ext, fileName: 'x', relPath: 'x', fullPath: 'x',
    content, isCreated: false, copiedFrom: '',
  };
}

describe('the digest as Markdown', () => {
  it('names the file by the period', () => {
    expect(exportFileName({ from: '2027-01-01', to: '2027-01-31' })).toBe('日報_20270101-20270131.md');
  });

  it.each([
    ['no reports', [], '# 日報 2027/01/01〜2027/01/31\n'],
    [
      'each report under its date and title, text as written',
      [daily('2027-01-05', '定例', '# 見出し\n- 項目', 'md'), daily('2027-01-06', '', '一行\r\n二行\r\n\r\n')],
      '# 日報 2027/01/01〜2027/01/31\n\n## 2027/01/05 (火) 定例\n\n# 見出し\n- 項目\n\n## 2027/01/06 (水)\n\n一行\n二行\n',
    ],
    ['a blank report has its heading only', [daily('2027-01-07', 'x', ' \n')], '# 日報 2027/01/01〜2027/01/31\n\n## 2027/01/07 (木) x\n'],
  ])('%s', (_name, reports, markdown) => {
    expect(buildDigestMarkdown({ from: '2027-01-01', to: '2027-01-31' }, reports as ReportDocument[])).toBe(markdown);
  });
});
