// What the page does when the backend tells it of a change it did not make
// itself: another tab, another window or another program.
import { onBackendEvent } from './bridge';
import type { AppConfig } from './bridge';
import { refreshChangedMonths } from './months';
import { pageState } from './state';
import { applyFontSettings, populateFontSelects } from './ui';

function isConfig(data: unknown): data is AppConfig {
  if (typeof data !== 'object' || data === null) return false;
  const c = data as Record<string, unknown>;
  return typeof c.dataDir === 'string' && typeof c.fontFamily === 'string' && typeof c.fontSize === 'number';
}

/** Settings saved by any page (this one included) are the settings in force. */
export function applySettingsChanged(data: unknown): void {
  if (!isConfig(data)) return;
  const fontChanged = data.fontFamily !== pageState.config.fontFamily;
  pageState.config = { ...data };
  if (fontChanged) populateFontSelects();
  applyFontSettings();
}

/** Report files changed (by anyone, this page included): the month list follows. */
export async function applyReportsChanged(data: unknown): Promise<void> {
  if (typeof data !== 'object' || data === null) return;
  const { months, everything } = data as { months?: unknown; everything?: unknown };
  const keys = Array.isArray(months) ? months.filter((m): m is string => typeof m === 'string') : [];
  try {
    await refreshChangedMonths(keys, everything === true);
  } catch {
    // The list on screen stays; the next change or write of the page brings it up to date.
  }
}

/** Subscribes to the backend's events; a shell without them leaves the page as it was. */
export function listenForOutsideChanges(): void {
  onBackendEvent('settings-changed', applySettingsChanged);
  onBackendEvent('reports-changed', (data) => void applyReportsChanged(data));
}
