// The open report's workflow: opening, autosave, the flush before every
// switch, title commits, format changes and copying into the monthly report.
// Every operation here catches and reports its own failures.
import {
  AppendToMonthly,
  ChangeReportExt,
  OpenOrCreateDaily,
  OpenOrCreateMonthly,
  RenameDailyTitle,
  SaveReportChecked,
} from './bridge';
import type { ReportDocument, ReportExt } from './bridge';
import { editorElement, getSelectedText, renderDocHeader, titleField } from './doc_header';
import { noteHistoryStatus } from './history_notice';
import { isInputMethodKey } from './input_method';
import { refreshMonth, showOpenedInList } from './months';
import { pageState } from './state';
import { trimWhitespace } from './text_trim';
import { setSaveStatus, showFailure, showToast, updateCharCount } from './ui';

export const AUTOSAVE_DELAY_MS = 500;
export const TITLE_COMMIT_DELAY_MS = 700;

// Counts the opens applied so far. Calls overlap and may answer in any order;
// a save or rename that started under an older count answers for a report
// that is no longer on the page, and its result is set aside.
let openGeneration = 0;

// The rename or format change of the open report in flight, if any: a save waits for it,
// so that it writes to the file as that left it.
let fileChange: Promise<unknown> | null = null;

function changingFile<T>(change: Promise<T>): Promise<T> {
  const settled = change.then(
    () => undefined,
    () => undefined,
  );
  fileChange = settled;
  void settled.then(() => {
    if (fileChange === settled) fileChange = null;
  });
  return change;
}

/** Shown when a save was refused because the file changed outside the page. */
export const SAVE_CONFLICT_REASON = 'ファイルがほかで変更されたため、書き込みませんでした';

/** Asked before a switch would drop edits that could not be saved. */
export const DISCARD_UNSAVED_PROMPT =
  '変更を保存できませんでした。このまま開くと、保存されていない変更は失われます。開きますか？';

function monthKey(year: number, month: number): string {
  return `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}`;
}

function showOpened(doc: ReportDocument): void {
  openGeneration++;
  pageState.currentDoc = doc;
  pageState.isPreview = false;
  // Setting the value raises no input event, so nothing is armed.
  const editor = editorElement();
  if (editor) editor.value = doc.content;
  // The new text ends any composition, whether or not the engine says so.
  pageState.isComposing = false;
  updateCharCount(doc.content);
  setSaveStatus('保存済み');
  // The header keeps a focused title field as typed; that text belonged to
  // the report before, so the new one's title replaces it.
  const title = titleField();
  if (title) title.value = doc.title ?? '';
  renderDocHeader();
}

// A failed save before a switch would otherwise take the user's edits off
// the page for good; they stay unless the user lets them go.
async function readyToSwitch(): Promise<boolean> {
  if (await flushPending()) return true;
  return window.confirm(DISCARD_UNSAVED_PROMPT);
}

export async function openDaily(dateKey: string): Promise<void> {
  try {
    if (!(await readyToSwitch())) return;
    const doc = await OpenOrCreateDaily(dateKey);
    showOpened(doc);
    pageState.collapsedMonths.delete(monthKey(doc.year, doc.month));
    await showOpenedInList(doc);
    if (doc.isCreated) {
      if (doc.copiedFrom) showToast(`${doc.copiedFrom} の日報から内容とタイトルを引き継ぎました`, 'success');
      else showToast(`${doc.dateKey} の日報を新規作成しました`, 'success');
    }
    editorElement()?.focus();
  } catch (err) {
    showFailure('日報を開けませんでした: ', err);
  }
}

export async function openMonthly(year: number, month: number): Promise<void> {
  try {
    if (!(await readyToSwitch())) return;
    const doc = await OpenOrCreateMonthly(year, month);
    showOpened(doc);
    await showOpenedInList(doc);
    if (doc.isCreated) showToast(`${year}年${month}月の月報を作成しました`, 'success');
    editorElement()?.focus();
  } catch (err) {
    showFailure('月報を開けませんでした: ', err);
  }
}

/**
 * Cancels both timers, commits a pending title and saves pending edits.
 * Resolves true when nothing pending was left unwritten to the open report.
 */
export async function flushPending(): Promise<boolean> {
  let ok = true;
  if (pageState.autoSaveTimer !== null) {
    clearTimeout(pageState.autoSaveTimer);
    pageState.autoSaveTimer = null;
  }
  if (pageState.titleSaveTimer !== null) {
    clearTimeout(pageState.titleSaveTimer);
    pageState.titleSaveTimer = null;
    ok = (await commitTitle()) && ok;
  }
  if (pageState.isDirty && pageState.currentDoc) ok = (await saveCurrentDoc()) && ok;
  return ok;
}

/** Puts a report the backend has just rewritten (a restore) on the page, as an open does. */
export function showReplacedDoc(doc: ReportDocument): void {
  showOpened(doc);
}

/**
 * Saves the editor's whole text into the open report, only while its file is still the
 * version the page holds; the answer carries no text back. Resolves false when the text
 * was not written.
 */
