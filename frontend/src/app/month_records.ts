// The listing's records as the page holds them: the outline, the months fetched, and the
// page's own writes put in place without fetching anything. Each change ends in one render of
// the month list and the calendar.
import { ListMonth, ListMonthOutline } from '../bridge/bridge';
import type { ReportsChanged } from '../bridge/backend_events';
import { sameVersion } from '../bridge/file_version';
import type { MonthGroup, ReportDocument, ReportSummary } from '../bridge/records';
import {
  emptyGroup,
  findOutlineMonth,
  looksTheSame,
  monthKeyOf,
  outlineOfGroup,
  withOutlineMonth,
  withReport,
} from '../month_list/month_outline';
import { pageState } from './page_state';
import { renderMonthList, views } from './views';

const OUTLINE_ASK = 'outline';

async function inOrder<T>(key: string, fetch: () => Promise<T>): Promise<T | null> {
  const ask = (pageState.monthList.asked.get(key) ?? 0) + 1;
  pageState.monthList.asked.set(key, ask);
  const answer = await fetch();
  if ((pageState.monthList.taken.get(key) ?? 0) > ask) return null;
  pageState.monthList.taken.set(key, ask);
  return answer;
}

function askMonth(year: number, month: number): Promise<MonthGroup | null> {
  return inOrder(monthKeyOf(year, month), () => ListMonth(year, month));
}

// Fetches a month's records for the list; a failure leaves its place held, to be tried again
// when the list next looks for what it shows. An answer that a write of the page overtook is
// asked for again.
async function fetchMonth(year: number, month: number): Promise<void> {
  const key = monthKeyOf(year, month);
  if (pageState.monthList.fetching.has(key)) return;
  pageState.monthList.fetching.add(key);
  const writes = pageState.monthList.ownWrites.get(key) ?? 0;
  let overtaken = false;
  try {
    const group = await askMonth(year, month);
    overtaken = (pageState.monthList.ownWrites.get(key) ?? 0) !== writes;
    if (!overtaken && group) {
      placeMonth(group);
      renderMonthList();
    }
  } catch {
    // Held as it is; the next scroll or change asks again.
  } finally {
    pageState.monthList.fetching.delete(key);
  }
  if (overtaken) await fetchMonth(year, month);
}

/**
 * Fetches the outline afresh and updates the list; the records held are shown until their
 * months, fetched again as they come into view, replace them. A failure passes to the caller,
 * leaving the old list.
 */
export async function refreshMonths(): Promise<void> {
  const outline = await inOrder(OUTLINE_ASK, () => ListMonthOutline());
  if (!outline) return;
  pageState.outline = outline;
  for (const key of [...pageState.monthRecords.keys()]) {
    if (!findOutlineMonth(outline, key)) pageState.monthRecords.delete(key);
    else pageState.monthList.stale.add(key);
  }
  renderMonthList();
}

/** Fetches one month afresh and updates that month of the list. */
export async function refreshMonth(year: number, month: number): Promise<void> {
  const group = await askMonth(year, month);
  if (!group) return;
  placeMonth(group);
  renderMonthList();
}

function isListed(key: string): boolean {
  return findOutlineMonth(pageState.outline, key) !== undefined;
}

// Puts the records of a month into the held ones and the outline. A month that nothing was
// written in stays out, as the whole listing would leave it.
function placeMonth(group: MonthGroup): void {
  pageState.monthList.stale.delete(group.key);
  for (const report of group.dailyReports) pageState.monthList.movedAway.delete(report.fullPath);
  const empty = !group.hasMonthly && group.dailyReports.length === 0;
  if (!isListed(group.key) && empty) return;
  pageState.monthRecords.set(group.key, group);
  pageState.outline = withOutlineMonth(pageState.outline, outlineOfGroup(group));
}

/**
 * Puts a report the page has just written (created, saved, renamed from `replacedPath` or
 * switched in format) into the list without fetching anything: the write's answer is the
 * file as it now stands.
 */
