// The sidebar's calendar: one month at a time, Sunday first, with Japan's
// holidays, a mark on each day that has a daily report, today outlined, the
// open report's day filled and past working days without a report set apart.
// It is drawn from the state alone, after every update of the month list.
import type { PageState } from '../app/page_state';
import type { OutlineYear } from '../bridge/records';
import { dateKeyOfDay, findOutlineMonth } from '../month_list/month_outline';
import { part } from '../ui/find_element';
import {
  calendarWeeks,
  monthKeyOf,
  parseDateKey,
  shiftDays,
  shiftMonth,
  shiftMonthOfKey,
  weekdayLabels,
  weekdayOfKey,
} from './calendar_grid';
import type { CalendarDay } from './calendar_grid';
import { holidayName } from './holidays';

function button(id: string, className: string, text: string, title: string): HTMLButtonElement {
  const el = document.createElement('button');
  if (id) el.id = id;
  el.className = className;
  el.type = 'button';
  el.textContent = text;
  if (title) el.title = title;
  return el;
}

/** The dates with a daily report in the shown month and the two beside it. */
function reportedDays(outline: readonly OutlineYear[], year: number, month: number): Set<string> {
  const days = new Set<string>();
  for (const delta of [-1, 0, 1]) {
    const m = shiftMonth(year, month, delta);
    const shown = findOutlineMonth(outline, monthKeyOf(m.year, m.month));
    for (const day of shown?.days ?? []) days.add(dateKeyOfDay(shown!, day));
  }
  return days;
}

// Days before the first report ever written were not forgotten, only not yet kept here.
// The outline runs latest first, so the search starts from its far end.
function firstReportedDay(outline: readonly OutlineYear[]): string {
  for (let y = outline.length - 1; y >= 0; y--) {
    const months = outline[y]!.months;
    for (let m = months.length - 1; m >= 0; m--) {
      const month = months[m]!;
      if (month.days.length > 0) return dateKeyOfDay(month, Math.min(...month.days));
    }
  }
  return '';
}

/**
 * The classes, tooltip and accessible name of one day's cell; no text from a report goes into
 * them. The name is what the cell shows and what it means: "1日 元日 祝日", "5日 日報あり", "6日 未提出".
 */
export function dayMarks(
  day: CalendarDay,
  context: { reported: Set<string>; today: string; openKey: string; firstReported: string },
): { classes: string[]; title: string; label: string } {
  const holiday = holidayName(day.key);
  const classes = ['calendar-day'];
  if (!day.inMonth) classes.push('other-month');
  if (day.weekday === 0) classes.push('sunday');
  if (day.weekday === 6) classes.push('saturday');
  if (holiday !== null) classes.push('holiday');
  const hasReport = context.reported.has(day.key);
  if (hasReport) classes.push('has-report');
  if (day.key === context.today) classes.push('today');
  if (day.key === context.openKey) classes.push('open');
  const workingDay = day.weekday !== 0 && day.weekday !== 6 && holiday === null;
  const past = context.today !== '' && day.key < context.today;
  const kept = context.firstReported !== '' && day.key >= context.firstReported;
  const missing = day.inMonth && workingDay && past && kept && !hasReport;
  if (missing) classes.push('missing');
  const label = [day.inMonth ? `${day.day}日` : `${day.month}月${day.day}日`];
  if (holiday !== null) label.push(holiday, '祝日');
  if (hasReport) label.push('日報あり');
  if (missing) label.push('未提出');
  if (day.key === context.today) label.push('今日');
  return { classes, title: holiday ?? '', label: label.join(' ') };
}

/** The day a key moves the focus to in the grid, from `key`; null for a key the grid leaves alone. */
export function gridTarget(key: string, event: { key: string; altKey: boolean; ctrlKey: boolean; metaKey: boolean }): string | null {
  if (event.altKey || event.ctrlKey || event.metaKey) return null;
  switch (event.key) {
    case 'ArrowLeft':
      return shiftDays(key, -1);
    case 'ArrowRight':
      return shiftDays(key, 1);
    case 'ArrowUp':
      return shiftDays(key, -7);
    case 'ArrowDown':
      return shiftDays(key, 7);
    case 'PageUp':
      return shiftMonthOfKey(key, -1);
    case 'PageDown':
      return shiftMonthOfKey(key, 1);
    case 'Home':
      return shiftDays(key, -weekdayOfKey(key));
    case 'End':
      return shiftDays(key, 6 - weekdayOfKey(key));
    default:
      return null;
  }
}

