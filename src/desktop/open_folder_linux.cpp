#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "desktop/open_folder.h"
#include "util/file_io.h"

extern char** environ;

namespace tomeliq {
namespace {

// The folder as an absolute path: it then starts with "/", so xdg-open can never take
// it for an option.
Result<std::string> absoluteFolder(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return folder;
  std::string cwd(4096, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return std::unexpected(fileError("getcwd", folder, errno));
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  if (folder.empty()) return cwd;
  if (cwd.back() != '/') cwd.push_back('/');
  return cwd + folder;
}

}  // namespace

Status openFolderInOS(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) {
    return std::unexpected(fileError("xdg-open", folder.c_str(), EINVAL));
  }
  Result<std::string> path = absoluteFolder(folder);
  if (!path) return std::unexpected(path.error());

  // The child starts with no blocked signals and SIGPIPE at its default, whatever this
  // thread has set up.
  posix_spawnattr_t attr;
  if (int err = posix_spawnattr_init(&attr); err != 0) return std::unexpected(fileError("xdg-open", *path, err));
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char program[] = "xdg-open";
  char* argv[] = {program, path->data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return std::unexpected(fileError("xdg-open", *path, err));

  // Not waited for by the caller, but reaped when it ends so that no zombie stays.
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the file manager is running all the same, so this still
    // succeeds; the finished child stays a zombie until this process ends.
  }
  return {};
}

}  // namespace tomeliq
