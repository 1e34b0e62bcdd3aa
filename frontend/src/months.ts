// The sidebar's month navigator and the quick-open controls above it. The
// list is rebuilt whole from the last listing; folding is the only change
// made in place.
import { GetTodayDate, ListMonths } from './bridge';
import type { MonthGroup, ReportSummary } from './bridge';
import { openDaily, openMonthly } from './documents';
import { pageState } from './state';
import { showToast } from './ui';

function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

function span(text: string, className = ''): HTMLSpanElement {
  const el = document.createElement('span');
  if (className) el.className = className;
  el.textContent = text;
  return el;
}

function extPill(ext: string | null): HTMLSpanElement {
  if (ext === null) return span('未作成', 'ext-pill uncreated');
  return span(`.${ext}`, ext === 'md' ? 'ext-pill md' : 'ext-pill');
}

function monthlyItem(group: MonthGroup): HTMLButtonElement {
  const doc = pageState.currentDoc;
  const item = document.createElement('button');
  item.className = 'nav-item monthly-item';
  if (doc?.type === 'monthly' && doc.year === group.year && doc.month === group.month) {
    item.classList.add('active');
  }
  const created = group.hasMonthly && group.monthlyReport ? group.monthlyReport : null;
  item.append(span('★'), span(`${pad2(group.month)}月の月報`, 'nav-title'), extPill(created ? created.ext : null));
  item.addEventListener('click', () => void openMonthly(group.year, group.month));
  return item;
}

function dailyItem(report: ReportSummary): HTMLButtonElement {
  const doc = pageState.currentDoc;
  const item = document.createElement('button');
  item.className = 'nav-item';
  // By file, not date: two files may claim one date.
  if (doc?.type === 'daily' && doc.relPath === report.relPath) item.classList.add('active');
  item.title = report.relPath;
  item.append(
    span(`${pad2(report.month)}/${pad2(report.day)}`, 'nav-date'),
    span(report.title || '（無題）', 'nav-title'),
    extPill(report.ext),
  );
  item.addEventListener('click', () => void openDaily(report.dateKey));
  return item;
}

function monthGroup(group: MonthGroup): HTMLDivElement {
  const el = document.createElement('div');
  el.className = 'month-group';
  if (pageState.collapsedMonths.has(group.key)) el.classList.add('collapsed');

  const header = document.createElement('button');
  header.className = 'month-header';
  const left = span('', 'month-header-left');
  left.append(span('▾', 'chevron'), span(group.label));
  header.append(left, span(`${group.dailyReports.length}日`, 'month-count'));
  header.addEventListener('click', () => {
    const folded = !pageState.collapsedMonths.has(group.key);
    if (folded) pageState.collapsedMonths.add(group.key);
    else pageState.collapsedMonths.delete(group.key);
    el.classList.toggle('collapsed', folded);
  });

  const items = document.createElement('div');
  items.className = 'month-items';
  items.append(monthlyItem(group), ...group.dailyReports.map(dailyItem));
  el.append(header, items);
  return el;
}

export function renderMonthList(): void {
  const list = document.getElementById('month-list');
  if (!list) return;
  list.replaceChildren(...pageState.months.map(monthGroup));
}

/** Fetches the listing afresh and rebuilds the list; a failure passes to the caller, leaving the old list. */
export async function refreshMonths(): Promise<void> {
  const months = await ListMonths();
  pageState.months = months;
  renderMonthList();
}

function datePicker(): HTMLInputElement | null {
  const el = document.getElementById('date-picker');
  return el instanceof HTMLInputElement ? el : null;
}

export async function openToday(): Promise<void> {
  let today: string;
  try {
    today = await GetTodayDate();
  } catch {
    // Nothing opens and the picker keeps its value; there is no message for this.
    return;
  }
  const picker = datePicker();
  if (picker) picker.value = today;
  await openDaily(today);
}

export async function openPickedDate(): Promise<void> {
  // A date input reads empty also while it holds an incomplete date.
  const value = datePicker()?.value ?? '';
  if (value === '') {
    showToast('日付を選択してください', 'info');
    return;
  }
  await openDaily(value);
}
