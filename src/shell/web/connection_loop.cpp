#include "shell/web/connection_loop.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "shell/bridge/call_runner.h"
#include "shell/web/socket_seam.h"

namespace tomeliq {
namespace {

using Clock = std::chrono::steady_clock;

// After running out of descriptors, accepting is paused this long instead of spinning.
constexpr std::chrono::milliseconds kAcceptPause{100};

void closeConnection(Connection& c) {
  if (c.socket == kNoSocket) return;
  closeSocket(c.socket);
  c.socket = kNoSocket;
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
  SocketHandle listenSocket = kNoSocket;
  WakeSignal wake;
  std::atomic<size_t> open{0};

  // Kept-alive connections handed back by the workers.
  std::mutex returnedMutex;
  std::vector<std::unique_ptr<Connection>> returned;

  // Serves the connections whose head is whole.
  std::unique_ptr<CallRunner> workers;

  void signalLoop() { wake.signal(); }

  void release(std::unique_ptr<Connection> c) {
    closeConnection(*c);
    open.fetch_sub(1);
  }

  void work(std::unique_ptr<Connection> c) {
    c->afterAnswer = serve(*c, policy);
    // An answer still goes out while the server stops, within the grace it gives.
    if (!c->sending() && (c->afterAnswer == AfterRequest::close || policy.stopping.load())) {
      release(std::move(c));
      return;
    }
    {
      std::lock_guard lock(returnedMutex);
      returned.push_back(std::move(c));
    }
    signalLoop();
  }

  void dispatch(std::unique_ptr<Connection> c) {
    // Held by pointer, so that a call that cannot be queued leaves the connection to close here.
    Connection* held = c.release();
    if (!workers->submit([this, held] { work(std::unique_ptr<Connection>(held)); })) {
      release(std::unique_ptr<Connection>(held));
    }
  }

  // Reads what the unread bytes hold of a head: all of it (or enough to refuse it), the start
  // of one, or nothing yet.
  Gathered judge(Connection& c, Clock::time_point now) {
    RequestReader::Step step = c.reader->readHead(c.unread());
    c.begin += step.consumed;
    if (c.begin == c.end) c.begin = c.end = 0;
    if (step.state != RequestReader::State::more) {
      c.headRefusal = step.status;
      return Gathered::headReady;
    }
    if (!c.headBegun && c.reader->headBegun()) {
      c.headBegun = true;
      c.deadline = now + policy.limits.headDeadline;
    }
    return Gathered::waiting;
  }

  Gathered readMore(Connection& c, Clock::time_point now) {
    if (!c.buffer) c.buffer = std::make_unique<char[]>(kConnectionBufferBytes);
    if (!c.reader) c.reader = std::make_unique<RequestReader>(policy.limits.maxBody);
    if (c.draining) c.begin = c.end = 0;
    std::ptrdiff_t n = receiveSome(c.socket, c.buffer.get() + c.end, kConnectionBufferBytes - c.end);
    if (n == kWouldBlock) return Gathered::waiting;
    if (n <= 0) return Gathered::closed;
    c.end += static_cast<size_t>(n);
    if (c.draining) return Gathered::waiting;
    return judge(c, now);
  }

  // Sends what the client takes now of the connection's answer; once all has gone, the
  // connection goes on as its request asked.
  Gathered sendMore(Connection& c, Clock::time_point now) {
    while (c.sending()) {
      AnswerPiece& piece = c.answer[c.answerPiece];
      std::string_view left = piece.bytes().substr(c.answerSent);
      std::ptrdiff_t n = left.empty() ? 0 : sendSome(c.socket, left.data(), left.size());
      if (n == kWouldBlock) return Gathered::waiting;
      if (n < 0 || (n == 0 && !left.empty())) return Gathered::closed;
      c.deadline = now + policy.limits.writeTimeout;  // each stall gets the whole timeout
      c.answerSent += static_cast<size_t>(n);
      if (c.answerSent == piece.bytes().size()) {
        c.answerSent = 0;
        if (!piece.advance()) ++c.answerPiece;
      }
    }
    c.answer.clear();
    c.answerPiece = 0;
    return answered(c, now);
  }

  Gathered answered(Connection& c, Clock::time_point now) {
    switch (c.afterAnswer) {
      case AfterRequest::close: return Gathered::closed;
      case AfterRequest::drainThenClose:
        shutdownWriting(c.socket);
        c.draining = true;
        c.deadline = now + kDrainTime;
        return Gathered::waiting;
      case AfterRequest::keepAlive: break;
    }
    // The next request may already be buffered.
    c.headBegun = false;
    c.deadline = now + policy.limits.idleTimeout;
    Gathered state = c.begin < c.end ? judge(c, now) : Gathered::waiting;
    if (state == Gathered::waiting && c.begin == c.end) c.buffer.reset();  // idle ones hold no buffer
    return state;
  }

  // A connection back from a worker, with its answer to send.
  Gathered resume(Connection& c, Clock::time_point now) {
    c.deadline = now + policy.limits.writeTimeout;
    return sendMore(c, now);
  }

  // Once the loop has ended: the answers of calls that were running go out, each client
  // given until the stop's grace has passed.
  void flushAtStop(std::vector<std::unique_ptr<Connection>> connections) {
    // The grace counts from each answer's last progress: an answer that flows goes on, one whose
    // client takes nothing for the grace is left, and a connection with nothing to send goes at once.
    const Clock::time_point start = Clock::now();
    for (auto& c : connections) c->deadline = policy.waitEnd(start, start + policy.limits.writeTimeout);
    std::vector<PollEntry> polled;
    while (!connections.empty()) {
      Clock::time_point now = Clock::now();
      std::erase_if(connections, [this, now](auto& c) {
        if (c->sending() && now < c->deadline) return false;
        release(std::move(c));
        return true;
      });
      if (connections.empty()) break;
      Clock::time_point end = connections.front()->deadline;
      polled.clear();
      for (const auto& c : connections) {
        polled.push_back(pollEntry(c->socket, kPollOut));
        end = std::min(end, c->deadline);
      }
      if (pollSockets(polled.data(), polled.size(), millisecondsUntil(end, now)) < 0) break;
      now = Clock::now();
      for (size_t i = 0; i < connections.size(); ++i) {
        if (polled[i].revents == 0) continue;
        Connection& c = *connections[i];
        c.afterAnswer = AfterRequest::close;  // nothing more is read while stopping
        if (sendMore(c, now) != Gathered::waiting || !c.sending()) {
          release(std::move(connections[i]));
          continue;
        }
        c.deadline = policy.waitEnd(now, c.deadline);  // what went out just now moved it on
      }
      std::erase_if(connections, [](const auto& c) { return c == nullptr; });
    }
    for (auto& c : connections) release(std::move(c));
  }

  void acceptAll(std::vector<std::unique_ptr<Connection>>& waiting, Clock::time_point now,
                 Clock::time_point& acceptPausedUntil) {
    for (;;) {
      Accepted accepted = acceptConnection(listenSocket);
      if (accepted.outcome == AcceptOutcome::outOfResources) acceptPausedUntil = now + kAcceptPause;
      if (accepted.outcome != AcceptOutcome::accepted) return;
      const SocketHandle socket = accepted.socket;
      if (open.load() >= cap) {
        resetSocket(socket);  // over the cap: the client learns at once
        continue;
      }
      auto c = std::make_unique<Connection>();
      c->socket = socket;
      c->deadline = now + policy.limits.idleTimeout;
      open.fetch_add(1);
      waiting.push_back(std::move(c));
    }
  }

  void loop() {
    std::vector<std::unique_ptr<Connection>> waiting;
    std::vector<PollEntry> polled;
    Clock::time_point acceptPausedUntil{};

    while (!policy.stopping.load()) {
      Clock::time_point now = Clock::now();
      const bool accepting = now >= acceptPausedUntil;
      polled.clear();
      polled.push_back(pollEntry(wake.pollable(), kPollIn));
      // Without accepting, the listening socket is left out; the connections follow it.
      if (accepting) polled.push_back(pollEntry(listenSocket, kPollIn));
      const size_t first = polled.size();
      Clock::time_point nextDeadline = now + std::chrono::seconds(1);
      if (!accepting) nextDeadline = std::min(nextDeadline, acceptPausedUntil);
      for (const auto& c : waiting) {
        polled.push_back(pollEntry(c->socket, c->sending() ? kPollOut : kPollIn));
        nextDeadline = std::min(nextDeadline, c->deadline);
      }
      int ready = pollSockets(polled.data(), polled.size(), millisecondsUntil(nextDeadline, now));
      if (ready < 0) break;
      now = Clock::now();

      // Reads first, then deadlines, then new arrivals: a client whose bytes came in time is
      // never closed for the time the loop took to look.
      for (size_t i = 0; i < waiting.size(); ++i) {
        Connection& c = *waiting[i];
        short events = polled[first + i].revents;
        Gathered state = Gathered::waiting;
        if (c.sending()) {
          if (events & (kPollOut | kPollEnded)) state = sendMore(c, now);
        } else if (events & (kPollIn | kPollEnded)) {
          state = readMore(c, now);
        }
        if (state == Gathered::waiting && c.deadline <= now) state = Gathered::closed;
        if (state == Gathered::closed) release(std::move(waiting[i]));
        if (state == Gathered::headReady) dispatch(std::move(waiting[i]));
      }
      std::erase_if(waiting, [](const auto& c) { return c == nullptr; });

      if (polled[0].revents & kPollIn) {
        wake.drain();
        std::vector<std::unique_ptr<Connection>> back;
        {
          std::lock_guard lock(returnedMutex);
          back.swap(returned);
        }
        for (auto& c : back) {
          switch (resume(*c, now)) {
            case Gathered::headReady: dispatch(std::move(c)); break;
            case Gathered::closed: release(std::move(c)); break;
            case Gathered::waiting: waiting.push_back(std::move(c)); break;
          }
        }
      }
      if (accepting && (polled[1].revents & kPollIn)) acceptAll(waiting, now, acceptPausedUntil);
    }
    std::lock_guard lock(returnedMutex);
    for (auto& c : waiting) returned.push_back(std::move(c));
  }
};

ConnectionLoop::ConnectionLoop(ConnectionLimits limits, ServeRequest serve) : state_(std::make_unique<State>()) {
  state_->serve = std::move(serve);
  state_->policy.limits = limits;
}

ConnectionLoop::~ConnectionLoop() {
  if (state_->listenSocket != kNoSocket) closeSocket(state_->listenSocket);
}

Result<int> ConnectionLoop::bind(int port) {
  State& s = *state_;
  const std::string where = port == 0 ? "listen 127.0.0.1" : "listen 127.0.0.1:" + std::to_string(port);
  // A long backlog: connections that arrive together are accepted (or refused) by the loop,
  // not dropped by the system to be retried a second later.
  Result<SocketHandle> socket = listenOnLoopback(port, 1024);
  if (!socket) return fail(where + ": " + socket.error().message);
  Result<int> bound = localPort(*socket);
  Status woken = bound ? s.wake.open() : Status(std::unexpected(bound.error()));
  if (!woken) {
    closeSocket(*socket);
    return fail(where + ": " + woken.error().message);
  }
  s.listenSocket = *socket;
  return *bound;
}

Status ConnectionLoop::run() {
  State& s = *state_;
  if (s.listenSocket == kNoSocket) return fail("the web server was not bound to a port");
  size_t fileLimit = std::min(openFileLimit(), s.policy.limits.maxConnections + kFilesKept);
  s.cap = connectionCap(s.policy.limits.maxConnections, fileLimit);
  s.workers = std::make_unique<CallRunner>(s.policy.limits.workers);
  s.loop();
  closeSocket(s.listenSocket);
  s.listenSocket = kNoSocket;
  (void)s.workers->finish();
  std::vector<std::unique_ptr<Connection>> left;
  {
    std::lock_guard lock(s.returnedMutex);
    left.swap(s.returned);
  }
  s.flushAtStop(std::move(left));
  return {};
}

void ConnectionLoop::stop() {
  State& s = *state_;
  Clock::rep none = 0;
  s.policy.stopAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
  s.policy.stopping.store(true);
  if (s.wake.isOpen()) s.signalLoop();
}

const ConnectionPolicy& ConnectionLoop::policy() const { return state_->policy; }

}  // namespace tomeliq
