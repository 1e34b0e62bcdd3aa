// Japan's public holidays, from the Cabinet Office's table as the
// @holiday-jp/holiday_jp package carries it (振替休日 and 国民の休日 included).
// Outside the years the table covers, no day is a holiday.
import holidayJp from '@holiday-jp/holiday_jp';

const table: Readonly<Record<string, { name: string }>> = holidayJp.holidays;

/** The holiday's name for a YYYY-MM-DD key, or null for a day that is not one. */
export function holidayName(dateKey: string): string | null {
  const entry = table[dateKey];
  if (!entry) return null;
  // The table names a day between two holidays plain "休日"; users know it as 国民の休日.
  return entry.name === '休日' ? '国民の休日' : entry.name;
}
