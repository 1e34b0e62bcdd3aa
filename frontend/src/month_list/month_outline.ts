// The outline of the listing kept in step with the month records the page holds: pure
// functions over pageState's data, for the list, the calendar and moving from day to day.
import type { MonthGroup, OutlineMonth, OutlineYear, ReportSummary } from '../bridge/records';

export function monthKeyOf(year: number, month: number): string {
  return `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}`;
}

export function monthLabelOf(year: number, month: number): string {
  return `${String(year).padStart(4, '0')}年${String(month).padStart(2, '0')}月`;
}

/** Every month of the outline, latest first. */
export function* outlineMonths(outline: readonly OutlineYear[]): Generator<OutlineMonth> {
  for (const year of outline) yield* year.months;
}

// The year first, then its months: the list, the calendar and every write look months up,
// and a walk over every month of a long outline would cost each of them that much.
export function findOutlineMonth(outline: readonly OutlineYear[], key: string): OutlineMonth | undefined {
  const year = Number(key.slice(0, key.lastIndexOf('-')));
  return outline.find((y) => y.year === year)?.months.find((m) => m.key === key);
}

/** What the outline says of a month whose records are `group`. */
export function outlineOfGroup(group: MonthGroup): OutlineMonth {
  return {
    year: group.year,
    month: group.month,
    key: group.key,
    label: group.label,
    hasMonthly: group.hasMonthly && group.monthlyReport !== null,
    days: group.dailyReports.map((r) => r.day),
  };
}

export function sameOutlineMonth(a: OutlineMonth, b: OutlineMonth): boolean {
  if (a === b) return true;
  return (
    a.key === b.key &&
    a.label === b.label &&
    a.hasMonthly === b.hasMonthly &&
    a.days.length === b.days.length &&
    a.days.every((d, i) => d === b.days[i])
  );
}

/**
 * The outline with `month` put in its place (latest first), instead of any older copy; the
 * same outline when it already holds that month as it is, so that what is drawn from it can
 * tell nothing changed.
 */
export function withOutlineMonth(outline: OutlineYear[], month: OutlineMonth): OutlineYear[] {
  const known = findOutlineMonth(outline, month.key);
  if (known && sameOutlineMonth(known, month)) return outline;
  const years = outline.map((y) => (y.year === month.year ? { ...y, months: y.months.filter((m) => m.key !== month.key) } : y));
  let year = years.find((y) => y.year === month.year);
  if (!year) {
    year = { year: month.year, months: [] };
    const at = years.findIndex((y) => y.year < month.year);
    years.splice(at < 0 ? years.length : at, 0, year);
  }
  const at = year.months.findIndex((m) => m.month < month.month);
  year.months.splice(at < 0 ? year.months.length : at, 0, month);
  return years;
}

/**
 * The month's records with `report` in place of the file it replaced (`replacedPath`, a rename
 * or format switch) or of an older record of the same file: days latest first, and the files of
 * one day in name order, as the listing gives them.
 */
export function withReport(group: MonthGroup, report: ReportSummary, replacedPath = ''): MonthGroup {
  const summary = summaryOf(report);
  if (summary.type === 'monthly') return { ...group, hasMonthly: true, monthlyReport: summary };
  const others = group.dailyReports.filter((r) => r.fullPath !== summary.fullPath && r.fullPath !== replacedPath);
  const at = others.findIndex((r) => r.day < summary.day || (r.day === summary.day && r.fileName > summary.fileName));
  others.splice(at < 0 ? others.length : at, 0, summary);
  return { ...group, dailyReports: others };
}

/** The summary fields of a record that may be a whole document. */
export function summaryOf(report: ReportSummary): ReportSummary {
  const { type, year, month, day, dateKey, title, ext, fileName, relPath, fullPath, version } = report;
  return { type, year, month, day, dateKey, title, ext, fileName, relPath, fullPath, version: version ?? null };
}

export function emptyGroup(year: number, month: number): MonthGroup {
  return {
    year,
    month,
    key: monthKeyOf(year, month),
    label: monthLabelOf(year, month),
    hasMonthly: false,
    monthlyReport: null,
    dailyReports: [],
  };
}

export function dateKeyOfDay(month: OutlineMonth, day: number): string {
  return `${monthKeyOf(month.year, month.month)}-${String(day).padStart(2, '0')}`;
}

// What a month shows comes from these fields alone (a file's name holds its date, title and
// format), so two groups that agree on them look the same.
function sameSummary(a: ReportSummary | null, b: ReportSummary | null): boolean {
  if (a === null || b === null) return a === b;
  return a.relPath === b.relPath && a.title === b.title && a.ext === b.ext && a.dateKey === b.dateKey;
}

/** Whether two records of a month show the same in the list (a save changes only a version). */
export function looksTheSame(a: MonthGroup, b: MonthGroup): boolean {
  if (a === b) return true;
  if (a.label !== b.label || a.year !== b.year || a.month !== b.month) return false;
  const monthlyA = a.hasMonthly ? a.monthlyReport : null;
  const monthlyB = b.hasMonthly ? b.monthlyReport : null;
  if (!sameSummary(monthlyA, monthlyB) || a.dailyReports.length !== b.dailyReports.length) return false;
  return a.dailyReports.every((r, i) => sameSummary(r, b.dailyReports[i]!));
}
