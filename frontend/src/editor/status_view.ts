// The status line under the header: the editor's length and whether its text is saved.
import { part } from '../ui/find_element';
import { liveText } from '../ui/live_text';

export interface StatusView {
  /** The save indicator's text; `dirty` marks text not yet written, `unmade` a report not yet made. */
  showSaveStatus(text: string, dirty: boolean, unmade?: boolean): void;
  /** Writes "N文字 / M行": UTF-16 code units, and line feeds plus one (none for the empty text). */
  showCharCount(text: string): void;
}

export function createStatusView(root: ParentNode): StatusView {
  const status = part(root, 'save-status');
  const count = part(root, 'char-count');
  const writeStatus = liveText(status);
  const writeCount = liveText(count);
  return {
    showSaveStatus(text, dirty, unmade = false) {
      writeStatus(text);
      status.classList.toggle('dirty', dirty);
      status.classList.toggle('unmade', unmade);
    },
    showCharCount(text) {
      let lines = 0;
      if (text.length > 0) {
        lines = 1;
        for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lines++;
      }
      writeCount(`${text.length}文字 / ${lines}行`);
    },
  };
}
