// The sidebar's calendar: one month at a time, Sunday first, with Japan's
// holidays, a mark on each day that has a daily report, today outlined, the
// open report's day filled and past working days without a report set apart.
// It is drawn from the state alone, after every update of the month list.
import type { PageState } from '../app/page_state';
import type { OutlineYear } from '../bridge/records';
import { dateKeyOfDay, findOutlineMonth } from '../month_list/month_outline';
import { part } from '../ui/find_element';
import { calendarWeeks, monthKeyOf, shiftMonth, weekdayLabels } from './calendar_grid';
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

/** The classes and tooltip of one day's cell; no text from a report goes into them. */
export function dayMarks(
  day: CalendarDay,
  context: { reported: Set<string>; today: string; openKey: string; firstReported: string },
): { classes: string[]; title: string } {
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
  if (day.inMonth && workingDay && past && kept && !hasReport) classes.push('missing');
  return { classes, title: holiday ?? '' };
}

export interface CalendarHandlers {
  openDay(dateKey: string): void;
  openMonthly(year: number, month: number): void;
  /** The arrows beside the heading: the month before (-1) or after (1). */
  moveMonth(delta: number): void;
}

export interface CalendarView {
  /** Draws the month the state's calendarMonth names; nothing before a report has been opened. */
  render(state: PageState): void;
}

export function createCalendarView(root: ParentNode, handlers: CalendarHandlers): CalendarView {
  const calendar = part(root, 'calendar');

  function dayCell(day: CalendarDay, context: Parameters<typeof dayMarks>[1]): HTMLButtonElement {
    const marks = dayMarks(day, context);
    const cell = button('', marks.classes.join(' '), String(day.day), marks.title);
    cell.dataset.date = day.key;
    cell.setAttribute('aria-label', marks.title ? `${day.key} ${marks.title}` : day.key);
    cell.addEventListener('click', () => handlers.openDay(day.key));
    return cell;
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

      const grid = document.createElement('div');
      grid.className = 'calendar-grid';
      weekdayLabels.forEach((label, weekday) => {
        const cell = document.createElement('div');
        cell.className = 'calendar-weekday' + (weekday === 0 ? ' sunday' : weekday === 6 ? ' saturday' : '');
        cell.textContent = label;
        grid.append(cell);
      });
      for (const week of calendarWeeks(year, month)) for (const day of week) grid.append(dayCell(day, context));

      calendar.replaceChildren(head, grid);
    },
  };
}