export async function saveCurrentDoc(): Promise<boolean> {
  if (fileChange) await fileChange;
  const doc = pageState.currentDoc;
  const editor = editorElement();
  if (!doc || !editor) return true;
  const text = editor.value;
  const generation = openGeneration;
  try {
    const written = await SaveReportChecked(doc.fullPath, doc.version ?? null, text);
    if (generation !== openGeneration) return true;
    if (written.conflict) {
      // The user's text stays in the editor, unsaved, and a switch asks before dropping it.
      setSaveStatus('保存エラー', true);
      showFailure('保存に失敗しました: ', SAVE_CONFLICT_REASON);
      return false;
    }
    // A rename, format change or newer save that answered meanwhile holds the newer record.
    if (pageState.currentDoc === doc && written.record) pageState.currentDoc = { ...written.record, content: text };
    // Text typed while the save ran stays dirty; the autosave it armed writes it.
    if (editor.value === text) setSaveStatus('保存済み');
    void noteHistoryStatus();
    return true;
  } catch (err) {
    if (generation === openGeneration) setSaveStatus('保存エラー', true);
    showFailure('保存に失敗しました: ', err);
    return false;
  }
}

export function scheduleAutoSave(): void {
  setSaveStatus('未保存', true);
  if (pageState.autoSaveTimer !== null) clearTimeout(pageState.autoSaveTimer);
  pageState.autoSaveTimer = setTimeout(() => {
    // Held, still pending, until the composition ends and arms it again.
    if (pageState.isComposing) return;
    pageState.autoSaveTimer = null;
    void saveCurrentDoc();
  }, AUTOSAVE_DELAY_MS);
}

/** Renames the open daily report after its title field; resolves false when the rename failed. */
export async function commitTitle(): Promise<boolean> {
  const doc = pageState.currentDoc;
  const field = titleField();
  if (!doc || doc.type !== 'daily' || !field) return true;
  const typed = field.value;
  if (trimWhitespace(typed) === (doc.title ?? '')) return true;
  const generation = openGeneration;
  let renamedOnDisk = false;
  try {
    if (pageState.isDirty) await saveCurrentDoc();
    // The title belongs to the report it was typed for, even if another has been opened since.
    const renamed = await changingFile(RenameDailyTitle(doc.year, doc.month, doc.day, typed));
    renamedOnDisk = true;
    if (generation === openGeneration) {
      pageState.currentDoc = renamed;
      // Keystrokes made while the rename ran are kept; their own timer commits them.
      if (field.value === typed) field.value = renamed.title ?? '';
      renderDocHeader();
    }
    await refreshMonth(renamed.year, renamed.month);
  } catch (err) {
    showFailure('タイトル変更に失敗しました: ', err);
  }
  // A listing that fails after the rename leaves nothing of the title unwritten.
  return renamedOnDisk;
}

export async function changeExt(ext: ReportExt): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc || doc.ext === ext) return;
  const generation = openGeneration;
  try {
    await flushPending();
    const changed = await changingFile(ChangeReportExt(doc.type, doc.year, doc.month, doc.day, ext));
    if (generation === openGeneration) {
      pageState.currentDoc = changed;
      if (ext !== 'md') pageState.isPreview = false;
      renderDocHeader();
    }
    await refreshMonth(changed.year, changed.month);
    showToast(`ファイル形式を .${ext} に変更しました`, 'success');
  } catch (err) {
    showFailure('拡張子の変更に失敗しました: ', err);
  }
}

export async function copySelectionToMonthly(): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc || doc.type !== 'daily') return;
  const selection = getSelectedText();
  if (trimWhitespace(selection) === '') {
    showToast('月報へコピーするテキストを選択してください', 'info');
    return;
  }
  try {
    const monthly = await AppendToMonthly(doc.year, doc.month, selection);
    await refreshMonth(monthly.year, monthly.month);
    showToast(`${doc.month}月の月報へコピーしました`, 'success');
  } catch (err) {
    showFailure('月報へのコピーに失敗しました: ', err);
  }
}

// Handlers of the editor and the header controls.

export function onEditorInput(): void {
  updateCharCount(editorElement()?.value ?? '');
  scheduleAutoSave();
}

export function onTitleInput(): void {
  if (pageState.titleSaveTimer !== null) clearTimeout(pageState.titleSaveTimer);
  pageState.titleSaveTimer = setTimeout(() => {
    if (pageState.isComposing) return;
    pageState.titleSaveTimer = null;
    void commitTitle();
  }, TITLE_COMMIT_DELAY_MS);
}

/** Arms each pending timer again, with its usual delay, once a composition has ended. */
export function onCompositionEnd(): void {
  if (pageState.autoSaveTimer !== null) scheduleAutoSave();
  if (pageState.titleSaveTimer !== null) onTitleInput();
}

export function onTitleBlur(): void {
  if (pageState.titleSaveTimer !== null) {
    clearTimeout(pageState.titleSaveTimer);
    pageState.titleSaveTimer = null;
  }
  void commitTitle();
}

export function onTitleKeydown(event: KeyboardEvent): void {
  if (event.key !== 'Enter' || isInputMethodKey(event)) return;
  event.preventDefault();
  titleField()?.blur();
  editorElement()?.focus();
}

export function showEditMode(): void {
  pageState.isPreview = false;
  renderDocHeader();
  editorElement()?.focus();
}

export function showPreviewMode(): void {
  if (pageState.currentDoc?.ext !== 'md') return;
  pageState.isPreview = true;
  renderDocHeader();
}

/** Whether closing the page now would lose typing or a title not yet committed. */
export function hasPendingChanges(): boolean {
  return pageState.isDirty || pageState.titleSaveTimer !== null;
}
