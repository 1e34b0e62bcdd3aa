#pragma once

// The few socket calls the web server makes, over POSIX sockets or Winsock, so that the one
// server above them speaks the same protocol on both systems.

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/web/socket_handle.h"
#include "util/error.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace tomeliq {

#ifdef _WIN32
using PollEntry = WSAPOLLFD;
#else
using PollEntry = pollfd;
#endif

// Readiness asked of and told by pollSockets(); the error and hang-up flags are only told.
inline constexpr short kPollIn = POLLIN;
inline constexpr short kPollOut = POLLOUT;
inline constexpr short kPollEnded = POLLHUP | POLLERR;

// Makes the socket library usable; once per process, any number of calls.
[[nodiscard]] Status startSockets();

// A non-blocking socket listening on 127.0.0.1:`port` (a free port when 0) that no other
// socket may share, and no child process inherits. The error is the system's reason alone.
[[nodiscard]] Result<SocketHandle> listenOnLoopback(int port, int backlog);
[[nodiscard]] Result<int> localPort(SocketHandle socket);

enum class AcceptOutcome { accepted, none, outOfResources };
struct Accepted {
  AcceptOutcome outcome = AcceptOutcome::none;
  SocketHandle socket = kNoSocket;  // non-blocking, with TCP_NODELAY, not inherited
};
[[nodiscard]] Accepted acceptConnection(SocketHandle listening);

// A blocking client connection to 127.0.0.1:`port`.
[[nodiscard]] Result<SocketHandle> connectToLoopback(int port);

// Bytes moved (> 0), 0 when the peer has ended its side, kWouldBlock, or kSocketFailed.
inline constexpr std::ptrdiff_t kWouldBlock = -2;
inline constexpr std::ptrdiff_t kSocketFailed = -1;
[[nodiscard]] std::ptrdiff_t receiveSome(SocketHandle socket, char* into, size_t size);
[[nodiscard]] std::ptrdiff_t sendSome(SocketHandle socket, const char* from, size_t size);

// Waits up to `timeoutMs` for the entries' events; answers how many are ready, 0 on timeout,
// or -1 when the wait itself failed. An interrupted wait answers 0.
[[nodiscard]] int pollSockets(PollEntry* entries, size_t count, int timeoutMs);
[[nodiscard]] inline PollEntry pollEntry(SocketHandle socket, short events) {
  PollEntry entry{};
  entry.fd = socket;
  entry.events = events;
  return entry;
}

void shutdownWriting(SocketHandle socket);
void closeSocket(SocketHandle socket);
// Closes with a reset, so the client learns at once that it was refused.
void resetSocket(SocketHandle socket);

// The system's text for the last failed socket call.
[[nodiscard]] std::string lastSocketError();

// The connections the process can hold open at most, from its open-file limit; SIZE_MAX
// where sockets are not counted against one.
[[nodiscard]] size_t openFileLimit();

// Wakes a poll from another thread: one end is polled for reading, any thread may signal.
class WakeSignal {
 public:
  WakeSignal() = default;
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  [[nodiscard]] Status open();
  [[nodiscard]] bool isOpen() const { return readEnd_ != kNoSocket; }
  void signal();
  // Takes every signal sent so far.
  void drain();
  [[nodiscard]] SocketHandle pollable() const { return readEnd_; }

 private:
  SocketHandle readEnd_ = kNoSocket;
  SocketHandle writeEnd_ = kNoSocket;
};

}  // namespace tomeliq
