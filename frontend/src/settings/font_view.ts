// The font the editor and the preview are shown in: the toolbar's family list and size
// stepper, and the settings dialog's family list.
import type { AppConfig } from '../bridge/records';
import { part } from '../ui/find_element';

export interface FontHandlers {
  familyPicked(family: string): void;
  /** The stepper: one pixel smaller (-1) or larger (1). */
  sizeStepped(delta: -1 | 1): void;
}

export interface FontView {
  /** Applies the family and size to the editor, the preview and the toolbar; `fonts` are the installed families. */
  apply(config: AppConfig, fonts: readonly string[]): void;
  /** Fills both family lists from the installed fonts, offering the configured family first when it is not among them. */
  populate(config: AppConfig, fonts: readonly string[]): void;
}

// A family name goes into a CSS string; quotes and backslashes inside it must
// not end that string early.
function cssString(text: string): string {
  return `"${text.replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, ' ')}"`;
}

export function createFontView(root: ParentNode, handlers: FontHandlers): FontView {
  const toolbarSelect = part(root, 'font-family-select', HTMLSelectElement);
  const dialogSelect = part(root, 'settings-font-family', HTMLSelectElement);
  const sizeValue = part(root, 'font-size-value');
  toolbarSelect.addEventListener('change', () => handlers.familyPicked(toolbarSelect.value));
  part(root, 'btn-font-dec').addEventListener('click', () => handlers.sizeStepped(-1));
  part(root, 'btn-font-inc').addEventListener('click', () => handlers.sizeStepped(1));
  return {
    apply({ fontFamily, fontSize }, fonts) {
      const style = document.documentElement.style;
      // A family not installed falls back to the system's Japanese one, where the shell names it.
      // One the installed list lacks is not named at all: the web view would look it up in vain
      // before it fell back. With no list there is nothing to tell, and the family is named.
      const wanted = fontFamily.toLowerCase();
      const missing = fonts.length > 0 && !fonts.some((name) => name.toLowerCase() === wanted);
      const named = missing ? '' : `${cssString(fontFamily)}, `;
      style.setProperty('--editor-font-family', `${named}var(--system-fonts, sans-serif)`);
      style.setProperty('--editor-font-size', `${fontSize}px`);
      toolbarSelect.value = fontFamily;
      sizeValue.textContent = `${fontSize}px`;
    },
    populate(config, fonts) {
      const current = config.fontFamily;
      const names = fonts.includes(current) ? fonts : [current, ...fonts];
      for (const select of [toolbarSelect, dialogSelect]) {
        select.replaceChildren(
          ...names.map((name) => {
            const opt = document.createElement('option');
            opt.value = name;
            opt.textContent = name;
            return opt;
          }),
        );
        select.value = current;
      }
    },
  };
}
