// The backend's events, read once into typed records. The controller is their one subscriber;
// a shell without events leaves the page seeing only its own changes.
import { onBackendEvent } from './bridge';
import type { AppConfig, FileVersion } from './records';

/** A burst of changes on disk, as the backend tells it: each path with its version now. */
export interface ReportsChanged {
  paths: string[];
  months: string[];
  everything: boolean;
  /** Each path's file as it stands once the burst settled (null: gone); absent from older backends. */
  versions?: Array<FileVersion | null>;
}

export interface BackendEventHandlers {
  /** Settings saved by any page: the settings in force now. */
  settingsChanged(config: AppConfig): void;
  /** Reports changed on disk; null for a payload the page cannot read, which still says something changed. */
  reportsChanged(changes: ReportsChanged | null): void;
  /** An event stream was opened (again). */
  connected(): void;
}

function readConfig(data: unknown): AppConfig | null {
  if (typeof data !== 'object' || data === null) return null;
  const c = data as Record<string, unknown>;
  if (typeof c.dataDir !== 'string' || typeof c.fontFamily !== 'string' || typeof c.fontSize !== 'number') return null;
  return { ...(c as unknown as AppConfig) };
}

export function readReportsChanged(data: unknown): ReportsChanged | null {
  if (typeof data !== 'object' || data === null) return null;
  const c = data as Record<string, unknown>;
  if (!Array.isArray(c.paths) || !Array.isArray(c.months) || typeof c.everything !== 'boolean') return null;
  const versions = c.versions;
  return {
    paths: c.paths.filter((p): p is string => typeof p === 'string'),
    months: c.months.filter((m): m is string => typeof m === 'string'),
    everything: c.everything,
    versions: Array.isArray(versions) && versions.length === c.paths.length ? (versions as Array<FileVersion | null>) : undefined,
  };
}

/** Subscribes `handlers` to the backend's events; returns false when the shell sends none. */
export function listenToBackend(handlers: BackendEventHandlers): boolean {
  const subscribed = onBackendEvent('settings-changed', (data) => {
    const config = readConfig(data);
    if (config) handlers.settingsChanged(config);
  });
  onBackendEvent('reports-changed', (data) => handlers.reportsChanged(readReportsChanged(data)));
  onBackendEvent('connected', () => handlers.connected());
  return subscribed;
}
