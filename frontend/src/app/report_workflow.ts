// The open report's workflow: opening, autosave, the flush before every
// switch, title commits, format changes and copying into the monthly report.
// Every operation here catches and reports its own failures.
import {
  AppendToMonthlyChecked,
  ChangeReportExtChecked,
  OpenOrCreateDaily,
  OpenOrCreateMonthly,
  ReadCarryOver,
  RenameDailyTitleChecked,
  SaveReportChecked,
} from '../bridge/bridge';
import type { CheckedWrite, ReportDocument, ReportExt } from '../bridge/records';
import { monthKeyOf } from '../month_list/month_outline';
import { trimWhitespace } from '../text/text_trim';
import { noteHistoryStatus } from './history_notice';
import { showOpenedInList, showOwnWrite } from './month_records';
import { pageState } from './page_state';
import {
  renderChangeBar,
  renderComparison,
  renderCopyButton,
  renderDocHeader,
  setSaveStatus,
  showFailure,
  showToast,
  updateCharCount,
  views,
} from './views';

export const AUTOSAVE_DELAY_MS = 500;
/** The backend's refusal of a title that no file name can hold: trying again cannot help. */
export const TITLE_TOO_LONG = 'タイトルが長すぎるため、ファイル名を変更できません。タイトルを短くしてください';
export const TITLE_COMMIT_DELAY_MS = 700;
export const COMPARE_FOLLOW_DELAY_MS = 300;

/** Whether the report must never be written (its encoding is unknown). */
export function isReadOnlyDoc(doc: ReportDocument | null): boolean {
  return doc?.readOnly === true;
}

// A rename or format change of the open report, from its call until its answer is taken in:
// a save, rename or format change waits for it, so that it starts from the name it leaves.
function changingFile<T>(run: () => Promise<T>): Promise<T> {
  const writes = pageState.writes;
  const change = run();
  const settled = change.then(
    () => undefined,
    () => undefined,
  );
  writes.fileChange = settled;
  void settled.then(() => {
    if (writes.fileChange === settled) writes.fileChange = null;
  });
  return change;
}

async function afterFileChanges(): Promise<void> {
  while (pageState.writes.fileChange) await pageState.writes.fileChange;
}

/** Shown when a save was refused because the file changed outside the page. */
export const SAVE_CONFLICT_REASON = 'ファイルがほかで変更されたため、書き込みませんでした';

/** Asked before a switch would drop edits that could not be saved. */
export const DISCARD_UNSAVED_PROMPT =
  '変更を保存できませんでした。このまま開くと、保存されていない変更は失われます。開きますか？';

/** The open record is a day without a report, shown as not yet written. */
export function isUnwritten(): boolean {
  return pageState.unwritten !== null && pageState.unwritten === pageState.currentDoc;
}

export const UNWRITTEN_STATUS = '未作成';

function showOpened(doc: ReportDocument): void {
  pageState.writes.openGeneration++;
  pageState.unwritten = null;
  pageState.currentDoc = doc;
  pageState.changeBar = null;
  renderChangeBar();
  pageState.isPreview = false;
  // Setting the value raises no input event, so nothing is armed.
  views.editor.setText(doc.content);
  // The new text ends any composition, whether or not the engine says so.
  pageState.isComposing = false;
  updateCharCount(doc.content);
  setSaveStatus(isReadOnlyDoc(doc) ? '読み取り専用' : '保存済み');
  // The header keeps a focused title field as typed; that text belonged to
  // the report before, so the new one's title replaces it.
  views.header.setTitle(doc.title ?? '');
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
    pageState.collapsedMonths.delete(monthKeyOf(doc.year, doc.month));
    await showOpenedInList(doc);
    if (doc.isCreated) {
      if (doc.copiedFrom) showToast(`${doc.copiedFrom} の日報から内容とタイトルを引き継ぎました`, 'success');
      else showToast(`${doc.dateKey} の日報を新規作成しました`, 'success');
    }
    views.editor.focus();
  } catch (err) {
    showFailure('日報を開けませんでした: ', err);
  }
}

/** Puts a day without a report on the page as not yet written: its would-be record, no file. */
export function showUnwritten(doc: ReportDocument): void {
  showOpened(doc);
  pageState.unwritten = doc;
  setSaveStatus(UNWRITTEN_STATUS, false, true);
  renderDocHeader();
}

