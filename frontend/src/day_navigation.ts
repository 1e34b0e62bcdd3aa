// Moving from day to day with the keyboard: Alt+← and Alt+→ open the
// previous and next daily report that exists, Alt+↑ and Alt+↓ the day a week
// before and after, created with the carry-over as a click on a day would be.
import type { OutlineYear } from './bridge';
import { dateKeyOf, shiftDays } from './calendar_grid';
import { openDaily } from './documents';
import { isInputMethodKey } from './input_method';
import { dateKeyOfDay, outlineMonths } from './month_outline';
import { pageState } from './state';
import { showToast } from './ui';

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
  const picker = document.getElementById('date-picker');
  if (picker instanceof HTMLInputElement) picker.value = next;
  void openDaily(next);
}
