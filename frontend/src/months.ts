// The sidebar's month navigator and the quick-open controls above it. The list is drawn
// from the outline (every month's header, cheap at any size); a month's records are fetched
// and its items built only once it is unfolded and near the visible part of the list, and
// the list follows changes in place: only the months that changed are touched. Months stand
// in one block per year, the unit the browser skips laying out off screen.
import { GetTodayDate, ListMonth, ListMonthOutline } from './bridge';
import type { FileVersion, MonthGroup, OutlineMonth, OutlineYear, ReportDocument, ReportSummary } from './bridge';
import { openDaily, openMonthly } from './documents';
import { sameVersion } from './file_version';
import {
  emptyGroup,
  findOutlineMonth,
  monthKeyOf,
  outlineOfGroup,
  sameOutlineMonth,
  withOutlineMonth,
  withReport,
} from './month_outline';
import { pageState } from './state';
import { showToast } from './ui';

/** How far beyond the visible part of the list months get their items, in pixels. */
const BUILD_MARGIN_PX = 1200;
/** The heights a header and an item are taken to have until their month is shown. */
const HEADER_HEIGHT_PX = 41;
const ITEM_HEIGHT_PX = 31;
const MONTH_GAP_PX = 8;

function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

function span(text: string, className = ''): HTMLSpanElement {
  const el = document.createElement('span');
  if (className) el.className = className;
  el.textContent = text;
  return el;
}

function extPill(ext: string | null): HTMLSpanElement {
  if (ext === null) return span('未作成', 'ext-pill uncreated');
  return span(`.${ext}`, ext === 'md' ? 'ext-pill md' : 'ext-pill');
}

// The one rule for the active mark.
function isActiveMonthly(group: MonthGroup): boolean {
  const doc = pageState.currentDoc;
  return doc?.type === 'monthly' && doc.year === group.year && doc.month === group.month;
}

function isActiveDaily(report: ReportSummary): boolean {
  const doc = pageState.currentDoc;
  // By file, not date: two files may claim one date.
  return doc?.type === 'daily' && doc.relPath === report.relPath;
}

/** One month on screen: its element, and its items once its records have been fetched. */
interface MonthView {
  outline: OutlineMonth;
  el: HTMLDivElement;
  count: HTMLSpanElement;
  items: HTMLDivElement;
  /** The records the items were built from; null until then. */
  group: MonthGroup | null;
  monthlyItem: HTMLButtonElement | null;
  dailyItems: HTMLButtonElement[];
}

/** One year on screen: an empty block of the estimated height until it comes near view. */
interface YearView {
  outline: OutlineYear;
  el: HTMLDivElement;
  filled: boolean;
  months: MonthView[];
}

// The views of the list element they were built in, in list order.
let listElement: HTMLElement | null = null;
let yearViews: YearView[] = [];
let monthViews = new Map<string, MonthView>();
// The outline the list was last drawn from.
let renderedOutline: readonly OutlineYear[] | null = null;
let buildScheduled = false;
// Months whose records are being fetched, and those whose records may be out of date.
const fetching = new Set<string>();
const staleMonths = new Set<string>();
// Paths the page's own renames moved a file away from: an event naming one as gone is known.
const movedAway = new Set<string>();
// Counts the page's own writes into each month: a fetch that began before one answers for
// the month as it was, and is set aside.
const ownWrites = new Map<string, number>();
// Fetches of one month, or of the outline, may answer out of order: each is numbered when it is
// asked, and an answer older than one already taken is dropped, so the list never steps back.
const asked = new Map<string, number>();
const taken = new Map<string, number>();
const kOutlineAsk = 'outline';

async function inOrder<T>(key: string, fetch: () => Promise<T>): Promise<T | null> {
  const ask = (asked.get(key) ?? 0) + 1;
  asked.set(key, ask);
  const answer = await fetch();
  if ((taken.get(key) ?? 0) > ask) return null;
  taken.set(key, ask);
  return answer;
}

function askMonth(year: number, month: number): Promise<MonthGroup | null> {
  return inOrder(monthKeyOf(year, month), () => ListMonth(year, month));
}

function monthlyItem(group: MonthGroup): HTMLButtonElement {
  const item = document.createElement('button');
  item.className = 'nav-item monthly-item';
  if (isActiveMonthly(group)) item.classList.add('active');
  const created = group.hasMonthly && group.monthlyReport ? group.monthlyReport : null;
  item.append(span('★'), span(`${pad2(group.month)}月の月報`, 'nav-title'), extPill(created ? created.ext : null));
  item.addEventListener('click', () => void openMonthly(group.year, group.month));
  return item;
}

