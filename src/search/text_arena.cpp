#include "search/text_arena.h"

#include <algorithm>

namespace tomeliq {

namespace {

// Large enough that its allocation is rare, small enough that a block kept alive by a few
// reports changed later wastes little.
constexpr std::size_t kBlockBytes = 256 * 1024;

}  // namespace

void* TextArena::allocate(std::size_t bytes, std::size_t align, std::shared_ptr<const void>& owner) {
  std::size_t at = (used_ + align - 1) & ~(align - 1);
  if (!block_ || at + bytes > size_) {
    // A text larger than a block gets one of its own; the current block stays current.
    if (bytes > kBlockBytes / 4) {
      std::shared_ptr<std::byte[]> own(new std::byte[bytes]);
      owner = own;
      return own.get();
    }
    block_.reset(new std::byte[kBlockBytes]);
    size_ = kBlockBytes;
    at = 0;
  }
  used_ = at + bytes;
  owner = block_;
  return block_.get() + at;
}

}  // namespace tomeliq
