// The daily report before or after a stretch of days, for moving from day to day.
import type { OutlineYear } from '../bridge/records';
import { dateKeyOfDay, outlineMonths } from '../month_list/month_outline';

/**
 * The latest report dated before `from` (direction -1), or the earliest after `to`
 * (direction 1), among the outline's daily reports; null when there is none.
 */
export function adjacentReportKey(
  outline: readonly OutlineYear[],
  from: string,
  to: string,
  direction: -1 | 1,
): string | null {
  let best: string | null = null;
  for (const month of outlineMonths(outline)) {
    for (const day of month.days) {
      const key = dateKeyOfDay(month, day);
      if (direction < 0 ? key < from && (best === null || key > best) : key > to && (best === null || key < best)) {
        best = key;
      }
    }
  }
  return best;
}
