// Japan's public holidays, from the Cabinet Office's table as the
// @holiday-jp/holiday_jp package carries it (振替休日 and 国民の休日 included).
// Outside the years the table covers, no day is a holiday.
import table from 'virtual:holiday-table';

const byDate: ReadonlyMap<string, string> = new Map(
  table.split('\n').map((line) => [line.slice(0, 10), line.slice(11)] as const),
);

/** The holiday's name for a YYYY-MM-DD key, or null for a day that is not one. */
export function holidayName(dateKey: string): string | null {
  const name = byDate.get(dateKey);
  if (name === undefined) return null;
  // The table names a day between two holidays plain "休日"; users know it as 国民の休日.
  return name === '休日' ? '国民の休日' : name;
}
