/*
 * Takes the folder's lock by polling LockFileEx, and drops it by closing the handle. Between tries
 * it sleeps 1, 2, 4, 8, 16 and then 20 ms at a time until the deadline passes.
 */
#include <windows.h>

#include <algorithm>
#include <thread>

#include "util/folder_lock.h"
#include "util/paths.h"
#include "util/wide_text.h"

namespace tomeliq {

Result<FolderLock> FolderLock::acquire(const std::string& folder, std::chrono::milliseconds wait) {
  const std::string path = joinPath(folder, kFolderLockName);
  const HANDLE h = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FolderLock();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    OVERLAPPED at{};
    // Locks one byte at offset 0; Windows allows a range past the end, so the file can stay empty.
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      return FolderLock(reinterpret_cast<std::intptr_t>(h));
    }
    // Waiting helps only against another holder; other errors give the empty lock at once.
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      CloseHandle(h);
      return FolderLock();
    }
    // Checked after a try, so a wait of zero still makes one attempt.
    if (std::chrono::steady_clock::now() >= deadline) {
      CloseHandle(h);
      return fail(ErrorKind::io, "データフォルダは別のプログラムが使用中です: " + folder);
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

void FolderLock::release() noexcept {
  if (handle_ == kNone) return;
  // Closing the handle drops the lock.
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

}  // namespace tomeliq
