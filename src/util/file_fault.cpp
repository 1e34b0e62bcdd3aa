/*
 * Keeps one process-wide hook that can make a file system call fail on purpose. setFileFaultHook
 * changes the slot and its flag under the mutex, and fileFaultFor reads the flag before it bothers
 * with the lock.
 */
#include "util/file_fault.h"

#include <mutex>
#include <utility>

namespace tomeliq {

namespace {

// The flag keeps the common case (no hook) to one atomic load per system call.
std::atomic<bool> hookInstalled{false};
std::mutex hookMutex;
FileFaultHook& hookSlot() {
  static FileFaultHook hook;
  return hook;
}

}  // namespace

const char* fileCallName(FileCall call) noexcept {
  switch (call) {
    case FileCall::open: return "open";
    case FileCall::read: return "read";
    case FileCall::write: return "write";
    case FileCall::sync: return "sync";
    case FileCall::close: return "close";
    case FileCall::rename: return "rename";
    case FileCall::link: return "link";
    case FileCall::unlink: return "unlink";
    case FileCall::mkdir: return "mkdir";
    case FileCall::stat: return "stat";
    case FileCall::chmod: return "chmod";
  }
  return "?";
}

void setFileFaultHook(FileFaultHook hook) {
  std::lock_guard lock(hookMutex);
  // The flag is taken before the move, which leaves `hook` in an unspecified state.
  hookInstalled.store(static_cast<bool>(hook));
  hookSlot() = std::move(hook);
}

int fileFaultFor(FileCall call, std::string_view path) {
  if (!hookInstalled.load(std::memory_order_acquire)) return 0;
  // The hook runs on a copy, outside the lock, so it may itself call setFileFaultHook without
  // deadlock.
  FileFaultHook hook;
  {
    std::lock_guard lock(hookMutex);
    hook = hookSlot();
  }
  // Checked again, as the hook may have been removed since the flag was read.
  return hook ? hook(call, path) : 0;
}

ScopedFileFault::ScopedFileFault(std::uint64_t failAt, int errnum) {
  setFileFaultHook([this, failAt, errnum](FileCall, std::string_view) {
    // fetch_add gives the old count: with failAt 3, the call that finds 2 fails.
    const std::uint64_t n = calls_.fetch_add(1) + 1;
    if (n == failAt) {
      fired_.store(true);
      return errnum;
    }
    return 0;
  });
}

ScopedFileFault::~ScopedFileFault() { setFileFaultHook({}); }

}  // namespace tomeliq
