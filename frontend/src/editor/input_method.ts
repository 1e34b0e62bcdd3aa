// Keys pressed while an input method composes text (Japanese conversion:
// Enter confirms, Escape cancels, Tab picks a candidate) belong to the input
// method, not to the page. Some engines report the key of such an event only
// as keyCode 229.

export function isInputMethodKey(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}

export interface CompositionHandlers {
  started(): void;
  /** A composition ended: by the engine's word, or by the field losing the focus. */
  ended(): void;
}

/**
 * Reports the compositions in `fields`. Text on screen mid-composition (romaji, unconverted
 * kana, a highlighted candidate) is not what the user means to keep, so the controller holds
 * its timers while one lasts.
 */
export function trackComposition(fields: ReadonlyArray<EventTarget | null>, handlers: CompositionHandlers): void {
  for (const field of fields) {
    field?.addEventListener('compositionstart', () => handlers.started());
    field?.addEventListener('compositionend', () => handlers.ended());
    // An engine that drops the composition with the focus may not say so; nothing stays held by it.
    field?.addEventListener('blur', () => handlers.ended());
  }
}
