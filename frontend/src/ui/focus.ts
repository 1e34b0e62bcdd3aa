// Moving the keyboard focus among the page's parts: the controls a part holds, the Tab key
// kept inside an open dialog, and the focus handed back when it closes.

const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]';

function isShown(el: HTMLElement): boolean {
  return !el.closest('.hidden') && !el.hasAttribute('disabled');
}

/** The controls in `container` that Tab reaches, in document order. */
export function tabStops(container: ParentNode): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.tabIndex >= 0 && isShown(el));
}

/** Focuses the first control Tab reaches in `container`; false when it holds none. */
export function focusFirst(container: ParentNode): boolean {
  const first = tabStops(container)[0];
  first?.focus();
  return first !== undefined;
}

/** Keeps Tab and Shift+Tab going round the controls of an open dialog. */
export function keepTabInside(container: HTMLElement, event: KeyboardEvent): void {
  if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
  const stops = tabStops(container);
  if (stops.length === 0) {
    event.preventDefault();
    return;
  }
  const at = stops.indexOf(document.activeElement as HTMLElement);
  const first = stops[0]!;
  const last = stops[stops.length - 1]!;
  if (event.shiftKey && (at <= 0)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (at === -1 || at === stops.length - 1)) {
    event.preventDefault();
    first.focus();
  }
}

/** What had the focus before a dialog took it, to be given it back when the dialog closes. */
export function focusReturn(): () => void {
  const before = document.activeElement;
  return () => {
    if (before instanceof HTMLElement && before.isConnected && isShown(before)) before.focus();
  };
}
