// The digest: every daily report of a period on one page in the editor's place, the working
// days without one, and the 月報 draft built from them. Report text goes in through the one
// renderer (Markdown) or as text, never as markup of its own.
import type { PageState } from '../app/page_state';
import type { ReportDocument } from '../bridge/records';
import { holidayName } from '../calendar/holidays';
import { renderMarkdown } from '../markdown/markdown';
import { el } from '../ui/el';
import { part } from '../ui/find_element';
import { dayLabel, isWorkingDay, periodDays, periodLabel } from './digest_period';
import { buildMonthlyDraft } from './monthly_draft';

export const DRAFT_BUTTON_TEXT = '月報に下書きを追加';
export const DRAFT_ALREADY_TEXT = '月報は既にこの下書きで終わっています';
const NO_DRAFT_TEXT = '（下書きに入る行がありません）';

export interface DigestHandlers {
  move(direction: -1 | 1): void;
  thisWeek(): void;
  lastWeek(): void;
  /** A date input holds a whole date key. */
  periodPicked(from: string, to: string): void;
  close(): void;
  edit(dateKey: string): void;
  rulesChanged(skipCarried: boolean, marker: string): void;
  addDraft(): void;
  exportFile(): void;
}

export interface DigestView {
  /** The whole digest: its period, its days and the draft. */
  render(state: PageState): void;
  /** The draft's preview and button alone, as the rules change. */
  renderDraft(state: PageState): void;
  /** Hands the browser `text` as a file download named `name`. */
  download(name: string, text: string): void;
  focus(): void;
}

function dayHeading(key: string, title: string): HTMLElement {
  const heading = el('h3', { cls: 'digest-date' }, el('span', { cls: 'digest-day-label' }, dayLabel(key)));
  const holiday = holidayName(key);
  if (holiday) heading.append(' ', el('span', { cls: 'digest-holiday' }, holiday));
  if (title) heading.append(' ', el('span', { cls: 'digest-title' }, title));
  return heading;
}

function reportText(report: ReportDocument): HTMLElement {
  if (report.ext === 'md') {
    const body = el('div', { cls: 'digest-text digest-md markdown-preview' });
    body.innerHTML = renderMarkdown(report.content);
    return body;
  }
  return el('div', { cls: 'digest-text digest-txt' }, report.content.replace(/\r\n/g, '\n'));
}

export function createDigestView(root: ParentNode, handlers: DigestHandlers): DigestView {
  const pane = part(root, 'digest');
  const title = part(root, 'digest-title');
  const from = part(root, 'digest-from', HTMLInputElement);
  const to = part(root, 'digest-to', HTMLInputElement);
  const days = part(root, 'digest-days');
  const skip = part(root, 'digest-skip-carried', HTMLInputElement);
  const marker = part(root, 'digest-marker', HTMLInputElement);
  const draftButton = part(root, 'btn-digest-draft', HTMLButtonElement);
  const preview = part(root, 'digest-draft-preview');

  part(root, 'digest-prev').addEventListener('click', () => handlers.move(-1));
  part(root, 'digest-next').addEventListener('click', () => handlers.move(1));
  part(root, 'digest-this-week').addEventListener('click', () => handlers.thisWeek());
  part(root, 'digest-last-week').addEventListener('click', () => handlers.lastWeek());
  part(root, 'digest-close').addEventListener('click', () => handlers.close());
  part(root, 'btn-digest-export').addEventListener('click', () => handlers.exportFile());
  draftButton.addEventListener('click', () => handlers.addDraft());
  // An incomplete date reads as empty: nothing moves until both ends are whole dates.
  const picked = () => {
    if (from.value && to.value) handlers.periodPicked(from.value, to.value);
  };
  from.addEventListener('change', picked);
  to.addEventListener('change', picked);
  const rules = () => handlers.rulesChanged(skip.checked, marker.value);
  skip.addEventListener('change', rules);
  marker.addEventListener('input', rules);
  days.addEventListener('click', (event) => {
    const button = (event.target as Element | null)?.closest('.digest-edit');
    const day = button?.closest<HTMLElement>('.digest-day');
    if (day?.dataset.date) handlers.edit(day.dataset.date);
  });

  function renderDays(state: PageState): void {
    const digest = state.digest;
    if (!digest || !digest.reports) {
      days.replaceChildren();
      return;
    }
    const byDate = new Map(digest.reports.map((r) => [r.dateKey, r]));
    const items: HTMLElement[] = [];
    for (const key of periodDays(digest)) {
      const report = byDate.get(key);
      if (report) {
        const day = el(
          'article',
          { cls: 'digest-day', attrs: { 'data-date': key } },
          el('div', { cls: 'digest-day-head' }, dayHeading(key, report.title), el('button', { cls: 'digest-edit btn-secondary' }, '編集')),
          reportText(report),
        );
        items.push(day);
      } else if (isWorkingDay(key)) {
        items.push(el('div', { cls: 'digest-missing', attrs: { 'data-date': key } }, `${dayLabel(key)} 未作成`));
      }
    }
    days.replaceChildren(...items);
  }

  function renderDraft(state: PageState): void {
    const digest = state.digest;
    if (!digest) return;
    const draft = digest.reports ? buildMonthlyDraft(digest.reports, digest.before, digest) : '';
    preview.textContent = draft || NO_DRAFT_TEXT;
    preview.classList.toggle('empty', draft === '');
    draftButton.textContent = digest.draftAlreadyIn ? DRAFT_ALREADY_TEXT : DRAFT_BUTTON_TEXT;
    draftButton.disabled = draft === '';
  }

  return {
    render(state) {
      const digest = state.digest;
      pane.classList.toggle('hidden', digest === null);
      if (!digest) {
        days.replaceChildren();
        return;
      }
      title.textContent = periodLabel(digest);
      from.value = digest.from;
      to.value = digest.to;
      skip.checked = digest.skipCarried;
      if (document.activeElement !== marker) marker.value = digest.marker;
      renderDays(state);
      renderDraft(state);
    },
    renderDraft,
    download(name, text) {
      const url = URL.createObjectURL(new Blob([text], { type: 'text/markdown;charset=utf-8' }));
      const link = el('a', { attrs: { href: url, download: name } });
      pane.append(link);
      link.click();
      link.remove();
      // Revoked once the browser has taken the file.
      setTimeout(() => URL.revokeObjectURL(url), 60_000);
    },
    focus() {
      pane.focus();
    },
  };
}
