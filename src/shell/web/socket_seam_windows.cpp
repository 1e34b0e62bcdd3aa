/*
 * Does the loopback TCP work over Winsock, which must be started before any other call; the
 * functions that create sockets see to that themselves. Error codes come from WSAGetLastError()
 * and are sorted into the same outcomes as on POSIX: try later, out of resources, or failed.
 * Sockets begin as blocking and are switched afterwards, so connecting can finish first. The
 * wake-up is built from these same functions: it listens on a free port, connects to it, accepts
 * that connection and then drops the listener.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <mutex>

#include "shell/web/socket_seam.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

// Written once, inside call_once, and only read afterwards: a failed start is remembered and
// answered to every later caller, not tried again.
Status started;
std::once_flag startOnce;

std::string errorText(int code) { return windowsErrorText(static_cast<unsigned long>(code)); }

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Sockets are inheritable by default: a browser the program starts would otherwise hold the
// port open after we have closed it.
SOCKET newSocket() { return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT); }

void setNonBlocking(SOCKET socket) {
  u_long yes = 1;
  ioctlsocket(socket, FIONBIO, &yes);
}

Status failWith(int code) { return fail(errorText(code)); }

}  // namespace

Status startSockets() {
  std::call_once(startOnce, [] {
    WSADATA data{};
    if (int code = WSAStartup(MAKEWORD(2, 2), &data); code != 0) started = failWith(code);
  });
  return started;
}

std::string lastSocketError() { return errorText(WSAGetLastError()); }

Result<SocketHandle> listenOnLoopback(int port, int backlog) {
  // Creating a socket fails until WSAStartup has run, so this does not count on the caller having
  // done it.
  if (Status ready = startSockets(); !ready) return fail(ready.error().message);
  SOCKET socket = newSocket();
  if (socket == INVALID_SOCKET) return fail(lastSocketError());
  // Windows lets SO_REUSEADDR take over a port another program listens on; exclusive use
  // makes a second server fail to start instead, as it does elsewhere.
  BOOL yes = TRUE;
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in address = loopback(port);
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, backlog) != 0) {
    // Read before closesocket, which may replace the last error.
    int code = WSAGetLastError();
    ::closesocket(socket);
    return fail(errorText(code));
  }
  setNonBlocking(socket);
  return static_cast<SocketHandle>(socket);
}

Result<int> localPort(SocketHandle socket) {
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail(lastSocketError());
  }
  return ntohs(address.sin_port);
}

Accepted acceptConnection(SocketHandle listening) {
  for (;;) {
    SOCKET socket = ::accept(static_cast<SOCKET>(listening), nullptr, nullptr);
    if (socket != INVALID_SOCKET) {
      // The accepted socket takes the listening one's non-blocking mode, not its handle flags.
      SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
      setNonBlocking(socket);
      BOOL yes = TRUE;
      setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
      return {AcceptOutcome::accepted, static_cast<SocketHandle>(socket)};
    }
    int code = WSAGetLastError();
    // WSAECONNRESET means a queued client gave up before it was taken; the loop goes on to the
    // next one.
    if (code == WSAEINTR || code == WSAECONNRESET) continue;
    if (code == WSAEMFILE || code == WSAENOBUFS) return {AcceptOutcome::outOfResources, kNoSocket};
    return {};
  }
}

Result<SocketHandle> connectToLoopback(int port) {
  if (Status ready = startSockets(); !ready) return fail(ready.error().message);
  SOCKET socket = newSocket();
  if (socket == INVALID_SOCKET) return fail(lastSocketError());
  sockaddr_in address = loopback(port);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int code = WSAGetLastError();
    ::closesocket(socket);
    return fail(errorText(code));
  }
  return static_cast<SocketHandle>(socket);
}

std::ptrdiff_t receiveSome(SocketHandle socket, char* into, size_t size) {
  // Winsock takes the length as an int, so one call is capped at 1 GiB. A `size` of 3 GiB would
  // turn negative in the cast; capped, it moves at most 1073741824 bytes and the returned count
  // tells the caller how far it got.
  int n = ::recv(static_cast<SOCKET>(socket), into, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
  if (n >= 0) return n;
  int code = WSAGetLastError();
  // An interrupted call is not repeated here but answered as kWouldBlock, which sends the caller
  // back to its poll.
  return code == WSAEWOULDBLOCK || code == WSAEINTR ? kWouldBlock : kSocketFailed;
}

std::ptrdiff_t sendSome(SocketHandle socket, const char* from, size_t size) {
  int n = ::send(static_cast<SOCKET>(socket), from, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
  if (n >= 0) return n;
  int code = WSAGetLastError();
  return code == WSAEWOULDBLOCK || code == WSAEINTR ? kWouldBlock : kSocketFailed;
}

int pollSockets(PollEntry* entries, size_t count, int timeoutMs) {
  int ready = WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
  if (ready == SOCKET_ERROR) return WSAGetLastError() == WSAEINTR ? 0 : -1;
  return ready;
}

void shutdownWriting(SocketHandle socket) { ::shutdown(static_cast<SOCKET>(socket), SD_SEND); }

void closeSocket(SocketHandle socket) {
  // The handle is unsigned here, so "no socket" is the all-ones value and a test for `< 0` would
  // never hold.
  if (socket == kNoSocket) return;
  ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
  ::closesocket(static_cast<SOCKET>(socket));
}

void resetSocket(SocketHandle socket) {
  linger reset{1, 0};
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
  ::closesocket(static_cast<SOCKET>(socket));
}

// Winsock sockets are not counted against a per-process file limit.
size_t openFileLimit() { return SIZE_MAX; }

// Windows cannot poll a pipe together with sockets: the wake-up is a connected pair of
// loopback sockets, made through a listener that only lives for the one connection.
WakeSignal::~WakeSignal() {
  if (readEnd_ != kNoSocket) ::closesocket(static_cast<SOCKET>(readEnd_));
  if (writeEnd_ != kNoSocket) ::closesocket(static_cast<SOCKET>(writeEnd_));
}

Status WakeSignal::open() {
  if (isOpen()) return {};
  // Port 0 lets the system choose, so the wake-up cannot clash with the server's own port.
  Result<SocketHandle> listening = listenOnLoopback(0, 1);
  if (!listening) return fail(listening.error().message);
  Result<int> port = localPort(*listening);
  // A failed localPort() is passed on as the writer's error, so the one check below closes the
  // listener in both cases.
  Result<SocketHandle> writer = port ? connectToLoopback(*port) : Result<SocketHandle>(std::unexpected(port.error()));
  if (!writer) {
    ::closesocket(static_cast<SOCKET>(*listening));
    return fail(writer.error().message);
  }
  // The listener is non-blocking and the connection has completed: it is there to take.
  // Another program could have connected first; only our own writer's address is taken.
  sockaddr_in writerAddress{};
  int length = sizeof writerAddress;
  // The writer's local address is what accept() reports as the peer for that same connection,
  // which makes it the key for the comparison below.
  getsockname(static_cast<SOCKET>(*writer), reinterpret_cast<sockaddr*>(&writerAddress), &length);
  SocketHandle reader = kNoSocket;
  // Each of the 16 tries either takes one connection or sleeps 10 ms, so the wait is bounded at
  // about 160 ms of sleep. A stranger's connection is closed and uses up a try as well.
  for (int attempt = 0; attempt < 16 && reader == kNoSocket; ++attempt) {
    sockaddr_in peer{};
    int peerLength = sizeof peer;
    SOCKET taken = ::accept(static_cast<SOCKET>(*listening), reinterpret_cast<sockaddr*>(&peer), &peerLength);
    if (taken == INVALID_SOCKET) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) break;
      Sleep(10);
      continue;
    }
    if (peer.sin_port == writerAddress.sin_port && peer.sin_addr.s_addr == writerAddress.sin_addr.s_addr) {
      reader = static_cast<SocketHandle>(taken);
    } else {
      ::closesocket(taken);
    }
  }
  ::closesocket(static_cast<SOCKET>(*listening));
  if (reader == kNoSocket) {
    ::closesocket(static_cast<SOCKET>(*writer));
    return fail("the server's wake-up connection could not be made");
  }
  // Only the reader needs this: it came from accept(), while the writer was created by newSocket()
  // with inheritance already off.
  SetHandleInformation(reinterpret_cast<HANDLE>(reader), HANDLE_FLAG_INHERIT, 0);
  setNonBlocking(static_cast<SOCKET>(reader));
  // Left blocking until now so that connect() could finish; from here on signal() must not stall
  // when the buffers are full.
  setNonBlocking(static_cast<SOCKET>(*writer));
  BOOL yes = TRUE;
  // Otherwise a one-byte signal could be held back while an earlier one is still unacknowledged.
  setsockopt(static_cast<SOCKET>(*writer), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  // Set only once everything has worked, so a failed open() leaves isOpen() false and may be
  // called again.
  readEnd_ = reader;
  writeEnd_ = *writer;
  return {};
}

// A send refused because the buffers are full can be ignored, since unread bytes already keep the
// other end readable.
void WakeSignal::signal() {
  if (writeEnd_ == kNoSocket) return;
  char byte = 1;
  (void)::send(static_cast<SOCKET>(writeEnd_), &byte, 1, 0);
}

void WakeSignal::drain() {
  char drained[256];
  // Relies on the reader being non-blocking: recv then fails once nothing is left, where a
  // blocking socket would hang the polling thread.
  while (::recv(static_cast<SOCKET>(readEnd_), drained, sizeof drained, 0) > 0) {
  }
}

}  // namespace tomeliq
