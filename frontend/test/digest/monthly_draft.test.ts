import { describe, expect, it } from 'vitest';
import type { ReportDocument } from '../../src/bridge/records';
import { buildMonthlyDraft, endsWithDraft, lineBreakOf, type DraftRules } from '../../src/digest/monthly_draft';

function daily(dateKey: string, title: string, content: string, encoding: ReportDocument['encoding'] = 'utf-8'): ReportDocument {
  const [year, month, day] = dateKey.split('-').map(Number) as [number, number, number];
  const fileName = `${dateKey.slice(5, 7)}${dateKey.slice(8)}${title ? `-${title}` : ''}.txt`;
  return {
    type: 'daily', year, month, day, dateKey, title, ext: 'txt', fileName,
    relPath: `${year}/${fileName}`, fullPath: `/data/${year}/${fileName}`,
    content, isCreated: false, copiedFrom: '', encoding,
  };
}

const ALL: DraftRules = { skipCarried: false, marker: '' };
const SKIP: DraftRules = { skipCarried: true, marker: '' };

type Row = {
  name: string;
  reports: ReportDocument[];
  before?: ReportDocument;
  rules: DraftRules;
  lineBreak?: '\n' | '\r\n';
  draft: string;
};

const rows: Row[] = [
  {
    name: 'each day its own lines, header with weekday and title',
    reports: [daily('2027-01-05', '定例', '作業A\n作業B'), daily('2027-01-06', '出張', '大阪')],
    rules: ALL,
    draft: '■ 01/05 (火) 定例\n作業A\n作業B\n\n■ 01/06 (水) 出張\n大阪',
  },
  {
    name: 'carried-over lines appear once, on the day they were written',
    reports: [
      daily('2027-01-05', '定例', '- 設計\n- レビュー'),
      daily('2027-01-06', '定例', '- 設計\n- レビュー\n- 実装'),
      daily('2027-01-07', '定例', '- 設計\n- 実装\n- 試験'),
    ],
    rules: SKIP,
    draft: '■ 01/05 (火) 定例\n- 設計\n- レビュー\n\n■ 01/06 (水) 定例\n- 実装\n\n■ 01/07 (木) 定例\n- 試験',
  },
  {
    name: 'the same lines all kept while the box is unchecked',
    reports: [daily('2027-01-05', '', 'a'), daily('2027-01-06', '', 'a')],
    rules: ALL,
    draft: '■ 01/05 (火)\na\n\n■ 01/06 (水)\na',
  },
  {
    name: 'the report before the period counts as the first day\'s earlier one',
    before: daily('2026-12-28', '定例', '- 継続案件\n- 年末'),
    reports: [daily('2027-01-05', '定例', '- 継続案件\n- 新年')],
    rules: SKIP,
    draft: '■ 01/05 (火) 定例\n- 新年',
  },
  {
    name: 'a day with only carried lines adds no section; a blank day between resets the comparison',
    reports: [
      daily('2027-01-05', '', 'x\ny'),
      daily('2027-01-06', '', 'x\ny'),
      daily('2027-01-07', '', ''),
      daily('2027-01-08', '', 'x'),
    ],
    rules: SKIP,
    draft: '■ 01/05 (火)\nx\ny\n\n■ 01/08 (金)\nx',
  },
  {
    name: 'lines compared after trimming trailing white space, kept as written',
    reports: [daily('2027-01-05', '', '  項目  \nb'), daily('2027-01-06', '', '  項目\u3000\t\nb \n  新しい  ')],
    rules: SKIP,
    draft: '■ 01/05 (火)\n  項目  \nb\n\n■ 01/06 (水)\n  新しい  ',
  },
  {
    name: 'leading white space makes a different line',
    reports: [daily('2027-01-05', '', 'a'), daily('2027-01-06', '', '  a')],
    rules: SKIP,
    draft: '■ 01/05 (火)\na\n\n■ 01/06 (水)\n  a',
  },
  {
    name: 'blank and white-space lines are left out',
    reports: [daily('2027-01-05', '', '\n\na\n   \n\u3000\u3000\n\t\nb\n\n')],
    rules: ALL,
    draft: '■ 01/05 (火)\na\nb',
  },
  {
    name: 'a report of white space only adds no section',
    reports: [daily('2027-01-05', '', ' \n\u3000'), daily('2027-01-06', '', 'c')],
    rules: ALL,
    draft: '■ 01/06 (水)\nc',
  },
  {
    name: 'a marker keeps only the lines that begin with it after leading white space',
    reports: [daily('2027-01-05', '', '【成果】 設計書\nメモ\n  【成果】 試験\n成果【成果】')],
    rules: { skipCarried: false, marker: '【成果】' },
    draft: '■ 01/05 (火)\n【成果】 設計書\n  【成果】 試験',
  },
  {
    name: 'a marker with carried lines: a carried marked line appears once',
    reports: [daily('2027-01-05', '', '* 済: A\n予定'), daily('2027-01-06', '', '* 済: A\n* 済: B')],
    rules: { skipCarried: true, marker: ' * 済 ' },
    draft: '■ 01/05 (火)\n* 済: A\n\n■ 01/06 (水)\n* 済: B',
  },
  {
    name: 'a marker no line has gives the empty draft',
    reports: [daily('2027-01-05', '', 'a')],
    rules: { skipCarried: true, marker: '★' },
    draft: '',
  },
  {
    name: 'CR LF reports split at CR LF and compare with LF ones',
    reports: [daily('2027-01-05', '', 'a\r\nb\r\n'), daily('2027-01-06', '', 'a\nb\nc')],
    rules: SKIP,
    draft: '■ 01/05 (火)\na\nb\n\n■ 01/06 (水)\nc',
  },
  {
    name: 'a CR LF monthly report gets CR LF throughout',
    reports: [daily('2027-01-05', '定例', 'a\nb'), daily('2027-01-06', '', 'c')],
    rules: ALL,
    lineBreak: '\r\n',
    draft: '■ 01/05 (火) 定例\r\na\r\nb\r\n\r\n■ 01/06 (水)\r\nc',
  },
  {
    name: 'a Shift_JIS report is drafted from its decoded text',
    reports: [daily('2027-01-05', '旧形式', '表示\n①', 'cp932')],
    rules: ALL,
    draft: '■ 01/05 (火) 旧形式\n表示\n①',
  },
  {
    name: 'a report on a holiday is drafted like any other, without the holiday\'s name',
    reports: [daily('2027-01-11', '休日出勤', '対応')],
    rules: ALL,
    draft: '■ 01/11 (月) 休日出勤\n対応',
  },
  {
    name: 'a period across two months and a year',
    before: daily('2026-12-25', '', '継続'),
    reports: [daily('2026-12-30', '', '継続\n大掃除'), daily('2027-01-04', '仕事始め', '継続\n大掃除\n挨拶')],
    rules: SKIP,
    draft: '■ 12/30 (水)\n大掃除\n\n■ 01/04 (月) 仕事始め\n挨拶',
  },
  {
    name: 'markup in a report stays as text',
    reports: [daily('2027-01-05', '<b>', '<script>alert(1)</script>')],
    rules: ALL,
    draft: '■ 01/05 (火) <b>\n<script>alert(1)</script>',
  },
  { name: 'no reports', reports: [], rules: SKIP, draft: '' },
];

