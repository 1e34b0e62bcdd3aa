// Trimming of user text (titles, selections, the folder field) with the
// page's one white-space set.
import { isWhitespace } from './white_space';

export function trimWhitespace(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && isWhitespace(text.charCodeAt(start))) start++;
  while (end > start && isWhitespace(text.charCodeAt(end - 1))) end--;
  return text.slice(start, end);
}
