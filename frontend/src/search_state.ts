// What the sidebar search and the find bar keep between events; one field of pageState.
import type { SearchResult } from './bridge';
import type { TimerHandle } from './state';

export interface SearchState {
  /** The query the results on screen answer; empty while the month list shows. */
  query: string;
  limit: number;
  result: SearchResult | null;
  timer: TimerHandle | null;
  /** An input method is composing in the search field. */
  composing: boolean;
  /** Counts searches sent; an answer to an older one is set aside. */
  generation: number;
  /** Find bar: the matches in the editor's text, UTF-16 [start, end), and the current one. */
  findMatches: Array<[number, number]>;
  findIndex: number;
}

export const SEARCH_PAGE_SIZE = 100;

export function initialSearchState(): SearchState {
  return {
    query: '',
    limit: SEARCH_PAGE_SIZE,
    result: null,
    timer: null,
    composing: false,
    generation: 0,
    findMatches: [],
    findIndex: -1,
  };
}
