#pragma once

#include <cstddef>
#include <string>

namespace tomeliq {

// Memory straight from the system, in whole pages, for large blocks that must go back to it
// when freed: the C heap keeps what it is given back for later use, and a large block freed
// raises the size it hands to the system directly.

// `bytes` of zeroed memory, all of it in place at once; nothing when the system refuses.
[[nodiscard]] void* allocatePages(std::size_t bytes) noexcept;
// Gives back what allocatePages gave, with the same size.
void freePages(void* pages, std::size_t bytes) noexcept;

// Hands the free memory the C heap still holds back to the system (glibc keeps freed memory
// of other threads' heaps); nothing where the heap does so by itself.
void returnFreeHeapMemory() noexcept;

// Makes every block of a megabyte or more come from the system and go back to it when freed.
// glibc otherwise raises its threshold after the first large block is freed and serves the
// next ones from its heaps, which keep them: a session that saved a few large reports would
// hold their size for good. Call once at start, before any thread.
void returnLargeBlocksToTheSystem() noexcept;

// Empties `text` and frees its storage: assigning an empty string or clear() keeps it.
inline void releaseText(std::string& text) noexcept { std::string().swap(text); }

}  // namespace tomeliq