function dailyItem(report: ReportSummary): HTMLButtonElement {
  const item = document.createElement('button');
  item.className = 'nav-item';
  if (isActiveDaily(report)) item.classList.add('active');
  item.title = report.relPath;
  item.append(
    span(`${pad2(report.month)}/${pad2(report.day)}`, 'nav-date'),
    span(report.title || '（無題）', 'nav-title'),
    extPill(report.ext),
  );
  item.addEventListener('click', () => void openDaily(report.dateKey));
  return item;
}

function isFolded(key: string): boolean {
  return pageState.collapsedMonths.has(key);
}

function itemsHeight(outline: OutlineMonth): number {
  return (outline.days.length + 1) * ITEM_HEIGHT_PX;
}

function estimatedHeight(outline: OutlineMonth): number {
  return HEADER_HEIGHT_PX + MONTH_GAP_PX + (isFolded(outline.key) ? 0 : itemsHeight(outline));
}

// Off screen a year is laid out at this size, until it has been shown once.
function sizeYear(view: YearView): void {
  const estimate = view.outline.months.reduce((sum, m) => sum + estimatedHeight(m), 0);
  view.el.style.setProperty('contain-intrinsic-size', `auto ${estimate}px`);
  // An empty block takes no room of itself, even on screen.
  if (!view.filled) view.el.style.height = `${estimate}px`;
}

function placeholdItems(view: MonthView): void {
  // Until it is built, the block holds the room its items will take.
  view.items.replaceChildren();
  view.items.style.height = `${itemsHeight(view.outline)}px`;
  view.monthlyItem = null;
  view.dailyItems = [];
  view.group = null;
}

function buildItems(view: MonthView, group: MonthGroup): void {
  view.group = group;
  view.monthlyItem = monthlyItem(group);
  view.dailyItems = group.dailyReports.map(dailyItem);
  view.items.removeAttribute('style');
  view.items.replaceChildren(view.monthlyItem, ...view.dailyItems);
}

function monthView(outline: OutlineMonth): MonthView {
  const el = document.createElement('div');
  el.className = 'month-group';
  const header = document.createElement('button');
  header.className = 'month-header';
  const left = span('', 'month-header-left');
  left.append(span('▾', 'chevron'), span(outline.label));
  const count = span(`${outline.days.length}日`, 'month-count');
  header.append(left, count);
  const items = document.createElement('div');
  items.className = 'month-items';
  el.append(header, items);
  const view: MonthView = { outline, el, count, items, group: null, monthlyItem: null, dailyItems: [] };
  placeholdItems(view);
  header.addEventListener('click', () => {
    const key = view.outline.key;
    const folded = !pageState.collapsedMonths.has(key);
    if (folded) pageState.collapsedMonths.add(key);
    else pageState.collapsedMonths.delete(key);
    el.classList.toggle('collapsed', folded);
    const year = yearViews.find((y) => y.outline.year === view.outline.year);
    if (year) sizeYear(year);
    if (!folded) buildNearItems();
  });
  return view;
}

function yearView(outline: OutlineYear): YearView {
  const el = document.createElement('div');
  el.className = 'year-block';
  el.dataset.year = String(outline.year);
  return { outline, el, filled: false, months: [] };
}

// Brings a filled year's months in step with its outline, keeping the elements of months
// that stay; `next` collects the month views in list order.
function syncYear(year: YearView, next: Map<string, MonthView>): void {
  year.months = [];
  let cursor = year.el.firstElementChild;
  for (const outline of year.outline.months) {
    let view = monthViews.get(outline.key);
    if (!view) view = monthView(outline);
    else if (!sameOutlineMonth(view.outline, outline)) {
      view.outline = outline;
      view.el.querySelector('.month-header-left > span:last-child')!.textContent = outline.label;
      view.count.textContent = `${outline.days.length}日`;
      if (!view.group) view.items.style.height = `${itemsHeight(outline)}px`;
    } else {
      view.outline = outline;
    }
    updateItems(view);
    view.el.classList.toggle('collapsed', isFolded(outline.key));
    year.months.push(view);
    next.set(outline.key, view);
    if (view.el === cursor) cursor = cursor.nextElementSibling;
    else year.el.insertBefore(view.el, cursor);
  }
}

// What a month shows comes from these fields alone (a file's name holds its date, title and
// format), so two groups that agree on them look the same.
function sameSummary(a: ReportSummary | null, b: ReportSummary | null): boolean {
  if (a === null || b === null) return a === b;
  return a.relPath === b.relPath && a.title === b.title && a.ext === b.ext && a.dateKey === b.dateKey;
}

function looksTheSame(a: MonthGroup, b: MonthGroup): boolean {
  if (a === b) return true;
  if (a.label !== b.label || a.year !== b.year || a.month !== b.month) return false;
  const monthlyA = a.hasMonthly ? a.monthlyReport : null;
  const monthlyB = b.hasMonthly ? b.monthlyReport : null;
  if (!sameSummary(monthlyA, monthlyB) || a.dailyReports.length !== b.dailyReports.length) return false;
  return a.dailyReports.every((r, i) => sameSummary(r, b.dailyReports[i]!));
}

