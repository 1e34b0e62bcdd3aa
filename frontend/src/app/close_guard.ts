// Nothing typed is lost when the page goes away: the last moments of typing
// and a title not yet committed are written first. The desktop shell waits
// for the flush before it closes the window; a browser asks before it
// unloads a page with pending changes, and flushes meanwhile.
import { onBeforeClose } from '../bridge/bridge';
import { flushPending, hasPendingChanges } from './report_workflow';

function onBeforeUnload(event: BeforeUnloadEvent): void {
  if (!hasPendingChanges()) return;
  event.preventDefault();
  // Older engines show the prompt only when returnValue is set.
  event.returnValue = '';
  void flushPending();
}

export function guardClose(): void {
  // The desktop shell awaits this before the window goes.
  onBeforeClose(async () => void (await flushPending()));
  // A page in a browser can be closed or reloaded past any shell hook, and a
  // flush started while it unloads may not finish: ask first.
  window.addEventListener('beforeunload', onBeforeUnload);
}
