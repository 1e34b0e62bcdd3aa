// Printing: the print button, and what a print of the open report puts on paper, its date and
// title as a heading, then its text, rendered as the preview renders it for a Markdown report
// (the editor itself would print only the lines it has on screen).
import type { ReportDocument } from '../bridge/records';
import { renderMarkdown } from '../markdown/markdown';
import { formatDocLabel } from '../ui/doc_label';
import { el } from '../ui/el';
import { part } from '../ui/find_element';

export interface PrintHandlers {
  print(): void;
}

export interface PrintSheetView {
  /** The sheet for `doc` holding `text` (the editor's, unsaved edits included); emptied for none. */
  fill(doc: ReportDocument | null, text: string): void;
}

export function createPrintSheetView(root: ParentNode, handlers: PrintHandlers): PrintSheetView {
  const sheet = part(root, 'print-sheet');
  part(root, 'btn-print').addEventListener('click', () => handlers.print());
  return {
    fill(doc, text) {
      if (!doc) {
        sheet.replaceChildren();
        return;
      }
      const label = formatDocLabel(doc);
      const heading = el('h1', { cls: 'print-heading' }, doc.type === 'daily' && doc.title ? `${label} ${doc.title}` : label);
      let body: HTMLElement;
      if (doc.ext === 'md') {
        body = el('div', { cls: 'print-text markdown-preview' });
        body.innerHTML = renderMarkdown(text);
      } else {
        body = el('div', { cls: 'print-text print-txt' }, text);
      }
      sheet.replaceChildren(heading, body);
    },
  };
}
