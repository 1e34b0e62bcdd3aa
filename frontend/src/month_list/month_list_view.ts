// The sidebar's month navigator. The list is drawn from the outline (every month's header,
// cheap at any size); a month's items are built only once it is unfolded and near the
// visible part of the list, and its records are asked of the controller then. The list
// follows changes in place: only the months that changed are touched. Months stand in one
// block per year, the unit the browser skips laying out off screen.
import type { PageState } from '../app/page_state';
import type { MonthGroup, OutlineMonth, OutlineYear, ReportDocument, ReportSummary } from '../bridge/records';
import { part } from '../ui/find_element';
import { looksTheSame, sameOutlineMonth } from './month_outline';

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
function isActiveMonthly(doc: ReportDocument | null, group: MonthGroup): boolean {
  return doc?.type === 'monthly' && doc.year === group.year && doc.month === group.month;
}

function isActiveDaily(doc: ReportDocument | null, report: ReportSummary): boolean {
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

export interface MonthListHandlers {
  openDaily(dateKey: string): void;
  openMonthly(year: number, month: number): void;
  /** A click on a month's header, to fold or unfold it. */
  toggleMonth(key: string): void;
  /** An unfolded month came near view without its records, or with records that may be out of date. */
  monthDue(year: number, month: number): void;
  /** The month's "まとめ" link: its digest. */
  openMonthDigest(year: number, month: number): void;
}

export interface MonthListView {
  /**
   * Brings the list in step with the state's outline and the records held: months whose
   * header and records are unchanged keep their elements, changed ones are updated where
   * they stand, and the folding and the active mark are set anew.
   */
  render(state: PageState): void;
  /** A month was folded or unfolded: its year is sized again, and what came into view built. */
  showFolding(state: PageState, key: string): void;
  setHidden(hidden: boolean): void;
}

export function createMonthListView(root: ParentNode, handlers: MonthListHandlers): MonthListView {
  const list = part(root, 'month-list');
  // The views of the list, in list order, and the outline they were last drawn from.
  let yearViews: YearView[] = [];
  let monthViews = new Map<string, MonthView>();
  let renderedOutline: readonly OutlineYear[] | null = null;
  let buildScheduled = false;
  // The state last drawn from; the list is scrolled only once it has been drawn.
  let current: PageState | null = null;
  const state = () => current!;
  list.addEventListener('scroll', () => current && scheduleBuild(), { passive: true });

  function monthlyItem(group: MonthGroup): HTMLButtonElement {
    const item = document.createElement('button');
    item.className = 'nav-item monthly-item';
    if (isActiveMonthly(state().currentDoc, group)) item.classList.add('active');
    const created = group.hasMonthly && group.monthlyReport ? group.monthlyReport : null;
    item.append(span('★'), span(`${pad2(group.month)}月の月報`, 'nav-title'), extPill(created ? created.ext : null));
    item.addEventListener('click', () => handlers.openMonthly(group.year, group.month));
    return item;
  }

  function dailyItem(report: ReportSummary): HTMLButtonElement {
    const item = document.createElement('button');
    item.className = 'nav-item';
    if (isActiveDaily(state().currentDoc, report)) item.classList.add('active');
    item.title = report.relPath;
    item.append(
      span(`${pad2(report.month)}/${pad2(report.day)}`, 'nav-date'),
      span(report.title || '（無題）', 'nav-title'),
      extPill(report.ext),
    );
    item.addEventListener('click', () => handlers.openDaily(report.dateKey));
    return item;
  }

  function isFolded(key: string): boolean {
    return state().collapsedMonths.has(key);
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
    // Beside the header, not in it: a button holds no other button.
    const digest = document.createElement('button');
    digest.className = 'month-digest-link';
    digest.textContent = 'まとめ';
    digest.title = 'この月の日報を一覧する';
    const items = document.createElement('div');
    items.className = 'month-items';
    el.append(header, digest, items);
    const view: MonthView = { outline, el, count, items, group: null, monthlyItem: null, dailyItems: [] };
    placeholdItems(view);
    header.addEventListener('click', () => handlers.toggleMonth(view.outline.key));
    digest.addEventListener('click', () => handlers.openMonthDigest(view.outline.year, view.outline.month));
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

  function markActive(view: MonthView): void {
    const group = view.group;
    if (!group) return;
    view.monthlyItem?.classList.toggle('active', isActiveMonthly(state().currentDoc, group));
    group.dailyReports.forEach((report, i) => view.dailyItems[i]!.classList.toggle('active', isActiveDaily(state().currentDoc, report)));
  }

  // Brings a month's items in step with the records held for it.
  function updateItems(view: MonthView): void {
    const group = state().monthRecords.get(view.outline.key);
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
      const group = state().monthRecords.get(key);
      if (group && !view.group) buildItems(view, group);
      if (!group || state().monthList.stale.has(key)) handlers.monthDue(view.outline.year, view.outline.month);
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

  /**
   * Brings the list in step with the outline and the records held: months whose
   * header and records are unchanged keep their elements, changed ones are updated where they
   * stand, and the folding and the active mark are set anew.
   */
  function render(given: PageState): void {
    current = given;
    const nextYears: YearView[] = [];
    const nextMonths = new Map<string, MonthView>();
    const oldYears = new Map(yearViews.map((y) => [y.outline.year, y]));
    // Years and months that left the outline go first, so that the walk below moves no element
    // that stays: moving one would cost its layout anew.
    // Most updates change one month of one year, or nothing of the outline at all: what is
    // drawn from an unchanged year is left as it stands.
    if (state().outline !== renderedOutline) {
      const listedYears = new Set(state().outline.map((y) => y.year));
      for (const y of yearViews) if (!listedYears.has(y.outline.year)) y.el.remove();
      const listedMonths = new Set<string>();
      for (const y of state().outline) for (const m of y.months) listedMonths.add(m.key);
      for (const [key, view] of monthViews) if (!listedMonths.has(key)) view.el.remove();
    }
    renderedOutline = state().outline;

    let yearCursor = list.firstElementChild;
    for (const outlineYear of state().outline) {
      const known = oldYears.get(outlineYear.year);
      const changed = known?.outline !== outlineYear;
      const year = known ?? yearView(outlineYear);
      year.outline = outlineYear;
      if (year.filled) syncYear(year, nextMonths);
      // Folding changes a year's size by a click on a shown month, which sizes it there, or by
      // opening a report, which unfolds the open report's month.
      if (changed || year.filled || outlineYear.year === state().currentDoc?.year) sizeYear(year);
      nextYears.push(year);
      if (year.el === yearCursor) yearCursor = yearCursor.nextElementSibling;
      else list.insertBefore(year.el, yearCursor);
    }
    yearViews = nextYears;
    monthViews = nextMonths;
    buildNearItems();
  }

  return {
    render,
    showFolding(given, key) {
      current = given;
      const view = monthViews.get(key);
      if (!view) return;
      const folded = given.collapsedMonths.has(key);
      view.el.classList.toggle('collapsed', folded);
      const year = yearViews.find((y) => y.outline.year === view.outline.year);
      if (year) sizeYear(year);
      if (!folded) buildNearItems();
    },
    setHidden(hidden) {
      list.classList.toggle('hidden', hidden);
    },
  };
}