/**
 * Shows the day as the calendar and the day keys move to it: its report when it has one,
 * else the day as not yet written, which nothing creates until the user writes.
 */
export async function showDay(dateKey: string): Promise<void> {
  try {
    if (!(await readyToSwitch())) return;
    const doc = await ReadCarryOver(dateKey);
    if (doc.version) showOpened(doc);
    else showUnwritten(doc);
    pageState.collapsedMonths.delete(monthKeyOf(doc.year, doc.month));
    await showOpenedInList(doc);
    views.editor.focus();
  } catch (err) {
    showFailure('日報を開けませんでした: ', err);
  }
}

// The day shown as not yet written takes the user's first change as its own: from then on it
// is the report's text, and the save that follows creates the report.
function startWriting(): void {
  if (!isUnwritten()) return;
  pageState.unwritten = null;
  renderDocHeader();
}

/** The button of a day not yet written: its report is made with the carried-over text. */
export async function createUnwrittenReport(): Promise<void> {
  if (!isUnwritten()) return;
  const doc = pageState.currentDoc!;
  startWriting();
  if (!(await saveCurrentDoc())) return;
  if (doc.copiedFrom) showToast(`${doc.copiedFrom} の日報から内容とタイトルを引き継いで作成しました`, 'success');
  else showToast(`${doc.dateKey} の日報を作成しました`, 'success');
  views.editor.focus();
}

