/*
 * Runs TCP on the loopback address over POSIX sockets and sorts errno into the few outcomes a
 * caller must tell apart: try later, out of resources, or failed. Listening and accepted sockets
 * are non-blocking, so their user waits in pollSockets() and then accepts, receives or sends;
 * client connections block. Each descriptor is made close-on-exec by the very call that creates
 * it, which leaves no gap in which another thread's fork and exec could pass it on.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/web/socket_seam.h"

namespace tomeliq {

Status startSockets() { return {}; }

std::string lastSocketError() { return std::strerror(errno); }

Result<SocketHandle> listenOnLoopback(int port, int backlog) {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) return fail(lastSocketError());
  // Only SO_REUSEADDR: SO_REUSEPORT would let a second server share our port (and its
  // connections) instead of failing to start.
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, backlog) != 0) {
    // Kept before the close, which may overwrite errno.
    int error = errno;
    ::close(socket);
    return fail(std::strerror(error));
  }
  return socket;
}

// After a bind to port 0 this tells which port the system picked.
Result<int> localPort(SocketHandle socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return fail(lastSocketError());
  return ntohs(address.sin_port);
}

Accepted acceptConnection(SocketHandle listening) {
  for (;;) {
    int socket = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket >= 0) {
      // Small answers on a kept-alive connection would otherwise wait on delayed ACKs.
      int yes = 1;
      setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      return {AcceptOutcome::accepted, socket};
    }
    // ECONNABORTED concerns one client that left while queued; the next in the queue may still be
    // there.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    // Told apart from `none` because the connection stays queued: the listening socket keeps
    // polling readable, and a caller that simply polled again would spin.
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      return {AcceptOutcome::outOfResources, kNoSocket};
    }
    return {};
  }
}

Result<SocketHandle> connectToLoopback(int port) {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return fail(lastSocketError());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    ::close(socket);
    return fail(std::strerror(error));
  }
  return socket;
}

std::ptrdiff_t receiveSome(SocketHandle socket, char* into, size_t size) {
  ssize_t n;
  do {
    n = ::recv(socket, into, size, 0);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kSocketFailed;
}

std::ptrdiff_t sendSome(SocketHandle socket, const char* from, size_t size) {
  ssize_t n;
  do {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
    // default ends the process; this way it is an EPIPE, answered as kSocketFailed.
    n = ::send(socket, from, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kSocketFailed;
}

int pollSockets(PollEntry* entries, size_t count, int timeoutMs) {
  int ready = ::poll(entries, count, timeoutMs);
  if (ready < 0 && errno == EINTR) return 0;
  return ready;
}

void shutdownWriting(SocketHandle socket) { ::shutdown(socket, SHUT_WR); }

void closeSocket(SocketHandle socket) {
  if (socket < 0) return;
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

void resetSocket(SocketHandle socket) {
  // Lingering for zero seconds makes close drop unsent data and send a reset instead of the usual
  // orderly end.
  linger reset{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(socket);
}

size_t openFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<size_t>(files.rlim_cur);
}

// A pipe: the cheapest pollable wake-up here.
WakeSignal::~WakeSignal() {
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd_ >= 0) ::close(writeEnd_);
}

Status WakeSignal::open() {
  if (isOpen()) return {};
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return fail(lastSocketError());
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  return {};
}

// A full pipe refuses the byte without blocking, and nothing is lost: the bytes already in it keep
// the read end readable.
void WakeSignal::signal() {
  char byte = 1;
  (void)!::write(writeEnd_, &byte, 1);
}

void WakeSignal::drain() {
  char drained[256];
  // Ends when the empty non-blocking pipe answers -1, so several signals merge into one wake-up.
  while (::read(readEnd_, drained, sizeof drained) > 0) {
  }
}

}  // namespace tomeliq
