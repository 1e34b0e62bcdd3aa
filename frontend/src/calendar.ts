// The sidebar's calendar: one month at a time, Sunday first, with Japan's
// holidays, a mark on each day that has a daily report, today outlined, the
// open report's day filled and past working days without a report set apart.
// It is drawn from pageState alone, after every update of the month list.
import { calendarWeeks, monthKeyOf, shiftMonth } from './calendar_grid';
import type { CalendarDay } from './calendar_grid';
import { openDaily, openMonthly } from './documents';
import { holidayName } from './holidays';
import { dateKeyOfDay, findOutlineMonth } from './month_outline';
import { pageState, weekdayLabels } from './state';

function calendarElement(): HTMLElement | null {
  return document.getElementById('calendar');
}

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
function reportedDays(year: number, month: number): Set<string> {
  const days = new Set<string>();
  for (const delta of [-1, 0, 1]) {
    const m = shiftMonth(year, month, delta);
    const shown = findOutlineMonth(pageState.outline, monthKeyOf(m.year, m.month));
    for (const day of shown?.days ?? []) days.add(dateKeyOfDay(shown!, day));
  }
  return days;
}

// Days before the first report ever written were not forgotten, only not yet kept here.
// The outline runs latest first, so the search starts from its far end.
function firstReportedDay(): string {
  const outline = pageState.outline;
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

function dayCell(day: CalendarDay, context: Parameters<typeof dayMarks>[1]): HTMLButtonElement {
  const marks = dayMarks(day, context);
  const cell = button('', marks.classes.join(' '), String(day.day), marks.title);
  cell.dataset.date = day.key;
  cell.setAttribute('aria-label', marks.title ? `${day.key} ${marks.title}` : day.key);
  cell.addEventListener('click', () => void openDay(day.key));
  return cell;
}

// The same path as the date field: the picker shows the day, then it opens.
async function openDay(key: string): Promise<void> {
  const picker = document.getElementById('date-picker');
  if (picker instanceof HTMLInputElement) picker.value = key;
  await openDaily(key);
}

function shownMonth(): { year: number; month: number } | null {
  const doc = pageState.currentDoc;
  // The calendar follows each report opened, and stays where the user moved it otherwise.
  if (doc && doc.fullPath !== pageState.calendarFollows) {
    pageState.calendarFollows = doc.fullPath;
    pageState.calendarMonth = { year: doc.year, month: doc.month };
  }
  return pageState.calendarMonth;
}

/** Draws the calendar for the month it shows. */
export function renderCalendar(): void {
  const root = calendarElement();
  const shown = shownMonth();
  if (!root || !shown) return;
  const { year, month } = shown;
  const doc = pageState.currentDoc;
  const context = {
    reported: reportedDays(year, month),
    today: pageState.today,
    openKey: doc?.type === 'daily' ? doc.dateKey : '',
    firstReported: firstReportedDay(),
  };

  const head = document.createElement('div');
  head.className = 'calendar-head';
  const previous = button('btn-cal-prev', 'calendar-step', '‹', '前の月');
  const heading = button('calendar-heading', 'calendar-heading', `${year}年${month}月`, 'この月の月報を開く');
  const next = button('btn-cal-next', 'calendar-step', '›', '次の月');
  previous.addEventListener('click', () => moveCalendar(-1));
  next.addEventListener('click', () => moveCalendar(1));
  heading.addEventListener('click', () => void openMonthly(year, month));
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

  root.replaceChildren(head, grid);
}

/** Shows the month `delta` months from the one shown; opens nothing. */
export function moveCalendar(delta: number): void {
  const shown = pageState.calendarMonth;
  if (!shown) return;
  pageState.calendarMonth = shiftMonth(shown.year, shown.month, delta);
  renderCalendar();
}
