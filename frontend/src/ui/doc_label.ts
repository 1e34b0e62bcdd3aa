// How the header names a report.
import type { ReportSummary } from '../bridge/records';
import { weekdayLabels } from '../calendar/calendar_grid';

function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

/** The label of a report: "2026/01/05 (月)", "2026年01月 月報", or empty for none. */
export function formatDocLabel(doc: ReportSummary | null | undefined): string {
  if (!doc) return '';
  if (doc.type === 'monthly') return `${doc.year}年${pad2(doc.month)}月 月報`;
  // setFullYear, because the Date constructor maps years 0 to 99 onto 1900 to 1999.
  const date = new Date(2000, 0, 1);
  date.setFullYear(doc.year, doc.month - 1, doc.day);
  return `${doc.year}/${pad2(doc.month)}/${pad2(doc.day)} (${weekdayLabels[date.getDay()]})`;
}
