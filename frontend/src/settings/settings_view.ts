// The settings dialog and the sidebar's folder and settings buttons. The dialog shows the
// settings it is given and reads its fields back as a record; the controller stores it.
import type { AppConfig } from '../bridge/records';
import { trimWhitespace } from '../text/text_trim';
import { part } from '../ui/find_element';
import { focusReturn, keepTabInside } from '../ui/focus';

export const DEFAULT_FONT_SIZE = 14;

export interface SettingsHandlers {
  openFolder(): void;
  openDialog(): void;
  closeDialog(): void;
  save(): void;
  browse(): void;
}

export interface SettingsView {
  open(config: AppConfig): void;
  close(): void;
  isOpen(): boolean;
  /** The dialog's fields as a settings record; the size is left for the backend to limit. */
  record(): AppConfig;
  setDataDir(path: string): void;
}

export function createSettingsView(root: ParentNode, handlers: SettingsHandlers): SettingsView {
  const modal = part(root, 'settings-modal');
  const field = (id: string) => {
    const el = part(root, id);
    if (!(el instanceof HTMLInputElement || el instanceof HTMLSelectElement)) throw new Error(`#${id} が見つかりません`);
    return el;
  };
  const dataDir = field('settings-data-dir');
  const defaultTitle = field('settings-default-title');
  const defaultExt = field('settings-default-ext');
  const fontFamily = field('settings-font-family');
  const fontSize = field('settings-font-size');
  const dialog = modal.querySelector<HTMLElement>('[role="dialog"]') ?? modal;
  // Where the focus was before the dialog took it.
  let giveBack: (() => void) | null = null;
  modal.addEventListener('keydown', (event) => keepTabInside(dialog, event));

  part(root, 'btn-open-folder').addEventListener('click', () => handlers.openFolder());
  part(root, 'btn-open-settings').addEventListener('click', () => handlers.openDialog());
  part(root, 'btn-close-settings').addEventListener('click', () => handlers.closeDialog());
  part(root, 'btn-cancel-settings').addEventListener('click', () => handlers.closeDialog());
  part(root, 'btn-save-settings').addEventListener('click', () => handlers.save());
  part(root, 'btn-browse-dir').addEventListener('click', () => handlers.browse());
  // A click on the darkened backdrop itself closes the dialog; clicks inside the box do not.
  modal.addEventListener('click', (event) => {
    if (event.target === event.currentTarget) handlers.closeDialog();
  });

  return {
    open(config) {
      dataDir.value = config.dataDir;
      defaultTitle.value = config.defaultTitle ?? '';
      defaultExt.value = config.defaultExt || 'txt';
      fontFamily.value = config.fontFamily;
      fontSize.value = String(config.fontSize);
      const wasOpen = !modal.classList.contains('hidden');
      modal.classList.remove('hidden');
      if (!wasOpen) {
        giveBack = focusReturn();
        defaultTitle.focus();
      }
    },
    close() {
      if (modal.classList.contains('hidden')) return;
      modal.classList.add('hidden');
      giveBack?.();
      giveBack = null;
    },
    isOpen() {
      return !modal.classList.contains('hidden');
    },
    record() {
      const size = Number(fontSize.value);
      return {
        dataDir: trimWhitespace(dataDir.value),
        defaultExt: defaultExt.value,
        defaultTitle: defaultTitle.value,
        fontFamily: fontFamily.value,
        fontSize: size ? size : DEFAULT_FONT_SIZE,
      };
    },
    setDataDir(path) {
      dataDir.value = path;
    },
  };
}