export async function openMonthly(year: number, month: number): Promise<void> {
  try {
    if (!(await readyToSwitch())) return;
    const doc = await OpenOrCreateMonthly(year, month);
    showOpened(doc);
    await showOpenedInList(doc);
    if (doc.isCreated) showToast(`${year}年${month}月の月報を作成しました`, 'success');
    views.editor.focus();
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

// Each save of the page is chained to the one before, once its answer is taken in. The file
// is written before the answer comes back (a slow disk syncs in between), so a later save may
// meet an earlier one's write: that is no change made elsewhere, and is judged only once the
// earlier save is taken in.

/**
 * Saves the editor's whole text into the open report, only while its file is still the
 * version the page holds; the answer carries no text back. Resolves false when the text
 * was not written.
 */
export async function saveCurrentDoc(): Promise<boolean> {
  const writes = pageState.writes;
  const earlier = writes.lastSaveTakenIn;
  let takenIn!: () => void;
  writes.lastSaveTakenIn = new Promise<void>((resolve) => (takenIn = resolve));
  try {
    return await saveOnce(earlier, takenIn);
  } finally {
    takenIn();
  }
}

async function saveOnce(earlier: Promise<void>, takenIn: () => void): Promise<boolean> {
  await afterFileChanges();
  const doc = pageState.currentDoc;
  // A report in an unknown encoding is never written: the text shown is not its bytes.
  if (!doc || isReadOnlyDoc(doc)) return true;
  // The text waits for the user's choice between it and the disk's.
  if (pageState.changeBar?.kind === 'conflict') return false;
  const text = views.editor.text();
  const generation = pageState.writes.openGeneration;
  try {
    const answer = await ownWrite(() => SaveReportChecked(doc.fullPath, doc.version ?? null, text));
    if (answer.conflict) {
      await earlier;
      // Judged against the record in force now; a save it starts waits for this one no more.
      takenIn();
      if (generation !== pageState.writes.openGeneration) return true;
      return await onWriteConflict(doc, answer.record);
    }
    if (generation !== pageState.writes.openGeneration) return true;
    // A rename, format change or newer save that answered meanwhile holds the newer record.
    if (pageState.currentDoc === doc && answer.record) pageState.currentDoc = { ...answer.record, content: text };
    if (answer.record) showOwnWrite(answer.record, '', answer.record.isCreated);
    if (pageState.changeBar?.kind === 'deleted' && !pageState.changeBar.recreated) {
      pageState.changeBar = { kind: 'deleted', recreated: true };
      renderChangeBar();
    }
    // Text typed while the save ran stays dirty; the autosave it armed writes it.
    if (views.editor.text() === text) setSaveStatus('保存済み');
    void noteHistoryStatus();
    return true;
  } catch (err) {
    if (generation === pageState.writes.openGeneration) setSaveStatus('保存エラー', true);
    showFailure('保存に失敗しました: ', err);
    return false;
  }
}

// The page's own writes come back from the watcher as changes; while one is
// under way, a look at the open report waits for its answer and new version.
async function ownWrite<T>(write: () => Promise<T>): Promise<T> {
  const writes = pageState.writes;
  writes.inFlight++;
  try {
    return await write();
  } finally {
    writes.inFlight--;
    if (writes.inFlight === 0 && writes.recheckAfterWrites) {
      const recheck = writes.recheckAfterWrites;
      writes.recheckAfterWrites = null;
      recheck();
    }
  }
}

/** Runs `check` now, or once the page's writes under way have answered. */
export function whenOwnWritesSettled(check: () => void): void {
  if (pageState.writes.inFlight === 0) check();
  else pageState.writes.recheckAfterWrites = check;
}

/**
 * Shows what another program left in the open report's place: `disk` is the
 * report on disk now (under its name now), or null when none is left. Text
 * typed here is never dropped: with unsaved edits the bar asks the user.
 * Resolves false when the page's text is still unwritten.
 */
export async function applyDiskState(doc: ReportDocument, disk: ReportDocument | null): Promise<boolean> {
  if (pageState.currentDoc !== doc) return true;
  if (!disk) {
    // The next save makes it again under the name shown, never silently.
    pageState.currentDoc = { ...doc, version: null };
    pageState.changeBar = { kind: 'deleted', recreated: false };
    renderChangeBar();
    return !pageState.isDirty;
  }
  const mine = views.editor.text();
  const moved = disk.fullPath !== doc.fullPath;
  if (disk.content === doc.content || disk.content === mine) {
    // Only the name, the time or nothing of the text changed: take the new record, keep the text.
    adoptRecord(disk);
    if (mine === disk.content && pageState.isDirty && pageState.autoSaveTimer === null) setSaveStatus('保存済み');
    if (moved) showToast(`別の場所で名前が変更されました: ${disk.fileName}`, 'info');
    return true;
  }
  if (!pageState.isDirty) {
    takeDiskText(disk);
    showToast('別の場所で変更された内容を読み込みました', 'info');
    return true;
  }
  if (moved) adoptRecord({ ...doc, ...summaryFields(disk), version: doc.version });
  pageState.changeBar = { kind: 'conflict', disk, comparing: false };
  renderChangeBar();
  return false;
}

/**
 * Puts `text`, which a write of the page's found the file changed elsewhere before it,
 * in the editor as unsaved edits of `doc`, and settles it against `disk` (the report on
 * disk now, or null) as a refused save does: when both texts differ the bar asks which
 * to keep. Resolves false while the text is still unwritten.
 */
export async function holdRefusedText(doc: ReportDocument, text: string, disk: ReportDocument | null): Promise<boolean> {
  if (pageState.currentDoc !== doc) return false;
  if (pageState.autoSaveTimer !== null) {
    clearTimeout(pageState.autoSaveTimer);
    pageState.autoSaveTimer = null;
  }
  views.editor.setText(text);
  updateCharCount(text);
  setSaveStatus('未保存', true);
  renderDocHeader();
  return onWriteConflict(doc, disk);
}

function summaryFields(doc: ReportDocument) {
  const { title, ext, fileName, relPath, fullPath } = doc;
  return { title, ext, fileName, relPath, fullPath };
}

async function onWriteConflict(doc: ReportDocument, disk: ReportDocument | null): Promise<boolean> {
  const wasDeleted = !disk && !doc.version;
  const written = await applyDiskState(doc, disk);
  // Deleted now: the text is saved again at once, re-creating the report under its name.
  if (!disk && !wasDeleted && pageState.isDirty) return saveCurrentDoc();
  if (written && pageState.isDirty && pageState.changeBar === null) return saveCurrentDoc();
  return written && !pageState.isDirty;
}

/** Puts a record of the open report in force (new name, title or version), keeping the editor. */
export function adoptRecord(record: ReportDocument): void {
  pageState.currentDoc = record;
  // A title being typed stays as typed; its commit then renames from the new name.
  if (!views.header.isTitleFocused() && pageState.titleSaveTimer === null) views.header.setTitle(record.title ?? '');
  renderDocHeader();
}

/** Replaces the editor's text with the disk's, as an open would, without a new open. */
export function takeDiskText(disk: ReportDocument): void {
  if (pageState.autoSaveTimer !== null) {
    clearTimeout(pageState.autoSaveTimer);
    pageState.autoSaveTimer = null;
  }
  pageState.currentDoc = disk;
  pageState.changeBar = null;
  views.editor.setText(disk.content);
  updateCharCount(disk.content);
  setSaveStatus('保存済み');
  views.header.setTitle(disk.title ?? '');
  renderDocHeader();
  renderChangeBar();
}

/** The open report's generation, for work that must not outlive an open. */
export function currentGeneration(): number {
  return pageState.writes.openGeneration;
}

/** Runs a write of the open report (a checked write, a deletion) as one of the page's own. */
export function ownCheckedWrite<T = CheckedWrite>(write: () => Promise<T>): Promise<T> {
  return ownWrite(write);
}

export function scheduleAutoSave(): void {
  if (isReadOnlyDoc(pageState.currentDoc)) return;
  setSaveStatus('未保存', true);
  // Paused while the bar asks which text to keep.
  if (pageState.changeBar?.kind === 'conflict') return;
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
  const writes = pageState.writes;
  const commit = commitTitleOnce();
  writes.titleCommit = commit;
  try {
    return await commit;
  } finally {
    if (writes.titleCommit === commit) writes.titleCommit = null;
  }
}

async function commitTitleOnce(): Promise<boolean> {
  const doc = pageState.currentDoc;
  const field = views.header;
  if (!doc || doc.type !== 'daily' || isReadOnlyDoc(doc)) return true;
  const typed = field.title();
  if (trimWhitespace(typed) === (doc.title ?? '')) return true;
  const generation = pageState.writes.openGeneration;
  let renamedOnDisk = false;
  try {
    if (pageState.isDirty && !(await saveCurrentDoc())) return false;
    await afterFileChanges();
    // The save, or a rename or format change before, gave the report a new name or version:
    // the rename is based on that. The title belongs to the report it was typed for, even if
    // another has been opened since.
    const base = generation === pageState.writes.openGeneration && pageState.currentDoc ? pageState.currentDoc : doc;
    const renamed = await changingFile(async () => {
      const answer = await ownWrite(() => RenameDailyTitleChecked(base.fullPath, base.version ?? null, typed));
      if (answer.conflict || !answer.record) {
        if (generation === pageState.writes.openGeneration) await applyDiskState(pageState.currentDoc ?? base, answer.record);
        return null;
      }
      const record: ReportDocument = answer.record;
      if (generation === pageState.writes.openGeneration) {
        // The editor's text is the page's; the record brings the name and version.
        pageState.currentDoc = { ...record, content: pageState.currentDoc?.content ?? record.content };
        // Keystrokes made while the rename ran are kept; their own timer commits them.
        if (field.title() === typed) field.setTitle(record.title ?? '');
        renderDocHeader();
      }
      return record;
    });
    if (!renamed) {
      showToast('別の場所で変更されていたため、タイトルを変更しませんでした', 'error');
      return false;
    }
    renamedOnDisk = true;
    showOwnWrite(renamed, base.fullPath);
  } catch (err) {
    showFailure('タイトル変更に失敗しました: ', err);
    // A refused title goes back to the file's own; a passing failure keeps what was typed.
    const refused = err instanceof Error && err.message === TITLE_TOO_LONG;
    if (refused && generation === pageState.writes.openGeneration && field.title() === typed) {
      field.setTitle(pageState.currentDoc?.title ?? doc.title ?? '');
    }
  }
  return renamedOnDisk;
}

export async function changeExt(ext: ReportExt): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc || doc.ext === ext || isReadOnlyDoc(doc)) return;
  const generation = pageState.writes.openGeneration;
  try {
    // A rename under way is the file's last name and version: the switch is based on its answer.
    const renaming = pageState.writes.titleCommit;
    if (renaming) await renaming;
    if (!(await flushPending())) return;
    await afterFileChanges();
    const base = pageState.currentDoc ?? doc;
    const changed = await changingFile(async () => {
      const answer = await ownWrite(() => ChangeReportExtChecked(base.fullPath, base.version ?? null, ext));
      if (answer.conflict || !answer.record) {
        if (generation === pageState.writes.openGeneration) await applyDiskState(base, answer.record);
        return null;
      }
      const record: ReportDocument = answer.record;
      if (generation === pageState.writes.openGeneration) {
        pageState.currentDoc = { ...record, content: pageState.currentDoc?.content ?? record.content };
        if (ext !== 'md') pageState.isPreview = false;
        renderDocHeader();
      }
      return record;
    });
    if (!changed) {
      showToast('別の場所で変更されていたため、形式を変更しませんでした', 'error');
      return;
    }
    showOwnWrite(changed, base.fullPath);
    showToast(`ファイル形式を .${ext} に変更しました`, 'success');
  } catch (err) {
    showFailure('拡張子の変更に失敗しました: ', err);
  }
}

