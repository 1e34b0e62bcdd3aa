// Keys pressed while an input method composes text (Japanese conversion:
// Enter confirms, Escape cancels, Tab picks a candidate) belong to the input
// method, not to the page. Some engines report the key of such an event only
// as keyCode 229.
export function isInputMethodKey(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}
