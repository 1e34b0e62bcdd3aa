// A period's daily reports as one Markdown file, the digest's export.
import type { ReportDocument } from '../bridge/records';
import { trimWhitespace } from '../text/text_trim';
import { dayLabel, type Period, slashDate } from './digest_period';

/** "日報_20270101-20270131.md". */
export function exportFileName(period: Period): string {
  const compact = (key: string) => key.replace(/-/g, '');
  return `日報_${compact(period.from)}-${compact(period.to)}.md`;
}

/**
 * "# 日報 2027/01/01〜2027/01/31", then each report as "## 2027/01/05 (火) タイトル" and its
 * text as written, with LF line breaks and one final line feed.
 */
export function buildDigestMarkdown(period: Period, reports: readonly ReportDocument[]): string {
  const parts = [`# 日報 ${slashDate(period.from)}〜${slashDate(period.to)}`];
  for (const report of reports) {
    const label = dayLabel(report.dateKey);
    parts.push(report.title ? `## ${label} ${report.title}` : `## ${label}`);
    const text = report.content.replace(/\r\n/g, '\n').replace(/\n+$/, '');
    if (trimWhitespace(text) !== '') parts.push(text);
  }
  return parts.join('\n\n') + '\n';
}
