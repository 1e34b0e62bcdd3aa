// The 月報 draft built from a period's daily reports: one section per report that adds a
// line, so that lines carried over from day to day appear once, on the day they were written.
import type { ReportDocument } from '../bridge/records';
import { weekdayLabels, weekdayOf } from '../calendar/calendar_grid';
import { isWhitespace } from '../text/white_space';
import { trimWhitespace } from '../text/text_trim';

export interface DraftRules {
  /** Leave out the lines that also stand in the latest earlier daily report. */
  skipCarried: boolean;
  /** When not blank, only the lines that begin with it after leading white space. */
  marker: string;
}

function trimEnd(line: string): string {
  let end = line.length;
  while (end > 0 && isWhitespace(line.charCodeAt(end - 1))) end--;
  return line.slice(0, end);
}

function trimStart(line: string): string {
  let start = 0;
  while (start < line.length && isWhitespace(line.charCodeAt(start))) start++;
  return line.slice(start);
}

/** The report's lines as written, at CR LF or LF (a lone CR stays in its line, as in the preview). */
function linesOf(text: string): string[] {
  return text.split(/\r?\n/);
}

/** "■ 01/05 (火) 定例", without a trailing space when the title is empty. */
export function sectionHeader(report: ReportDocument): string {
  const date = `${String(report.month).padStart(2, '0')}/${String(report.day).padStart(2, '0')}`;
  const head = `■ ${date} (${weekdayLabels[weekdayOf(report.dateKey)]})`;
  return report.title ? `${head} ${report.title}` : head;
}

/**
 * The draft of `reports` (a period's daily reports, oldest first). `before` is the latest
 * daily report before the period, the first report's earlier one. Sections are separated by
 * one empty line; the draft has no final line break, and its line breaks are `lineBreak`.
 */
export function buildMonthlyDraft(
  reports: readonly ReportDocument[],
  before: ReportDocument | null,
  rules: DraftRules,
  lineBreak: '\n' | '\r\n' = '\n',
): string {
  const marker = trimWhitespace(rules.marker);
  const sections: string[] = [];
  let earlier = before;
  for (const report of reports) {
    const carried = new Set(rules.skipCarried && earlier ? linesOf(earlier.content).map(trimEnd) : []);
    const kept = linesOf(report.content).filter((line) => {
      const end = trimEnd(line);
      if (trimStart(end) === '') return false;
      if (carried.has(end)) return false;
      return marker === '' || trimStart(line).startsWith(marker);
    });
    if (kept.length > 0) sections.push([sectionHeader(report), ...kept].join(lineBreak));
    earlier = report;
  }
  return sections.join(lineBreak + lineBreak);
}

/** The monthly report's line break: CR LF when it has any, else LF. */
export function lineBreakOf(text: string): '\n' | '\r\n' {
  return text.includes('\r\n') ? '\r\n' : '\n';
}

/** Whether the monthly report already ends with the draft (its final line breaks aside). */
export function endsWithDraft(monthly: string, draft: string): boolean {
  if (draft === '') return false;
  const normal = (text: string) => text.replace(/\r\n/g, '\n');
  return trimEnd(normal(monthly)).endsWith(normal(draft));
}
