#pragma once

namespace tomeliq {

// Makes every block of a megabyte or more come from the system and go back to it when freed.
// glibc otherwise raises its threshold after the first large block is freed and serves the
// next ones from its heaps, which keep them: a session that saved a few large reports would
// hold their size for good. Call once at start, before any thread.
void returnLargeBlocksToTheSystem();

}  // namespace tomeliq
