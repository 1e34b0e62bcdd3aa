// The calendar's arithmetic: the weeks of a month, Sunday first, and moving by
// months and days. Dates are plain year, month and day numbers, so no time
// zone or daylight saving can move a day.

export interface CalendarDay {
  year: number;
  month: number;
  day: number;
  /** YYYY-MM-DD. */
  key: string;
  /** 0 for Sunday to 6 for Saturday. */
  weekday: number;
  /** False for the days of the months before and after that fill the first and last week. */
  inMonth: boolean;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

export function dateKeyOf(year: number, month: number, day: number): string {
  return `${String(year).padStart(4, '0')}-${pad2(month)}-${pad2(day)}`;
}

export function monthKeyOf(year: number, month: number): string {
  return `${String(year).padStart(4, '0')}-${pad2(month)}`;
}

export function parseDateKey(key: string): { year: number; month: number; day: number } | null {
  const found = /^(\d{4})-(\d{2})-(\d{2})$/.exec(key);
  if (!found) return null;
  const [year, month, day] = [Number(found[1]), Number(found[2]), Number(found[3])];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

export function daysInMonth(year: number, month: number): number {
  // Day 0 of the next month is the last day of this one; UTC keeps it free of the zone.
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function dayOf(ms: number, inMonthOf: { year: number; month: number } | null): CalendarDay {
  const d = new Date(ms);
  const year = d.getUTCFullYear();
  const month = d.getUTCMonth() + 1;
  const day = d.getUTCDate();
  const inMonth = inMonthOf !== null && inMonthOf.year === year && inMonthOf.month === month;
  return { year, month, day, key: dateKeyOf(year, month, day), weekday: d.getUTCDay(), inMonth };
}

function utcMs(year: number, month: number, day: number): number {
  const d = new Date(0);
  // setUTCFullYear keeps years below 100 as they are, which Date.UTC would not.
  d.setUTCFullYear(year, month - 1, day);
  return d.getTime();
}

const DAY_MS = 86_400_000;

/** The month's weeks, Sunday to Saturday, with the neighbouring months' days filling the ends. */
export function calendarWeeks(year: number, month: number): CalendarDay[][] {
  const first = utcMs(year, month, 1);
  const start = first - new Date(first).getUTCDay() * DAY_MS;
  const last = utcMs(year, month, daysInMonth(year, month));
  const end = last + (6 - new Date(last).getUTCDay()) * DAY_MS;
  const weeks: CalendarDay[][] = [];
  for (let weekStart = start; weekStart <= end; weekStart += 7 * DAY_MS) {
    const week: CalendarDay[] = [];
    for (let i = 0; i < 7; i++) week.push(dayOf(weekStart + i * DAY_MS, { year, month }));
    weeks.push(week);
  }
  return weeks;
}

/** The month `delta` months from the given one. */
export function shiftMonth(year: number, month: number, delta: number): { year: number; month: number } {
  const index = year * 12 + (month - 1) + delta;
  return { year: Math.floor(index / 12), month: (((index % 12) + 12) % 12) + 1 };
}

/** Days since 1970-01-01 (negative before it); NaN for a key that is not a date. */
export function dayNumberOf(key: string): number {
  const date = parseDateKey(key);
  return date ? Math.round(utcMs(date.year, date.month, date.day) / DAY_MS) : NaN;
}

/** 0 for Sunday to 6 for Saturday; NaN for a key that is not a date. */
export function weekdayOf(key: string): number {
  // 1970-01-01 was a Thursday.
  return (((dayNumberOf(key) + 4) % 7) + 7) % 7;
}

/** The date key `days` days from the given one; null for a key that is not a date. */
export function shiftDays(key: string, days: number): string | null {
  const date = parseDateKey(key);
  if (!date) return null;
  const shifted = dayOf(utcMs(date.year, date.month, date.day) + days * DAY_MS, null);
  if (shifted.year < 1 || shifted.year > 9999) return null;
  return shifted.key;
}

/** Weekday names, Sunday first, as Date.getDay() counts. */
export const weekdayLabels = ['日', '月', '火', '水', '木', '金', '土'] as const;

/** The same day `delta` months on, or the month's last day when it has fewer; null for a key that is not a date. */
export function shiftMonthOfKey(key: string, delta: number): string | null {
  const date = parseDateKey(key);
  if (!date) return null;
  const m = shiftMonth(date.year, date.month, delta);
  if (m.year < 1 || m.year > 9999) return null;
  return dateKeyOf(m.year, m.month, Math.min(date.day, daysInMonth(m.year, m.month)));
}

/** The weekday of a date key, 0 for Sunday; -1 for a key that is not a date. */
export function weekdayOfKey(key: string): number {
  const date = parseDateKey(key);
  if (!date) return -1;
  return new Date(utcMs(date.year, date.month, date.day)).getUTCDay();
}
