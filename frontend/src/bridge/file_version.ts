// Comparing the versions the backend stamps on its records.
import type { FileVersion } from './records';

/** Whether two records saw the same bytes of a file; two missing versions match. */
export function sameVersion(a: FileVersion | null | undefined, b: FileVersion | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  // Two stamps can agree on different bytes: the hashes, where both have one, tell them apart.
  if (a.hash !== undefined && b.hash !== undefined && a.hash !== b.hash) return false;
  return a.mtimeNs === b.mtimeNs && a.size === b.size && a.fileId === b.fileId;
}
