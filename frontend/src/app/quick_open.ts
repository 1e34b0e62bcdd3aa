// Opening a daily report by date: today's, the date field's, a day of the calendar, and the
// day before or after with the keyboard. Each shows the date in the field, then opens it.
import { GetTodayDate } from '../bridge/bridge';
import { adjacentReportKey } from '../calendar/adjacent_report';
import { dateKeyOf, parseDateKey, shiftDays, shiftMonth } from '../calendar/calendar_grid';
import { isInputMethodKey } from '../editor/input_method';
import { pageState } from './page_state';
import { openDaily, showDay } from './report_workflow';
import { renderCalendar, showToast, views } from './views';

export async function openToday(): Promise<void> {
  let today: string;
  try {
    today = await GetTodayDate();
  } catch {
    // Nothing opens and the picker keeps its value; there is no message for this.
    return;
  }
  pageState.today = today;
  views.quickOpen.showDate(today);
  await openDaily(today);
}

export async function openPickedDate(): Promise<void> {
  // A date input reads empty also while it holds an incomplete date.
  const value = views.quickOpen.pickedDate();
  if (value === '') {
    showToast('日付を選択してください', 'info');
    return;
  }
  await openDaily(value);
}

// A day of the calendar: the picker shows it, and it is shown as the day keys show a day:
// looking at a day creates nothing ("開く" does).
export async function openDay(key: string): Promise<void> {
  views.quickOpen.showDate(key);
  await showDay(key);
}

/** Shows the month `delta` months from the one the calendar shows; opens nothing. */
export function moveCalendar(delta: number): void {
  const shown = pageState.calendarMonth;
  if (!shown) return;
  pageState.calendarMonth = shiftMonth(shown.year, shown.month, delta);
  renderCalendar();
}

/** A key moved the calendar's focus to `key`: the calendar shows its month, the focus on it. */
export function focusCalendarDay(key: string): void {
  const date = parseDateKey(key);
  if (!date) return;
  pageState.calendarFocus = key;
  pageState.calendarMonth = { year: date.year, month: date.month };
  renderCalendar();
  views.calendar.focusDay();
}

// The days the open report stands for: its date, or the whole month of a monthly report.
function openSpan(): { from: string; to: string } | null {
  const doc = pageState.currentDoc;
  if (!doc) return null;
  if (doc.type === 'daily') return { from: doc.dateKey, to: doc.dateKey };
  return { from: dateKeyOf(doc.year, doc.month, 1), to: dateKeyOf(doc.year, doc.month, 31) };
}

function target(key: string, span: { from: string; to: string }): string | null | undefined {
  switch (key) {
    case 'ArrowLeft':
      return adjacentReportKey(pageState.outline, span.from, span.to, -1);
    case 'ArrowRight':
      return adjacentReportKey(pageState.outline, span.from, span.to, 1);
    case 'ArrowUp':
      return shiftDays(span.from, -7);
    case 'ArrowDown':
      return shiftDays(span.from, 7);
    default:
      return undefined;
  }
}

/**
 * Alt+← and Alt+→ open the previous and next daily report that exists, Alt+↑ and Alt+↓ the
 * day a week before and after, shown as a click on a day shows it: a day without a report
 * as not yet written.
 */
export function onDayNavigationKey(event: KeyboardEvent): void {
  if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  if (isInputMethodKey(event) || pageState.isComposing) return;
  const span = openSpan();
  if (!span) return;
  const next = target(event.key, span);
  if (next === undefined) return;
  // Alt+← would otherwise go back in the browser's history.
  event.preventDefault();
  if (next === null) {
    showToast(event.key === 'ArrowLeft' ? 'これより前の日報はありません' : 'これより後の日報はありません', 'info');
    return;
  }
  views.quickOpen.showDate(next);
  void showDay(next);
}