export function showOwnWrite(report: ReportSummary, replacedPath = '', created = false): void {
  const key = monthKeyOf(report.year, report.month);
  if (replacedPath && replacedPath !== report.fullPath) pageState.monthList.movedAway.add(replacedPath);
  pageState.monthList.ownWrites.set(key, (pageState.monthList.ownWrites.get(key) ?? 0) + 1);
  const held = pageState.monthRecords.get(key);
  if (held) {
    const group = withReport(held, report, replacedPath);
    pageState.monthRecords.set(key, group);
    // A save changes the version alone: nothing on screen changes.
    if (looksTheSame(held, group)) return;
    pageState.outline = withOutlineMonth(pageState.outline, outlineOfGroup(group));
  } else {
    // The month's records are fetched when it is shown; its header learns of the new file now.
    const known = findOutlineMonth(pageState.outline, key) ?? outlineOfGroup(emptyGroup(report.year, report.month));
    let outline = known;
    if (report.type === 'monthly') outline = { ...known, hasMonthly: true };
    else if (created) outline = { ...known, days: [...known.days, report.day].sort((a, b) => b - a) };
    pageState.outline = withOutlineMonth(pageState.outline, outline);
  }
  renderMonthList();
}

// Whether the list already shows every path of the burst as it now stands: the page's own
// writes, whose answers it has put in place, come back this way.
function alreadyShown(changes: ReportsChanged): boolean {
  const versions = changes.versions;
  if (!versions || versions.length !== changes.paths.length || changes.paths.length === 0) return false;
  const held = new Map<string, ReportSummary>();
  for (const group of pageState.monthRecords.values()) {
    if (group.monthlyReport) held.set(group.monthlyReport.fullPath, group.monthlyReport);
    for (const report of group.dailyReports) held.set(report.fullPath, report);
  }
  return changes.paths.every((path, i) => {
    const version = versions[i] ?? null;
    const report = held.get(path);
    if (version === null) return !report && pageState.monthList.movedAway.has(path);
    return report !== undefined && sameVersion(report.version, version);
  });
}

/**
 * Follows changes on disk: nothing when the list already shows them (the page's own writes),
 * else the months named are fetched again, or the outline when everything may have changed,
 * when no list has been shown yet, or when a month was left empty (whether it stays listed is
 * the whole listing's to say).
 */
export async function refreshChangedMonths(changes: ReportsChanged): Promise<void> {
  const months = changes.months.flatMap((key) => {
    const found = /^(\d{4})-(\d{2})$/.exec(key);
    return found ? [{ year: Number(found[1]), month: Number(found[2]) }] : [];
  });
  if (changes.everything || pageState.outline.length === 0 || months.length !== changes.months.length) {
    await refreshMonths();
    return;
  }
  if (alreadyShown(changes)) {
    for (const path of changes.paths) pageState.monthList.movedAway.delete(path);
    return;
  }
  const writes = months.map(({ year, month }) => pageState.monthList.ownWrites.get(monthKeyOf(year, month)) ?? 0);
  const groups = await Promise.all(months.map(({ year, month }) => askMonth(year, month)));
  if (groups.some((g) => g && !g.hasMonthly && g.dailyReports.length === 0)) {
    await refreshMonths();
    return;
  }
  // A month the page wrote into meanwhile holds its newer records.
  groups.forEach((group, i) => {
    if (group && (pageState.monthList.ownWrites.get(group.key) ?? 0) === writes[i]) placeMonth(group);
  });
  renderMonthList();
}

/**
 * Shows a report just opened in the list: the first open fetches the outline, an open that
 * created the report puts it in its month, and any other open only moves the marks.
 */
export async function showOpenedInList(doc: ReportDocument): Promise<void> {
  if (pageState.outline.length === 0) await refreshMonths();
  else if (doc.isCreated) showOwnWrite(doc, '', true);
  else renderMonthList();
}

/** Folds or unfolds a month of the list. */
export function toggleMonth(key: string): void {
  const folded = !pageState.collapsedMonths.has(key);
  if (folded) pageState.collapsedMonths.add(key);
  else pageState.collapsedMonths.delete(key);
  views.monthList.showFolding(pageState, key);
}

/** A month came into view without its records, or with records that may be out of date. */
export function onMonthDue(year: number, month: number): void {
  void fetchMonth(year, month);
}
