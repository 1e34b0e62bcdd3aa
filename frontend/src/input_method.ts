// Keys pressed while an input method composes text (Japanese conversion:
// Enter confirms, Escape cancels, Tab picks a candidate) belong to the input
// method, not to the page. Some engines report the key of such an event only
// as keyCode 229.
import { pageState } from './state';

export function isInputMethodKey(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}

/**
 * Follows the compositions in `fields` in pageState.isComposing, and calls
 * `onEnd` when one ends. Text on screen mid-composition (romaji, unconverted
 * kana, a highlighted candidate) is not what the user means to keep, so the
 * timers hold while it lasts.
 */
export function trackComposition(fields: ReadonlyArray<EventTarget | null>, onEnd: () => void): void {
  const end = (): void => {
    if (!pageState.isComposing) return;
    pageState.isComposing = false;
    onEnd();
  };
  for (const field of fields) {
    field?.addEventListener('compositionstart', () => {
      pageState.isComposing = true;
    });
    field?.addEventListener('compositionend', end);
    // An engine that drops the composition with the focus may not say so; nothing stays held by it.
    field?.addEventListener('blur', end);
  }
}
