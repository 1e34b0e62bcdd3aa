#include "shell/web/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tomeliq {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks whether the server has begun to stop.
constexpr std::chrono::milliseconds kStopCheck{100};

void addressOf(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  int got = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                 : getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0 || address.sin_family != AF_INET) return;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(address.sin_port);
}

}  // namespace

ConnectionStream::ConnectionStream(Connection& connection, const ConnectionPolicy& policy)
    : c_(connection), policy_(policy) {}

bool ConnectionStream::waitFor(short events, std::chrono::milliseconds timeout) const {
  const Clock::time_point start = Clock::now();
  const Clock::time_point normalEnd = start + timeout;
  for (;;) {
    Clock::time_point now = Clock::now();
    Clock::time_point end = policy_.waitEnd(start, normalEnd);
    if (now >= end) return false;
    auto slice = std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now), kStopCheck);
    pollfd one{c_.socket, events, 0};
    int ready = ::poll(&one, 1, static_cast<int>(slice.count()));
    if (ready > 0) return true;  // an error or a hang-up is for the next read or write to tell
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool ConnectionStream::is_readable() const {
  return c_.begin < c_.end || waitFor(POLLIN, policy_.limits.readTimeout);
}

bool ConnectionStream::is_writable() const { return waitFor(POLLOUT, policy_.limits.writeTimeout); }

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (c_.begin == c_.end) {
    if (!waitFor(POLLIN, policy_.limits.readTimeout)) return -1;
    if (!c_.buffer) c_.buffer = std::make_unique<char[]>(kConnectionBufferBytes);
    ssize_t n;
    do {
      n = ::recv(c_.socket, c_.buffer.get(), kConnectionBufferBytes, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return read(ptr, size);
    if (n <= 0) return n;
    c_.begin = 0;
    c_.end = static_cast<size_t>(n);
  }
  size_t taken = std::min(size, c_.end - c_.begin);
  std::memcpy(ptr, c_.buffer.get() + c_.begin, taken);
  c_.begin += taken;
  if (c_.begin == c_.end) c_.begin = c_.end = 0;
  return static_cast<ssize_t>(taken);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    ssize_t n = ::send(c_.socket, ptr + sent, size - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT, policy_.limits.writeTimeout)) continue;
    return -1;
  }
  return static_cast<ssize_t>(sent);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const { addressOf(c_.socket, true, ip, port); }

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const { addressOf(c_.socket, false, ip, port); }

socket_t ConnectionStream::socket() const { return c_.socket; }

}  // namespace tomeliq
