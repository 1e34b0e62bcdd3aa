#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "util/error.h"

namespace tomeliq {

// An advisory lock, shared by every process of ours, on the file ".tomeliq-lock" in a folder
// (flock on POSIX, LockFileEx on Windows). The system drops it with the process, so a killed
// process never leaves it held; the empty file itself may stay and means nothing.
class FolderLock {
 public:
  // Takes the lock, waiting up to `wait` while another process holds it. A folder that does not
  // exist, or where the lock file cannot be made (a read-only folder), gives an empty lock:
  // nothing there can be written either. Fails only when the wait runs out:
  // "データフォルダは別のプログラムが使用中です: <folder>".
  [[nodiscard]] static Result<FolderLock> acquire(const std::string& folder, std::chrono::milliseconds wait);

  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Whether a lock is held (false for the empty lock).
  [[nodiscard]] bool held() const noexcept { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  explicit FolderLock(std::intptr_t handle) : handle_(handle) {}
  void release() noexcept;

  std::intptr_t handle_ = kNone;  // a file descriptor, or a HANDLE on Windows
};

// The lock file's name, which no report lookup or leftover sweep matches.
inline constexpr const char* kFolderLockName = ".tomeliq-lock";

}  // namespace tomeliq
