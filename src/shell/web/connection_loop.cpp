#include "shell/web/connection_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/web/head_scan.h"

namespace tomeliq {
namespace {

using Clock = std::chrono::steady_clock;

// After running out of descriptors, accepting is paused this long instead of spinning.
constexpr std::chrono::milliseconds kAcceptPause{100};

std::string systemReason(int error) { return std::strerror(error); }

void closeConnection(Connection& c) {
  if (c.socket < 0) return;
  ::shutdown(c.socket, SHUT_RDWR);
  ::close(c.socket);
  c.socket = -1;
}

// A connection over the cap is reset at once, so its client learns at once.
void refuse(int socket) {
  linger reset{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(socket);
}

int millisecondsUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, 1000));
}

enum class Gathered { waiting, headReady, closed };

}  // namespace

size_t connectionCap(size_t wanted, size_t fileLimit) {
  constexpr size_t kFewest = 16;
  size_t room = fileLimit > kFilesKept + kFewest ? fileLimit - kFilesKept : kFewest;
  return std::min(wanted, room);
}

Clock::time_point ConnectionPolicy::waitEnd(Clock::time_point start, Clock::time_point normal) const {
  if (!stopping.load()) return normal;
  return std::min(normal, std::max(start, Clock::time_point(Clock::duration(stopAt.load()))) + kStopGrace);
}

struct ConnectionLoop::State {
  ServeRequest serve;
  ConnectionPolicy policy;
  size_t cap = 0;
  int listenSocket = -1;
  int wake[2] = {-1, -1};
  std::atomic<size_t> open{0};

  // Kept-alive connections handed back by the workers.
  std::mutex returnedMutex;
  std::vector<std::unique_ptr<Connection>> returned;

  // Connections whose head is whole, waiting for a worker.
  std::mutex jobsMutex;
  std::condition_variable jobsReady;
  std::deque<std::unique_ptr<Connection>> jobs;
  bool workersEnd = false;

  void signalLoop() {
    char byte = 1;
    (void)!::write(wake[1], &byte, 1);
  }

  void release(std::unique_ptr<Connection> c) {
    closeConnection(*c);
    open.fetch_sub(1);
  }

  void work() {
    for (;;) {
      std::unique_ptr<Connection> c;
      {
        std::unique_lock lock(jobsMutex);
        jobsReady.wait(lock, [&] { return !jobs.empty() || workersEnd; });
        if (jobs.empty()) return;
        c = std::move(jobs.front());
        jobs.pop_front();
      }
      const AfterRequest after = serve(*c, policy);
      if (after == AfterRequest::close || policy.stopping.load()) {
        release(std::move(c));
        continue;
      }
      if (after == AfterRequest::drainThenClose) {
        ::shutdown(c->socket, SHUT_WR);
        c->draining = true;
      }
      {
        std::lock_guard lock(returnedMutex);
        returned.push_back(std::move(c));
      }
      signalLoop();
    }
  }

  void dispatch(std::unique_ptr<Connection> c) {
    {
      std::lock_guard lock(jobsMutex);
      jobs.push_back(std::move(c));
    }
    jobsReady.notify_one();
  }

  // Takes what the unread bytes hold: a whole head, the start of one, or nothing yet.
  Gathered judge(Connection& c, Clock::time_point now) {
    HeadScan scan = scanHead(c.unread(), c.scanned);
    c.begin += scan.skip;  // empty lines between requests are no part of the next one
    c.scanned = scan.scanned - scan.skip;
    if (scan.length > 0) return Gathered::headReady;
    if (c.begin == c.end) {
      c.begin = c.end = c.scanned = 0;
      return Gathered::waiting;
    }
    if (!c.headBegun) {
      c.headBegun = true;
      c.deadline = now + policy.limits.headDeadline;
    }
    return Gathered::waiting;
  }

