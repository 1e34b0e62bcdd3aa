// The periods a digest shows: a month, a week (Sunday to Saturday, as the calendar), or any
// run of days up to a year, and how each moves. Dates are YYYY-MM-DD keys.
import {
  dateKeyOf,
  dayNumberOf,
  daysInMonth,
  parseDateKey,
  shiftDays,
  shiftMonth,
  weekdayLabels,
  weekdayOf,
} from '../calendar/calendar_grid';
import { holidayName } from '../calendar/holidays';

export interface Period {
  from: string;
  to: string;
}

/** The longest period, counting both ends; the backend refuses longer ones too. */
export const MAX_PERIOD_DAYS = 366;

export function monthPeriod(year: number, month: number): Period {
  return { from: dateKeyOf(year, month, 1), to: dateKeyOf(year, month, daysInMonth(year, month)) };
}

/** The week, Sunday to Saturday, that holds the day. */
export function weekPeriodOf(key: string): Period {
  const from = shiftDays(key, -weekdayOf(key)) ?? key;
  return { from, to: shiftDays(from, 6) ?? from };
}

/** Days from `from` to `to`, both counted; 0 or less when `to` is before `from`. */
export function periodLength(period: Period): number {
  return dayNumberOf(period.to) - dayNumberOf(period.from) + 1;
}

/** The month the period is, whole and alone; null for any other period. */
export function wholeMonthOf(period: Period): { year: number; month: number } | null {
  const from = parseDateKey(period.from);
  if (!from || from.day !== 1) return null;
  const month = monthPeriod(from.year, from.month);
  return month.to === period.to ? { year: from.year, month: from.month } : null;
}

function isWeek(period: Period): boolean {
  return weekdayOf(period.from) === 0 && periodLength(period) === 7;
}

/** The period before (-1) or after (+1): a month by a month, a week by a week, any other by its length. */
export function shiftPeriod(period: Period, direction: -1 | 1): Period {
  const month = wholeMonthOf(period);
  if (month) {
    const next = shiftMonth(month.year, month.month, direction);
    return monthPeriod(next.year, next.month);
  }
  const step = isWeek(period) ? 7 : periodLength(period);
  return {
    from: shiftDays(period.from, direction * step) ?? period.from,
    to: shiftDays(period.to, direction * step) ?? period.to,
  };
}

/** Every day of the period, oldest first. */
export function periodDays(period: Period): string[] {
  const days: string[] = [];
  const length = Math.min(periodLength(period), MAX_PERIOD_DAYS);
  for (let i = 0, key: string | null = period.from; i < length && key; i++, key = shiftDays(key, 1)) days.push(key);
  return days;
}

/** Monday to Friday, unless a public holiday. */
export function isWorkingDay(key: string): boolean {
  const weekday = weekdayOf(key);
  return weekday >= 1 && weekday <= 5 && holidayName(key) === null;
}

/** "2027/01/05": the period's ends as the page writes them. */
export function slashDate(key: string): string {
  return key.replace(/-/g, '/');
}

/** "2027/01/05 (火)". */
export function dayLabel(key: string): string {
  return `${slashDate(key)} (${weekdayLabels[weekdayOf(key)]})`;
}

/** "2027年01月" for a whole month, else "2027/01/03〜2027/01/09". */
export function periodLabel(period: Period): string {
  const month = wholeMonthOf(period);
  if (month) return `${String(month.year).padStart(4, '0')}年${String(month.month).padStart(2, '0')}月`;
  return `${slashDate(period.from)}〜${slashDate(period.to)}`;
}
