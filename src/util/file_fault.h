#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tomeliq {

// Every system call of file_io passes through this seam first, so a test can make one fail
// the way a full disk or a failing device would.
enum class FileCall {
  open,     // open a file or a folder
  read,     // read bytes of a file or entries of a folder
  write,    // write bytes
  sync,     // fsync a file or a folder
  close,    // close a file or a folder
  rename,   // rename, also the no-replace kind
  link,     // hard link (no-replace fallback)
  unlink,   // remove a file
  mkdir,    // create a folder
  stat,     // look up a file's kind or permissions
  chmod,    // set a file's permissions
};

[[nodiscard]] const char* fileCallName(FileCall call) noexcept;

// Returns 0 to let the call proceed, or an errno value that the call then fails with.
using FileFaultHook = std::function<int(FileCall call, std::string_view path)>;

// Installs the process-wide hook (an empty function removes it). Not for production code.
void setFileFaultHook(FileFaultHook hook);

// What the hook says about a call about to be made: 0 or an errno value. Used by file_io.
[[nodiscard]] int fileFaultFor(FileCall call, std::string_view path);

// Installs a hook for its lifetime that counts the calls and fails the `failAt`-th one
// (1-based; 0 fails none) with `errnum`. `calls()` tells how many calls went through, so a
// test can first count an operation's calls and then fail each in turn.
class ScopedFileFault {
 public:
  explicit ScopedFileFault(std::uint64_t failAt, int errnum);
  ~ScopedFileFault();
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;

  [[nodiscard]] std::uint64_t calls() const noexcept { return calls_.load(); }
  [[nodiscard]] bool fired() const noexcept { return fired_.load(); }

 private:
  std::atomic<std::uint64_t> calls_{0};
  std::atomic<bool> fired_{false};
};

}  // namespace tomeliq
