#include <windows.h>

#include "util/page_memory.h"

namespace tomeliq {

void* allocatePages(std::size_t bytes) noexcept {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void freePages(void* pages, std::size_t) noexcept { VirtualFree(pages, 0, MEM_RELEASE); }

// The Windows heap decommits large free ranges itself.
void returnFreeHeapMemory() noexcept {}

// The Windows heap takes large blocks from the system and gives them back by itself.
void returnLargeBlocksToTheSystem() noexcept {}

}  // namespace tomeliq
