// The sidebar's month navigator and the quick-open controls above it. The
// list follows the listing in place: a month is rebuilt only when its reports
// changed, and a month's items are built only once it is unfolded and near the
// visible part of the list, so a listing of many years costs what is on screen.
import { GetTodayDate, ListMonth, ListMonths } from './bridge';
import type { MonthGroup, ReportDocument, ReportSummary } from './bridge';
import { openDaily, openMonthly } from './documents';
import { pageState } from './state';
import { showToast } from './ui';

/** How far beyond the visible part of the list months get their items, in pixels. */
const BUILD_MARGIN_PX = 1200;
/** The heights a header and an item are taken to have until their month is shown. */
const HEADER_HEIGHT_PX = 41;
const ITEM_HEIGHT_PX = 31;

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

/** One month on screen: its element, and its items once they are built. */
interface MonthView {
  group: MonthGroup;
  el: HTMLDivElement;
  items: HTMLDivElement;
  monthlyItem: HTMLButtonElement | null;
  dailyItems: HTMLButtonElement[];
}

// The views of the list element they were built in, by month key, in list order.
let listElement: HTMLElement | null = null;
let views = new Map<string, MonthView>();
let buildScheduled = false;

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

function isFolded(view: MonthView): boolean {
  return pageState.collapsedMonths.has(view.group.key);
}

function isBuilt(view: MonthView): boolean {
  return view.monthlyItem !== null;
}

function buildItems(view: MonthView): void {
  view.monthlyItem = monthlyItem(view.group);
  view.dailyItems = view.group.dailyReports.map(dailyItem);
  view.items.removeAttribute('style');
  view.items.append(view.monthlyItem, ...view.dailyItems);
}

function monthView(group: MonthGroup): MonthView {
  const el = document.createElement('div');
  el.className = 'month-group';
  const header = document.createElement('button');
  header.className = 'month-header';
  const left = span('', 'month-header-left');
  left.append(span('▾', 'chevron'), span(group.label));
  header.append(left, span(`${group.dailyReports.length}日`, 'month-count'));
  const items = document.createElement('div');
  items.className = 'month-items';
  // Until it is built, the block holds the room its items will take.
  items.style.height = `${(group.dailyReports.length + 1) * ITEM_HEIGHT_PX}px`;
  el.append(header, items);
  // Off screen a month is laid out at this size, until it has been shown once.
  const folded = pageState.collapsedMonths.has(group.key);
  const estimate = HEADER_HEIGHT_PX + (folded ? 0 : (group.dailyReports.length + 1) * ITEM_HEIGHT_PX);
  el.style.setProperty('contain-intrinsic-size', `auto ${estimate}px`);
  const view: MonthView = { group, el, items, monthlyItem: null, dailyItems: [] };
  header.addEventListener('click', () => {
    const folded = !pageState.collapsedMonths.has(view.group.key);
    if (folded) pageState.collapsedMonths.add(view.group.key);
    else pageState.collapsedMonths.delete(view.group.key);
    el.classList.toggle('collapsed', folded);
    if (!folded) buildNearItems();
  });
  return view;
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
  if (!isBuilt(view)) return;
  view.monthlyItem?.classList.toggle('active', isActiveMonthly(view.group));
  view.group.dailyReports.forEach((report, i) => view.dailyItems[i]!.classList.toggle('active', isActiveDaily(report)));
}

/** Builds the items of the unfolded months near the visible part of the list. */
function buildNearItems(): void {
  const list = listElement;
  if (!list) return;
  const frame = list.getBoundingClientRect();
  const top = frame.top - BUILD_MARGIN_PX;
  const bottom = frame.bottom + BUILD_MARGIN_PX;
  // Months stand one under another, so the near ones are a run found by halving: a listing
  // of many years costs a few positions, not one per month.
  const ordered = [...views.values()];
  let low = 0;
  let high = ordered.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (ordered[mid]!.el.getBoundingClientRect().bottom < top) low = mid + 1;
    else high = mid;
  }
  // Every position is read before anything is built, so the list is laid out once.
  const due: MonthView[] = [];
  for (let i = low; i < ordered.length; i++) {
    const view = ordered[i]!;
    if (view.el.getBoundingClientRect().top > bottom) break;
    if (!isBuilt(view) && !isFolded(view)) due.push(view);
  }
  for (const view of due) buildItems(view);
}