export async function copySelectionToMonthly(): Promise<void> {
  const doc = pageState.currentDoc;
  if (!doc || doc.type !== 'daily' || isReadOnlyDoc(doc)) return;
  const selection = views.editor.selectedText();
  if (trimWhitespace(selection) === '') {
    showToast('月報へコピーするテキストを選択してください', 'info');
    return;
  }
  try {
    const group = pageState.monthRecords.get(monthKeyOf(doc.year, doc.month));
    const known = group?.monthlyReport ?? null;
    let answer = await AppendToMonthlyChecked(doc.year, doc.month, known?.fullPath ?? '', known?.version ?? null, selection);
    // An append takes nothing away: on a monthly report newer than the list showed, it is
    // made once more on the one on disk now.
    if (answer.conflict && answer.record) {
      const now = answer.record;
      answer = await AppendToMonthlyChecked(doc.year, doc.month, now.fullPath, now.version ?? null, selection);
    }
    if (answer.conflict) throw new Error('月報が別の場所で変更され続けています');
    if (answer.record) showOwnWrite(answer.record);
    showToast(`${doc.month}月の月報へコピーしました`, 'success');
  } catch (err) {
    showFailure('月報へのコピーに失敗しました: ', err);
  }
}

// Handlers of the editor and the header controls.

