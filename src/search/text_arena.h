#pragma once

#include <cstddef>
#include <memory>

namespace tomeliq {

// Storage for the index's texts and records, handed out from large blocks taken straight
// from the system: a refresh makes thousands of them without an allocation each, and a
// block goes back to the system whole once nothing in it is used any more. One arena for
// each thread that builds; not thread-safe.
class TextArena {
 public:
  // `bytes` of storage aligned to `align` (a power of two, at most 64), in the current block
  // or a new one; `owner` is set to share the block it lies in. Throws std::bad_alloc when
  // the system has no memory left.
  [[nodiscard]] void* allocate(std::size_t bytes, std::size_t align, std::shared_ptr<const void>& owner);

 private:
  std::shared_ptr<std::byte> block_;
  std::size_t used_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tomeliq
