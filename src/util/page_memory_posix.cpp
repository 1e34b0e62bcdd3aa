#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "util/page_memory.h"

namespace tomeliq {

void* allocatePages(std::size_t bytes) noexcept {
  // Filled in one go: a block is written whole soon, and a fault for each page costs more.
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void freePages(void* pages, std::size_t bytes) noexcept { ::munmap(pages, bytes); }

void returnFreeHeapMemory() noexcept {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

void returnLargeBlocksToTheSystem() noexcept {
#if defined(__GLIBC__)
  // A fixed threshold also turns off glibc's raising of it.
  (void)::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace tomeliq
