// What the page tells of the history after a save: a problem keeping it, once while it
// lasts (a save still succeeds, so the user learns it here), and what the history has to
// say once, such as a damaged file set aside.
import { GetHistoryStatus, TakeHistoryNotice } from '../bridge/bridge';
import { pageState } from './page_state';
import { showToast } from './views';

export const HISTORY_NOTICE_PREFIX = '履歴を保存できません (保存は続けます): ';

// A backend without the method says nothing.
async function asked(method: () => Promise<string>): Promise<string> {
  try {
    return await method();
  } catch {
    return '';
  }
}

/** Asks the backend after a save; a problem that went away and came back is told again. */
export async function noteHistoryStatus(): Promise<void> {
  const [problem, notice] = await Promise.all([asked(GetHistoryStatus), asked(TakeHistoryNotice)]);
  if (notice) showToast(notice, 'info');
  if (!problem) {
    pageState.history.noticeShown = false;
    return;
  }
  if (pageState.history.noticeShown) return;
  pageState.history.noticeShown = true;
  showToast(HISTORY_NOTICE_PREFIX + problem, 'error');
}
