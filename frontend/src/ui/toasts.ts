// The toasts at the bottom of the window: short notices that go by themselves.
import { part } from './find_element';

export type ToastKind = 'info' | 'success' | 'error';

/** How long a toast stays, in milliseconds. */
export const TOAST_LIFETIME_MS = 3200;

/** The text form of a caught failure: "Error: " and the backend's message, or the error's name and message. */
export function reasonOf(err: unknown): string {
  try {
    return String(err);
  } catch {
    // An object without a usable toString still yields a readable reason.
    return 'Error';
  }
}

export interface ToastView {
  /** Shows `message` as text (never markup) at the bottom of the stack, for 3200 ms. */
  show(message: string, kind?: ToastKind): void;
}

export function createToastView(root: ParentNode): ToastView {
  const container = part(root, 'toast-container');
  return {
    show(message, kind = 'info') {
      const toast = document.createElement('div');
      toast.className = `toast ${kind}`;
      toast.textContent = message;
      // The container reads each toast when it comes; a failure interrupts what is being read.
      if (kind === 'error') toast.setAttribute('role', 'alert');
      container.append(toast);
      setTimeout(() => toast.remove(), TOAST_LIFETIME_MS);
    },
  };
}