function markActive(view: MonthView): void {
  const group = view.group;
  if (!group) return;
  view.monthlyItem?.classList.toggle('active', isActiveMonthly(group));
  group.dailyReports.forEach((report, i) => view.dailyItems[i]!.classList.toggle('active', isActiveDaily(report)));
}

// Brings a month's items in step with the records held for it.
function updateItems(view: MonthView): void {
  const group = pageState.monthRecords.get(view.outline.key);
  if (!view.group) return;
  if (!group) placeholdItems(view);
  else if (!looksTheSame(view.group, group)) buildItems(view, group);
  else {
    view.group = group;
    markActive(view);
  }
}

/** Fetches the records of each unfolded month near the visible part of the list and builds its items. */
function buildNearItems(): void {
  const list = listElement;
  if (!list) return;
  const frame = list.getBoundingClientRect();
  const top = frame.top - BUILD_MARGIN_PX;
  const bottom = frame.bottom + BUILD_MARGIN_PX;
  // Years stand one under another, so the near ones are a run found by halving: a listing
  // of many years costs a few positions, not one per month.
  let low = 0;
  let high = yearViews.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (yearViews[mid]!.el.getBoundingClientRect().bottom < top) low = mid + 1;
    else high = mid;
  }
  // Every position is read before anything is built, so the list is laid out once (twice
  // when years come into reach: their months are made first, then looked at).
  const near: YearView[] = [];
  for (let i = low; i < yearViews.length; i++) {
    const year = yearViews[i]!;
    if (year.el.getBoundingClientRect().top > bottom) break;
    near.push(year);
  }
  for (const year of near) {
    if (year.filled) continue;
    year.filled = true;
    year.el.style.removeProperty('height');
    syncYear(year, monthViews);
  }
  const due: MonthView[] = [];
  for (const year of near) {
    for (const view of year.months) {
      if (isFolded(view.outline.key)) continue;
      const rect = view.el.getBoundingClientRect();
      if (rect.bottom < top) continue;
      if (rect.top > bottom) break;
      due.push(view);
    }
  }
  for (const view of due) {
    const key = view.outline.key;
    const group = pageState.monthRecords.get(key);
    if (group && !view.group) buildItems(view, group);
    if (!group || staleMonths.has(key)) void fetchMonth(view.outline.year, view.outline.month);
  }
}

function scheduleBuild(): void {
  if (buildScheduled) return;
  buildScheduled = true;
  requestAnimationFrame(() => {
    buildScheduled = false;
    buildNearItems();
  });
}

// Fetches a month's records for the list; a failure leaves its place held, to be tried again
// when the list next looks for what it shows. An answer that a write of the page overtook is
// asked for again.
async function fetchMonth(year: number, month: number): Promise<void> {
  const key = monthKeyOf(year, month);
  if (fetching.has(key)) return;
  fetching.add(key);
  const writes = ownWrites.get(key) ?? 0;
  let overtaken = false;
  try {
    const group = await askMonth(year, month);
    overtaken = (ownWrites.get(key) ?? 0) !== writes;
    if (!overtaken && group) {
      placeMonth(group);
      renderMonthList();
    }
  } catch {
    // Held as it is; the next scroll or change asks again.
  } finally {
    fetching.delete(key);
  }
  if (overtaken) await fetchMonth(year, month);
}

/**
 * Brings the list in step with `pageState.outline` and the records held: months whose
 * header and records are unchanged keep their elements, changed ones are updated where they
 * stand, and the folding and the active mark are set anew.
 */
