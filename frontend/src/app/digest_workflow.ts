// The digest of a period in the editor's place: opening it for a month or a week, moving it,
// keeping it in step with the disk, the 月報 draft, export and print. Every operation here
// catches and reports its own failures.
import type { ReportsChanged } from '../bridge/backend_events';
import { AppendToMonthlyChecked, ExportFile, GetTodayDate, ListMonth, ReadReport, ReadReportRange } from '../bridge/bridge';
import type { OutlineYear, ReportDocument } from '../bridge/records';
import { dateKeyOf, shiftDays } from '../calendar/calendar_grid';
import { buildDigestMarkdown, exportFileName } from '../digest/digest_export';
import {
  MAX_PERIOD_DAYS,
  monthPeriod,
  type Period,
  periodLength,
  shiftPeriod,
  weekPeriodOf,
} from '../digest/digest_period';
import { buildMonthlyDraft, endsWithDraft, lineBreakOf } from '../digest/monthly_draft';
import { showOwnWrite } from './month_records';
import { pageState } from './page_state';
import type { DigestState } from './page_state';
import { flushPending, openDaily, takeDiskText } from './report_workflow';
import { showFailure, showToast, views } from './views';

function renderDigest(): void {
  views.digest.render(pageState);
}

/** The latest daily report's date before `key` in the outline (years, months and days latest first). */
export function latestDayBefore(outline: readonly OutlineYear[], key: string): string | null {
  const year = Number(key.slice(0, 4));
  const monthKey = key.slice(0, 7);
  for (const y of outline) {
    if (y.year > year) continue;
    for (const m of y.months) {
      if (m.key > monthKey) continue;
      let best = 0;
      for (const day of m.days) {
        if (day > best && dateKeyOf(m.year, m.month, day) < key) best = day;
      }
      if (best > 0) return dateKeyOf(m.year, m.month, best);
    }
  }
  return null;
}

// Reads the digest's period and the report before it; an answer for a period no longer shown
// is set aside. A refused period puts back the one shown before (none: the digest closes).
async function readPeriod(earlier: DigestState | null): Promise<void> {
  const digest = pageState.digest;
  if (!digest) return;
  const { from, to, reading } = digest;
  try {
    const beforeKey = latestDayBefore(pageState.outline, from);
    const [range, before] = await Promise.all([
      ReadReportRange(from, to),
      beforeKey ? ReadReportRange(beforeKey, beforeKey) : Promise.resolve({ reports: [] }),
    ]);
    const now = pageState.digest;
    if (!now || now.reading !== reading || now.from !== from || now.to !== to) return;
    now.reports = range.reports;
    now.before = before.reports[0] ?? null;
    renderDigest();
  } catch (err) {
    if (pageState.digest?.reading !== reading) return;
    pageState.digest = earlier;
    renderDigest();
    if (!earlier) views.editor.focus();
    showFailure('まとめを読み込めませんでした: ', err);
  }
}

/** Shows the digest of `period` in the editor's place, keeping the draft's rules of the one shown. */
export async function showPeriod(period: Period): Promise<void> {
  const earlier = pageState.digest;
  const samePeriod = earlier?.from === period.from && earlier?.to === period.to;
  pageState.digest = {
    from: period.from,
    to: period.to,
    reports: samePeriod ? earlier.reports : null,
    before: samePeriod ? earlier.before : null,
    skipCarried: earlier?.skipCarried ?? true,
    marker: earlier?.marker ?? '',
    reading: (earlier?.reading ?? 0) + 1,
    draftAlreadyIn: false,
    caret: earlier?.caret ?? views.editor.selection(),
  };
  renderDigest();
  if (!earlier) views.digest.focus();
  await readPeriod(earlier);
}

export async function openMonthDigest(year: number, month: number): Promise<void> {
  await showPeriod(monthPeriod(year, month));
}

/** The digest of the open report's month, from the header of a 月報. */
export async function openCurrentMonthDigest(): Promise<void> {
  const doc = pageState.currentDoc;
  if (doc) await openMonthDigest(doc.year, doc.month);
}

export function moveDigest(direction: -1 | 1): void {
  if (pageState.digest) void showPeriod(shiftPeriod(pageState.digest, direction));
}

/** The week holding today (`weeksBack` 0), or the one before it (1), Sunday to Saturday. */
export async function showWeek(weeksBack: 0 | 1): Promise<void> {
  try {
    const today = await GetTodayDate();
    await showPeriod(weekPeriodOf(shiftDays(today, -7 * weeksBack) ?? today));
  } catch (err) {
    showFailure('まとめを読み込めませんでした: ', err);
  }
}

