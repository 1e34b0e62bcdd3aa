// The quick-open controls above the calendar: today's report, and a date to open.
import { part } from '../ui/find_element';

export interface QuickOpenHandlers {
  openToday(): void;
  openPicked(): void;
}

export interface QuickOpenView {
  /** The date field's value; empty also while it holds an incomplete date. */
  pickedDate(): string;
  showDate(dateKey: string): void;
}

export function createQuickOpenView(root: ParentNode, handlers: QuickOpenHandlers): QuickOpenView {
  const picker = part(root, 'date-picker', HTMLInputElement);
  part(root, 'btn-today').addEventListener('click', () => handlers.openToday());
  part(root, 'btn-open-date').addEventListener('click', () => handlers.openPicked());
  return {
    pickedDate: () => picker.value,
    showDate(dateKey) {
      picker.value = dateKey;
    },
  };
}
