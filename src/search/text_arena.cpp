#include "search/text_arena.h"

#include <new>

#include "util/page_memory.h"

namespace tomeliq {

namespace {

// Large enough that a new block is rare, small enough that a block kept alive by a few
// reports that were later changed wastes little.
constexpr std::size_t kBlockBytes = 256 * 1024;

std::shared_ptr<std::byte> newBlock(std::size_t bytes) {
  void* pages = allocatePages(bytes);
  if (pages == nullptr) throw std::bad_alloc();
  return std::shared_ptr<std::byte>(static_cast<std::byte*>(pages), [bytes](std::byte* p) { freePages(p, bytes); });
}

}  // namespace

void* TextArena::allocate(std::size_t bytes, std::size_t align, std::shared_ptr<const void>& owner) {
  std::size_t at = (used_ + align - 1) & ~(align - 1);
  if (!block_ || at + bytes > size_) {
    // A text larger than a quarter block gets one of its own; the current block stays current.
    if (bytes > kBlockBytes / 4) {
      std::shared_ptr<std::byte> own = newBlock(bytes);
      owner = own;
      return own.get();
    }
    block_ = newBlock(kBlockBytes);
    size_ = kBlockBytes;
    at = 0;
  }
  used_ = at + bytes;
  owner = block_;
  return block_.get() + at;
}

}  // namespace tomeliq