function scheduleBuild(): void {
  if (buildScheduled) return;
  buildScheduled = true;
  requestAnimationFrame(() => {
    buildScheduled = false;
    buildNearItems();
  });
}

/**
 * Brings the list in step with `pageState.months`: months whose reports are unchanged keep
 * their elements, changed ones are rebuilt, and the folding and the active mark are set anew.
 */
export function renderMonthList(): void {
  const list = document.getElementById('month-list');
  if (!list) return;
  if (list !== listElement) {
    listElement = list;
    views = new Map();
    list.replaceChildren();
    list.addEventListener('scroll', scheduleBuild, { passive: true });
  }
  // Months that left the listing go first, so that the walk below moves no element that
  // stays: moving one would cost its layout anew.
  const listed = new Set(pageState.months.map((g) => g.key));
  for (const [key, view] of views) if (!listed.has(key)) view.el.remove();
  const next = new Map<string, MonthView>();
  let cursor = list.firstElementChild;
  for (const group of pageState.months) {
    let view = views.get(group.key);
    if (view && looksTheSame(view.group, group)) {
      view.group = group;
      markActive(view);
    } else {
      const fresh = monthView(group);
      if (view) {
        if (cursor === view.el) cursor = fresh.el;
        view.el.replaceWith(fresh.el);
      }
      view = fresh;
    }
    view.el.classList.toggle('collapsed', pageState.collapsedMonths.has(group.key));
    next.set(group.key, view);
    if (view.el === cursor) cursor = cursor.nextElementSibling;
    else list.insertBefore(view.el, cursor);
  }
  views = next;
  buildNearItems();
  afterRender();
}

let afterRender: () => void = () => {};

/** Runs `fn` after every update of the list, for the views drawn from the same listing. */
export function setAfterMonthListRender(fn: () => void): void {
  afterRender = fn;
}

/** Fetches the whole listing afresh and updates the list; a failure passes to the caller, leaving the old list. */
export async function refreshMonths(): Promise<void> {
  const months = await ListMonths();
  pageState.months = months;
  renderMonthList();
}

/** Fetches one month afresh, after a write into it, and updates that month of the list. */
export async function refreshMonth(year: number, month: number): Promise<void> {
  const group = await ListMonth(year, month);
  const listed = pageState.months.some((g) => g.key === group.key);
  // A month that nothing was written in stays out, as the whole listing would leave it.
  if (listed || group.hasMonthly || group.dailyReports.length > 0) placeMonth(group);
  renderMonthList();
}

// Puts `group` into the listing in its place, latest month first, instead of any older copy.
function placeMonth(group: MonthGroup): void {
  const months = pageState.months.filter((g) => g.key !== group.key);
  const at = months.findIndex((g) => g.key < group.key);
  months.splice(at < 0 ? months.length : at, 0, group);
  pageState.months = months;
}

/**
 * Follows changes made outside the page: the months named are fetched again, or the whole
 * listing when everything may have changed, when no listing has been shown yet, or when a
 * month was left empty (whether it stays listed is the whole listing's to say).
 */
export async function refreshChangedMonths(monthKeys: readonly string[], everything: boolean): Promise<void> {
  const months = monthKeys.flatMap((key) => {
    const found = /^(\d{4})-(\d{2})$/.exec(key);
    return found ? [{ year: Number(found[1]), month: Number(found[2]) }] : [];
  });
  if (everything || pageState.months.length === 0 || months.length !== monthKeys.length) {
    await refreshMonths();
    return;
  }
  const groups = await Promise.all(months.map(({ year, month }) => ListMonth(year, month)));
  if (groups.some((g) => !g.hasMonthly && g.dailyReports.length === 0)) {
    await refreshMonths();
    return;
  }
  for (const group of groups) placeMonth(group);
  renderMonthList();
}

/**
 * Shows a report just opened in the list: the first open fetches the listing, an open that
 * created the report fetches its month, and any other open only moves the marks.
 */
export async function showOpenedInList(doc: ReportDocument): Promise<void> {
  if (pageState.months.length === 0) await refreshMonths();
  else if (doc.isCreated) await refreshMonth(doc.year, doc.month);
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
