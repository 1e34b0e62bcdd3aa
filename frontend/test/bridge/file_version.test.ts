import { describe, expect, it } from 'vitest';
import { sameVersion } from '../../src/bridge/file_version';
import type { FileVersion } from '../../src/bridge/records';

const stamp: FileVersion = { mtimeNs: '1767052800123456789', size: 12, fileId: '77' };

describe('sameVersion', () => {
  it.each([
    { what: 'the same stamp', a: stamp, b: { ...stamp }, same: true },
    { what: 'the same stamp and hash', a: { ...stamp, hash: '00ab' }, b: { ...stamp, hash: '00ab' }, same: true },
    // Two writes of one length under a coarse clock: only the hash tells them apart.
    { what: 'the same stamp, other bytes', a: { ...stamp, hash: '00ab' }, b: { ...stamp, hash: '00ac' }, same: false },
    // A listing's record carries no hash; its stamp is all there is to compare.
    { what: 'a hash on one side only', a: { ...stamp, hash: '00ab' }, b: stamp, same: true },
    { what: 'another time', a: stamp, b: { ...stamp, mtimeNs: '1767052800123456790' }, same: false },
    { what: 'another file', a: stamp, b: { ...stamp, fileId: '78' }, same: false },
    { what: 'no file on either side', a: null, b: undefined, same: true },
    { what: 'a file on one side only', a: stamp, b: null, same: false },
  ])('$what: $same', ({ a, b, same }) => {
    expect(sameVersion(a, b)).toBe(same);
  });
});