export function onEditorInput(): void {
  startWriting();
  updateCharCount(views.editor.text());
  // Typing goes on while the bar asks; the comparison follows once the typing pauses, as a
  // long report's diff is too slow to make at every key.
  if (pageState.changeBar?.kind === 'conflict' && pageState.changeBar.comparing) {
    if (pageState.compareTimer !== null) clearTimeout(pageState.compareTimer);
    pageState.compareTimer = setTimeout(() => {
      pageState.compareTimer = null;
      renderComparison();
    }, COMPARE_FOLLOW_DELAY_MS);
  }
  scheduleAutoSave();
}

export function onTitleInput(): void {
  if (isUnwritten()) {
    // A title makes the day's report as a keystroke does: saved first, then renamed.
    startWriting();
    scheduleAutoSave();
  }
  if (pageState.titleSaveTimer !== null) clearTimeout(pageState.titleSaveTimer);
  pageState.titleSaveTimer = setTimeout(() => {
    if (pageState.isComposing) return;
    pageState.titleSaveTimer = null;
    void commitTitle();
  }, TITLE_COMMIT_DELAY_MS);
}

// Arms each pending timer again, with its usual delay, once a composition has ended.
function rearmAfterComposition(): void {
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

/** Enter in the title field: the title is done, and the writing goes on in the editor. */
export function onTitleDone(): void {
  views.header.blurTitle();
  views.editor.focus();
}

export function showEditMode(): void {
  pageState.isPreview = false;
  renderDocHeader();
  views.editor.focus();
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

/** The spaces of a Tab went in without an input event: counted and saved all the same. */
export function onIndented(): void {
  startWriting();
  updateCharCount(views.editor.text());
  scheduleAutoSave();
}

export function onSelectionChanged(): void {
  renderCopyButton();
}

// Text on screen mid-composition is not what the user means to keep: the timers hold while it lasts.
export function onCompositionStart(): void {
  pageState.isComposing = true;
}

/** A composition ended in the editor or the title field: each pending timer is armed again. */
export function onCompositionStop(): void {
  if (!pageState.isComposing) return;
  pageState.isComposing = false;
  rearmAfterComposition();
}
