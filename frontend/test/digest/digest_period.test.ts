import { describe, expect, it } from 'vitest';
import {
  isWorkingDay,
  monthPeriod,
  periodDays,
  periodLength,
  shiftPeriod,
  weekPeriodOf,
  wholeMonthOf,
} from '../../src/digest/digest_period';
import { weekdayOf } from '../../src/calendar/calendar_grid';

describe('digest periods', () => {
  it.each([
    ['2027-01-05', 2],
    ['2027-01-03', 0],
    ['2027-01-09', 6],
    ['2028-02-29', 2],
    ['1900-01-01', 1],
  ])('weekday of %s', (key, weekday) => {
    expect(weekdayOf(key)).toBe(weekday);
  });

  it.each([
    ['a Tuesday', '2027-01-05', { from: '2027-01-03', to: '2027-01-09' }],
    ['a Sunday starts its week', '2027-01-03', { from: '2027-01-03', to: '2027-01-09' }],
    ['a Saturday ends it', '2027-01-09', { from: '2027-01-03', to: '2027-01-09' }],
    ['across a year', '2027-01-01', { from: '2026-12-27', to: '2027-01-02' }],
  ])('the week of %s', (_name, key, week) => {
    expect(weekPeriodOf(key)).toEqual(week);
  });

  it.each([
    ['a month by a month', { from: '2027-01-01', to: '2027-01-31' }, 1, { from: '2027-02-01', to: '2027-02-28' }],
    ['a month back across a year', { from: '2027-01-01', to: '2027-01-31' }, -1, { from: '2026-12-01', to: '2026-12-31' }],
    ['February of a leap year', { from: '2028-01-01', to: '2028-01-31' }, 1, { from: '2028-02-01', to: '2028-02-29' }],
    ['a week by a week', { from: '2026-12-27', to: '2027-01-02' }, 1, { from: '2027-01-03', to: '2027-01-09' }],
    ['a week back', { from: '2027-01-03', to: '2027-01-09' }, -1, { from: '2026-12-27', to: '2027-01-02' }],
    ['ten days by ten days', { from: '2027-01-10', to: '2027-01-19' }, 1, { from: '2027-01-20', to: '2027-01-29' }],
    ['seven days not from a Sunday by seven', { from: '2027-01-05', to: '2027-01-11' }, -1, { from: '2026-12-29', to: '2027-01-04' }],
    ['a month not from the first by its length', { from: '2027-01-15', to: '2027-02-14' }, 1, { from: '2027-02-15', to: '2027-03-17' }],
    ['one day by a day', { from: '2027-01-05', to: '2027-01-05' }, -1, { from: '2027-01-04', to: '2027-01-04' }],
  ])('%s', (_name, period, direction, moved) => {
    expect(shiftPeriod(period, direction as -1 | 1)).toEqual(moved);
  });

  it('counts both ends and lists each day once', () => {
    expect(periodLength({ from: '2027-01-01', to: '2028-01-01' })).toBe(366);
    expect(periodLength({ from: '2027-01-05', to: '2027-01-04' })).toBe(0);
    expect(periodDays({ from: '2026-12-30', to: '2027-01-02' })).toEqual(['2026-12-30', '2026-12-31', '2027-01-01', '2027-01-02']);
    expect(periodDays(monthPeriod(2028, 2))).toHaveLength(29);
    expect(wholeMonthOf({ from: '2027-02-01', to: '2027-02-28' })).toEqual({ year: 2027, month: 2 });
    expect(wholeMonthOf({ from: '2027-02-01', to: '2027-02-27' })).toBeNull();
  });

  it.each([
    ['a Tuesday', '2027-01-05', true],
    ['a Saturday', '2027-01-09', false],
    ['a Sunday', '2027-01-10', false],
    ['成人の日, a Monday', '2027-01-11', false],
    ['振替休日', '2026-05-06', false],
  ])('%s is a working day: %s', (_name, key, working) => {
    expect(isWorkingDay(key)).toBe(working);
  });
});
