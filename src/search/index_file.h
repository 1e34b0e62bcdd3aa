#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "util/error.h"

namespace tomeliq {

// A file the index keeps its folded texts in, outside the process's own memory: the system
// keeps what is read often in its file cache and can take it back when memory runs short,
// which it cannot do with the process's heap. No name reaches the file: it is removed from
// its folder when made (on Windows, when closed), it is readable by this user alone, and it
// goes when closed or when the process ends. Safe to use from several threads at once.
class IndexFile {
 public:
  // A new, empty file in `folder`, made (for this user alone) if it is missing. The error
  // when no file can be made there.
  [[nodiscard]] static Result<std::shared_ptr<IndexFile>> create(const std::string& folder);

  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // Writes `bytes` after everything written before; gives where they start. On failure
  // (a full disk) the space taken stays unused.
  [[nodiscard]] Result<std::uint64_t> append(std::span<const std::byte> bytes);

  // Reads `out.size()` bytes from `at`; false when the file gave fewer.
  [[nodiscard]] bool read(std::uint64_t at, std::span<std::byte> out) const;

  // The bytes taken so far, written or not.
  [[nodiscard]] std::uint64_t size() const noexcept { return end_.load(std::memory_order_relaxed); }

 private:
  explicit IndexFile(std::intptr_t handle) : handle_(handle) {}

  std::intptr_t handle_;
  std::atomic<std::uint64_t> end_{0};
};

// The folder the index's file goes in: the user's own cache folder on this machine, never
// the data folder, which may be synced to other machines. The error when the system names none.
[[nodiscard]] Result<std::string> indexFileFolder();

}  // namespace tomeliq
