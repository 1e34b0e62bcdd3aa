// The one notice a session shows when the history cannot be kept: a save
// still succeeds, so the user learns it here, once.
import { GetHistoryStatus } from '../bridge/bridge';
import { pageState } from './page_state';
import { showToast } from './views';

export const HISTORY_NOTICE_PREFIX = '履歴を保存できません (保存は続けます): ';

/** Asks the backend after a save until a problem has been shown; a backend without the method says nothing. */
export async function noteHistoryStatus(): Promise<void> {
  if (pageState.history.noticeShown) return;
  let problem: string;
  try {
    problem = await GetHistoryStatus();
  } catch {
    return;
  }
  if (!problem || pageState.history.noticeShown) return;
  pageState.history.noticeShown = true;
  showToast(HISTORY_NOTICE_PREFIX + problem, 'error');
}