/** The day that holds the grid's one Tab stop: the one last moved to, else the open day, today or the 1st. */
export function focusedDay(state: PageState, year: number, month: number): string {
  const inShown = (key: string) => {
    const date = parseDateKey(key);
    return date !== null && date.year === year && date.month === month;
  };
  const doc = state.currentDoc;
  for (const key of [state.calendarFocus, doc?.type === 'daily' ? doc.dateKey : '', state.today]) {
    if (key && inShown(key)) return key;
  }
  return `${monthKeyOf(year, month)}-01`;
}

export interface CalendarHandlers {
  openDay(dateKey: string): void;
  openMonthly(year: number, month: number): void;
  /** The arrows beside the heading: the month before (-1) or after (1). */
  moveMonth(delta: number): void;
  /** A key moved the focus within the grid to this day, perhaps in another month. */
  focusDay(dateKey: string): void;
}

export interface CalendarView {
  /** Draws the month the state's calendarMonth names; nothing before a report has been opened. */
  render(state: PageState): void;
  /** The focus to the grid's focused day. */
  focusDay(): void;
}

export function createCalendarView(root: ParentNode, handlers: CalendarHandlers): CalendarView {
  const calendar = part(root, 'calendar');

  function dayCell(day: CalendarDay, context: Parameters<typeof dayMarks>[1], focusKey: string): HTMLButtonElement {
    const marks = dayMarks(day, context);
    const cell = button('', marks.classes.join(' '), String(day.day), marks.title);
    cell.dataset.date = day.key;
    cell.setAttribute('role', 'gridcell');
    cell.setAttribute('aria-label', marks.label);
    if (day.key === context.openKey) cell.setAttribute('aria-selected', 'true');
    if (day.key === context.today) cell.setAttribute('aria-current', 'date');
    // One Tab stop for the whole grid; the arrow keys move it.
    cell.tabIndex = day.key === focusKey ? 0 : -1;
    cell.addEventListener('click', () => handlers.openDay(day.key));
    return cell;
  }

  calendar.addEventListener('keydown', (event) => {
    const from = event.target instanceof HTMLElement ? event.target.dataset.date : undefined;
    if (!from) return;
    const to = gridTarget(from, event);
    if (to === null) return;
    event.preventDefault();
    handlers.focusDay(to);
  });

  function focusDay(): void {
    calendar.querySelector<HTMLElement>('.calendar-grid [tabindex="0"]')?.focus();
  }

  return {
    render(state) {
      const shown = state.calendarMonth;
      if (!shown) return;
      const { year, month } = shown;
      const doc = state.currentDoc;
      const context = {
        reported: reportedDays(state.outline, year, month),
        today: state.today,
        openKey: doc?.type === 'daily' ? doc.dateKey : '',
        firstReported: firstReportedDay(state.outline),
      };

      const head = document.createElement('div');
      head.className = 'calendar-head';
      const previous = button('btn-cal-prev', 'calendar-step', '‹', '前の月');
      const heading = button('calendar-heading', 'calendar-heading', `${year}年${month}月`, 'この月の月報を開く');
      const next = button('btn-cal-next', 'calendar-step', '›', '次の月');
      previous.addEventListener('click', () => handlers.moveMonth(-1));
      next.addEventListener('click', () => handlers.moveMonth(1));
      heading.addEventListener('click', () => handlers.openMonthly(year, month));
      if (doc?.type === 'monthly' && doc.year === year && doc.month === month) heading.classList.add('open');
      head.append(previous, heading, next);

      // A grid of rows, laid out by the grid of cells beneath them (the rows take no box).
      const grid = document.createElement('div');
      grid.className = 'calendar-grid';
      grid.setAttribute('role', 'grid');
      grid.setAttribute('aria-label', `${year}年${month}月`);
      const row = () => {
        const el = document.createElement('div');
        el.className = 'calendar-row';
        el.setAttribute('role', 'row');
        return el;
      };
      const weekdays = row();
      weekdayLabels.forEach((label, weekday) => {
        const cell = document.createElement('div');
        cell.className = 'calendar-weekday' + (weekday === 0 ? ' sunday' : weekday === 6 ? ' saturday' : '');
        cell.setAttribute('role', 'columnheader');
        cell.textContent = label;
        weekdays.append(cell);
      });
      grid.append(weekdays);
      const focusKey = focusedDay(state, year, month);
      for (const week of calendarWeeks(year, month)) {
        const days = row();
        for (const day of week) days.append(dayCell(day, context, focusKey));
        grid.append(days);
      }

      // Redrawn under the focus (a change on disk, a key), the focus stays on the grid's day.
      const hadFocus = calendar.contains(document.activeElement) && document.activeElement?.closest('.calendar-grid');
      calendar.replaceChildren(head, grid);
      if (hadFocus) focusDay();
    },
    focusDay,
  };
}