  Gathered readMore(Connection& c, Clock::time_point now) {
    if (!c.buffer) c.buffer = std::make_unique<char[]>(kConnectionBufferBytes);
    if (c.draining) c.begin = c.end = 0;
    if (c.end == kConnectionBufferBytes) {
      if (c.begin == 0) return Gathered::closed;  // a head longer than we take
      std::memmove(c.buffer.get(), c.buffer.get() + c.begin, c.end - c.begin);
      c.end -= c.begin;
      c.begin = 0;
    }
    ssize_t n = ::recv(c.socket, c.buffer.get() + c.end, kConnectionBufferBytes - c.end, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Gathered::waiting;
    if (n <= 0) return Gathered::closed;
    c.end += static_cast<size_t>(n);
    if (c.draining) return Gathered::waiting;
    return judge(c, now);
  }

  // A connection back from a worker: its next request may already be buffered.
  Gathered resume(Connection& c, Clock::time_point now) {
    if (c.draining) {
      c.deadline = now + kDrainTime;
      return Gathered::waiting;
    }
    c.headBegun = false;
    c.scanned = 0;
    c.deadline = now + policy.limits.idleTimeout;
    Gathered state = c.begin < c.end ? judge(c, now) : Gathered::waiting;
    if (state == Gathered::waiting && c.begin == c.end) c.buffer.reset();  // idle ones hold no buffer
    return state;
  }

  void acceptAll(std::vector<std::unique_ptr<Connection>>& waiting, Clock::time_point now,
                 Clock::time_point& acceptPausedUntil) {
    for (;;) {
      int socket = ::accept4(listenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (socket < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          acceptPausedUntil = now + kAcceptPause;
        }
        return;
      }
      if (open.load() >= cap) {
        refuse(socket);
        continue;
      }
      // Small answers on a kept-alive connection would otherwise wait on delayed ACKs.
      int yes = 1;
      setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      auto c = std::make_unique<Connection>();
      c->socket = socket;
      c->deadline = now + policy.limits.idleTimeout;
      open.fetch_add(1);
      waiting.push_back(std::move(c));
    }
  }

  void loop() {
    std::vector<std::unique_ptr<Connection>> waiting;
    std::vector<pollfd> polled;
    Clock::time_point acceptPausedUntil{};

    while (!policy.stopping.load()) {
      Clock::time_point now = Clock::now();
      const bool accepting = now >= acceptPausedUntil;
      polled.clear();
      polled.push_back({wake[0], POLLIN, 0});
      polled.push_back({accepting ? listenSocket : -1, POLLIN, 0});
      Clock::time_point nextDeadline = now + std::chrono::seconds(1);
      if (!accepting) nextDeadline = std::min(nextDeadline, acceptPausedUntil);
      for (const auto& c : waiting) {
        polled.push_back({c->socket, POLLIN, 0});
        nextDeadline = std::min(nextDeadline, c->deadline);
      }
      int ready = ::poll(polled.data(), polled.size(), millisecondsUntil(nextDeadline, now));
      if (ready < 0 && errno != EINTR) return;
      now = Clock::now();

      // Reads first, then deadlines, then new arrivals: a client whose bytes came in time is
      // never closed for the time the loop took to look.
      for (size_t i = 0; i < waiting.size(); ++i) {
        Connection& c = *waiting[i];
        short events = polled[i + 2].revents;
        Gathered state = Gathered::waiting;
        if (events & (POLLIN | POLLHUP | POLLERR)) state = readMore(c, now);
        if (state == Gathered::waiting && c.deadline <= now) state = Gathered::closed;
        if (state == Gathered::closed) release(std::move(waiting[i]));
        if (state == Gathered::headReady) dispatch(std::move(waiting[i]));
      }
      std::erase_if(waiting, [](const auto& c) { return c == nullptr; });

      if (polled[0].revents & POLLIN) {
        char drained[256];
        while (::read(wake[0], drained, sizeof drained) > 0) {
        }
        std::vector<std::unique_ptr<Connection>> back;
        {
          std::lock_guard lock(returnedMutex);
          back.swap(returned);
        }
        for (auto& c : back) {
          if (resume(*c, now) == Gathered::headReady) {
            dispatch(std::move(c));
          } else {
            waiting.push_back(std::move(c));
          }
        }
      }
      if (polled[1].revents & POLLIN) acceptAll(waiting, now, acceptPausedUntil);
    }
    for (auto& c : waiting) release(std::move(c));
  }
};

ConnectionLoop::ConnectionLoop(ConnectionLimits limits, ServeRequest serve) : state_(std::make_unique<State>()) {
  state_->serve = std::move(serve);
  state_->policy.limits = limits;
}

ConnectionLoop::~ConnectionLoop() {
  State& s = *state_;
  if (s.listenSocket >= 0) ::close(s.listenSocket);
  for (int fd : s.wake) {
    if (fd >= 0) ::close(fd);
  }
}

Result<int> ConnectionLoop::bind(int port) {
  State& s = *state_;
  const std::string where = port == 0 ? "listen 127.0.0.1" : "listen 127.0.0.1:" + std::to_string(port);
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) return fail(where + ": " + systemReason(errno));
  // Only SO_REUSEADDR: SO_REUSEPORT would let a second server share our port (and its
  // connections) instead of failing to start.
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A long backlog: connections that arrive together are accepted (or refused) by the loop,
  // not dropped by the kernel to be retried a second later.
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 1024) != 0) {
    int error = errno;
    ::close(socket);
    return fail(where + ": " + systemReason(error));
  }
  socklen_t length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    int error = errno;
    ::close(socket);
    return fail(where + ": " + systemReason(error));
  }
  if (s.wake[0] < 0 && ::pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    int error = errno;
    ::close(socket);
    return fail(where + ": " + systemReason(error));
  }
  s.listenSocket = socket;
  return ntohs(address.sin_port);
}

int ConnectionLoop::listeningSocket() const { return state_->listenSocket; }

Status ConnectionLoop::run() {
  State& s = *state_;
  if (s.listenSocket < 0) return fail("the web server was not bound to a port");
  rlimit files{};
  size_t fileLimit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                         ? static_cast<size_t>(files.rlim_cur)
                         : s.policy.limits.maxConnections + kFilesKept;
  s.cap = connectionCap(s.policy.limits.maxConnections, fileLimit);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < s.policy.limits.workers; ++i) workers.emplace_back([&s] { s.work(); });
  s.loop();
  ::close(s.listenSocket);
  s.listenSocket = -1;
  {
    std::lock_guard lock(s.jobsMutex);
    s.workersEnd = true;
  }
  s.jobsReady.notify_all();
  for (auto& worker : workers) worker.join();
  std::lock_guard lock(s.returnedMutex);
  for (auto& c : s.returned) s.release(std::move(c));
  s.returned.clear();
  return {};
}

void ConnectionLoop::stop() {
  State& s = *state_;
  Clock::rep none = 0;
  s.policy.stopAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
  s.policy.stopping.store(true);
  if (s.wake[1] >= 0) s.signalLoop();
}

const ConnectionPolicy& ConnectionLoop::policy() const { return state_->policy; }

}  // namespace tomeliq