export function pickPeriod(from: string, to: string): void {
  const length = periodLength({ from, to });
  if (!(length >= 1 && length <= MAX_PERIOD_DAYS)) {
    // The inputs keep what was typed; the period shown stays until the two make a period.
    showToast(`期間は始まりから終わりまで 1〜${MAX_PERIOD_DAYS} 日で選んでください`, 'info');
    return;
  }
  void showPeriod({ from, to });
}

/** Back to the report that was open, with its caret. */
export function closeDigest(): void {
  const digest = pageState.digest;
  if (!digest) return;
  pageState.digest = null;
  renderDigest();
  views.editor.select(digest.caret[0], digest.caret[1]);
}

/** Opens the day in the editor, the pending edits of the report open first saved. */
export async function editDigestDay(dateKey: string): Promise<void> {
  if (!(await flushPending())) return;
  pageState.digest = null;
  renderDigest();
  await openDaily(dateKey);
}

export function changeDraftRules(skipCarried: boolean, marker: string): void {
  const digest = pageState.digest;
  if (!digest) return;
  digest.skipCarried = skipCarried;
  digest.marker = marker;
  digest.draftAlreadyIn = false;
  views.digest.renderDraft(pageState);
}

/** Whether a burst of changes on disk may touch the digest's days or the day before them. */
function touchesDigest(digest: DigestState, changes: ReportsChanged): boolean {
  if (changes.everything) return true;
  const first = (digest.before?.dateKey ?? digest.from).slice(0, 7);
  const last = digest.to.slice(0, 7);
  return changes.months.some((month) => month >= first && month <= last);
}

/** Reads the digest again when reports it shows changed on disk, by this page or another program. */
export function refreshDigestAfter(changes: ReportsChanged): void {
  const digest = pageState.digest;
  if (!digest || !touchesDigest(digest, changes)) return;
  digest.reading++;
  void readPeriod(digest);
}

// The 月報 of the period's last month as it is on disk now, or null when it has none.
async function monthlyOfPeriod(year: number, month: number): Promise<ReportDocument | null> {
  const group = await ListMonth(year, month);
  const monthly = group.monthlyReport;
  return monthly ? ReadReport(monthly.fullPath) : null;
}

/** Appends the draft to the 月報 of the period's last month, through the checked append. */
export async function addDraftToMonthly(): Promise<void> {
  const digest = pageState.digest;
  if (!digest?.reports) return;
  const [year, month] = digest.to.split('-').map(Number) as [number, number];
  try {
    // The 月報 open with unsaved edits is saved first, so that the append builds on them.
    const open = pageState.currentDoc;
    const openIsTarget = open?.type === 'monthly' && open.year === year && open.month === month;
    if (openIsTarget && !(await flushPending())) return;
    let monthly = await monthlyOfPeriod(year, month);
    for (let attempt = 0; ; attempt++) {
      const draft = buildMonthlyDraft(digest.reports, digest.before, digest, lineBreakOf(monthly?.content ?? ''));
      if (draft === '') return;
      if (monthly && endsWithDraft(monthly.content, draft)) {
        digest.draftAlreadyIn = true;
        views.digest.renderDraft(pageState);
        return;
      }
      const answer = await AppendToMonthlyChecked(year, month, monthly?.fullPath ?? '', monthly?.version ?? null, draft);
      if (!answer.conflict) {
        if (answer.record) showOwnWrite(answer.record, '', answer.record.isCreated);
        break;
      }
      // The 月報 changed since it was read: the draft is judged again against it as it is now.
      if (attempt === 2) throw new Error('月報が別の場所で変更され続けています');
      monthly = answer.record;
    }
    const current = pageState.currentDoc;
    if (openIsTarget && current && !pageState.isDirty) {
      const disk = await ReadReport(current.fullPath);
      if (disk && pageState.currentDoc === current) takeDiskText(disk);
    }
    showToast(`${year}年${month}月の月報に下書きを追加しました`, 'success');
  } catch (err) {
    showFailure('月報に下書きを追加できませんでした: ', err);
  }
}

/** Writes the period as one Markdown file where the user picks, or as a download in a plain browser. */
export async function exportDigest(): Promise<void> {
  const digest = pageState.digest;
  if (!digest?.reports) return;
  const name = exportFileName(digest);
  const text = buildDigestMarkdown(digest, digest.reports);
  try {
    const answer = await ExportFile(name, text);
    if (answer.outcome === 'download') views.digest.download(name, text);
    else if (answer.outcome === 'saved') showToast(`書き出しました: ${answer.path}`, 'success');
  } catch (err) {
    showFailure('書き出しに失敗しました: ', err);
  }
}

/** What goes on paper: the digest when it is shown, else the open report as the editor holds it. */
export function preparePrint(): void {
  views.printSheet.fill(pageState.digest ? null : pageState.currentDoc, views.editor.text());
}

export function printPage(): void {
  preparePrint();
  window.print();
}
