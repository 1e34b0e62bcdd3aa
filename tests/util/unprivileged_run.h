#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>

namespace tomeliq::testing {

// The user a test runs its unprivileged steps as: "nobody" when the tests run as root (CI does,
// and root passes every permission check), the current user otherwise.
struct UnprivilegedUser {
  uid_t uid;
  gid_t gid;
};

inline UnprivilegedUser unprivilegedUser() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody");
  return {nobody->pw_uid, nobody->pw_gid};
}

// Whether a file can belong to someone other than the unprivileged user (only root can give
// a file away).
inline bool canMakeOthersFiles() { return ::geteuid() == 0; }

// Hands `path` to the unprivileged user.
inline void giveToUnprivileged(const std::string& path) {
  if (::geteuid() != 0) return;
  const UnprivilegedUser user = unprivilegedUser();
  if (::chown(path.c_str(), user.uid, user.gid) != 0) throw std::runtime_error("chown " + path);
}

// Runs `step` in a child process as the unprivileged user and gives back the text it returned
// (the error of the operation under test, say). The child shares nothing with the test's
// process but the files, as a second program would.
inline std::string runUnprivileged(const std::function<std::string()>& step) {
  const UnprivilegedUser user = unprivilegedUser();
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
         ::setresuid(user.uid, user.uid, user.uid) != 0)) {
      ::_exit(2);
    }
    const std::string out = step();
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(3);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("unprivileged step failed");
  return out;
}

// The number of a process that has ended: a child that exits at once, already reaped.
inline pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace tomeliq::testing