describe('buildMonthlyDraft', () => {
  it.each(rows)('$name', (row) => {
    expect(buildMonthlyDraft(row.reports, row.before ?? null, row.rules, row.lineBreak)).toBe(row.draft);
  });
});

describe('the monthly report the draft goes into', () => {
  it.each([
    ['LF only', 'a\nb\n', '\n'],
    ['CR LF', 'a\r\nb', '\r\n'],
    ['empty', '', '\n'],
    ['one line', '一行', '\n'],
  ])('line break of %s', (_name, text, lineBreak) => {
    expect(lineBreakOf(text)).toBe(lineBreak);
  });

  it.each([
    ['ends with the draft', '前\n■ 01/05 (火)\na', '■ 01/05 (火)\na', true],
    ['ends with it and line feeds', '■ 01/05 (火)\na\n\n', '■ 01/05 (火)\na', true],
    ['ends with it in CR LF', '前\r\n■ 01/05 (火)\r\na\r\n', '■ 01/05 (火)\r\na', true],
    ['holds it, then more', '■ 01/05 (火)\na\n追記', '■ 01/05 (火)\na', false],
    ['holds an earlier draft', '■ 01/05 (火)\na', '■ 01/05 (火)\na\n\n■ 01/06 (水)\nb', false],
    ['an empty draft is never already there', 'abc', '', false],
  ])('%s', (_name, monthly, draft, already) => {
    expect(endsWithDraft(monthly, draft)).toBe(already);
  });
});