export function renderMonthList(): void {
  const list = document.getElementById('month-list');
  if (!list) return;
  if (list !== listElement) {
    listElement = list;
    yearViews = [];
    monthViews = new Map();
    renderedOutline = null;
    fetching.clear();
    staleMonths.clear();
    movedAway.clear();
    ownWrites.clear();
    asked.clear();
    taken.clear();
    list.replaceChildren();
    list.addEventListener('scroll', scheduleBuild, { passive: true });
  }
  const nextYears: YearView[] = [];
  const nextMonths = new Map<string, MonthView>();
  const oldYears = new Map(yearViews.map((y) => [y.outline.year, y]));
  // Years and months that left the outline go first, so that the walk below moves no element
  // that stays: moving one would cost its layout anew.
  // Most updates change one month of one year, or nothing of the outline at all: what is
  // drawn from an unchanged year is left as it stands.
  if (pageState.outline !== renderedOutline) {
    const listedYears = new Set(pageState.outline.map((y) => y.year));
    for (const y of yearViews) if (!listedYears.has(y.outline.year)) y.el.remove();
    const listedMonths = new Set<string>();
    for (const y of pageState.outline) for (const m of y.months) listedMonths.add(m.key);
    for (const [key, view] of monthViews) if (!listedMonths.has(key)) view.el.remove();
  }
  renderedOutline = pageState.outline;

  let yearCursor = list.firstElementChild;
  for (const outlineYear of pageState.outline) {
    const known = oldYears.get(outlineYear.year);
    const changed = known?.outline !== outlineYear;
    const year = known ?? yearView(outlineYear);
    year.outline = outlineYear;
    if (year.filled) syncYear(year, nextMonths);
    // Folding changes a year's size by a click on a shown month, which sizes it there, or by
    // opening a report, which unfolds the open report's month.
    if (changed || year.filled || outlineYear.year === pageState.currentDoc?.year) sizeYear(year);
    nextYears.push(year);
    if (year.el === yearCursor) yearCursor = yearCursor.nextElementSibling;
    else list.insertBefore(year.el, yearCursor);
  }
  yearViews = nextYears;
  monthViews = nextMonths;
  buildNearItems();
  afterRender();
}

let afterRender: () => void = () => {};

/** Runs `fn` after every update of the list, for the views drawn from the same listing. */
export function setAfterMonthListRender(fn: () => void): void {
  afterRender = fn;
}

/**
 * Fetches the outline afresh and updates the list; the records held are shown until their
 * months, fetched again as they come into view, replace them. A failure passes to the caller,
 * leaving the old list.
 */
export async function refreshMonths(): Promise<void> {
  const outline = await inOrder(kOutlineAsk, () => ListMonthOutline());
  if (!outline) return;
  pageState.outline = outline;
  for (const key of [...pageState.monthRecords.keys()]) {
    if (!findOutlineMonth(outline, key)) pageState.monthRecords.delete(key);
    else staleMonths.add(key);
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
  staleMonths.delete(group.key);
  for (const report of group.dailyReports) movedAway.delete(report.fullPath);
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
  if (replacedPath && replacedPath !== report.fullPath) movedAway.add(replacedPath);
  ownWrites.set(key, (ownWrites.get(key) ?? 0) + 1);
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

/** A burst of changes on disk, as the backend tells it: each path with its version now. */
export interface DiskChanges {
  paths: readonly string[];
  months: readonly string[];
  everything: boolean;
  versions?: ReadonlyArray<FileVersion | null>;
}

// Whether the list already shows every path of the burst as it now stands: the page's own
// writes, whose answers it has put in place, come back this way.
function alreadyShown(changes: DiskChanges): boolean {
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
    if (version === null) return !report && movedAway.has(path);
    return report !== undefined && sameVersion(report.version, version);
  });
}

/**
 * Follows changes on disk: nothing when the list already shows them (the page's own writes),
 * else the months named are fetched again, or the outline when everything may have changed,
 * when no list has been shown yet, or when a month was left empty (whether it stays listed is
 * the whole listing's to say).
 */
export async function refreshChangedMonths(changes: DiskChanges): Promise<void> {
  const months = changes.months.flatMap((key) => {
    const found = /^(\d{4})-(\d{2})$/.exec(key);
    return found ? [{ year: Number(found[1]), month: Number(found[2]) }] : [];
  });
  if (changes.everything || pageState.outline.length === 0 || months.length !== changes.months.length) {
    await refreshMonths();
    return;
  }
  if (alreadyShown(changes)) {
    for (const path of changes.paths) movedAway.delete(path);
    return;
  }
  const writes = months.map(({ year, month }) => ownWrites.get(monthKeyOf(year, month)) ?? 0);
  const groups = await Promise.all(months.map(({ year, month }) => askMonth(year, month)));
  if (groups.some((g) => g && !g.hasMonthly && g.dailyReports.length === 0)) {
    await refreshMonths();
    return;
  }
  // A month the page wrote into meanwhile holds its newer records.
  groups.forEach((group, i) => {
    if (group && (ownWrites.get(group.key) ?? 0) === writes[i]) placeMonth(group);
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

function datePicker(): HTMLInputElement | null {
  const el = document.getElementById('date-picker');
  return el instanceof HTMLInputElement ? el : null;
}

export async function openToday(): Promise<void> {
  let today: string;
  try {
    today = await GetTodayDate();
  } catch {
    // Nothing opens and the picker keeps its value; there is no message for this.
    return;
  }
  pageState.today = today;
  const picker = datePicker();
  if (picker) picker.value = today;
  await openDaily(today);
}

export async function openPickedDate(): Promise<void> {
  // A date input reads empty also while it holds an incomplete date.
  const value = datePicker()?.value ?? '';
  if (value === '') {
    showToast('日付を選択してください', 'info');
    return;
  }
  await openDaily(value);
}
