#include "shell/web/connection_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/web/connection_stream.h"
#include "shell/web/socket_seam.h"

namespace tomeliq {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A loop with short limits whose every request is answered "ok" and kept alive.
class ConnectionLoopTest : public ::testing::Test {
 protected:
  static ConnectionLimits shortLimits() {
    ConnectionLimits limits;
    // Far above the 100 ms between the pieces below, for a loaded machine or wine; the trickled
    // head is never whole, so it is closed at the deadline whatever the pace.
    limits.headDeadline = 1000ms;
    limits.idleTimeout = 400ms;
    limits.workers = 2;
    return limits;
  }

  void SetUp() override {
    Result<int> bound = loop.bind(0);
    ASSERT_TRUE(bound) << bound.error().message;
    port = *bound;
    serving = std::thread([this] { served = loop.run(); });
  }
  void TearDown() override {
    loop.stop();
    serving.join();
    EXPECT_TRUE(served) << served.error().message;
  }

  SocketHandle connect() const {
    Result<SocketHandle> socket = connectToLoopback(port);
    EXPECT_TRUE(socket) << socket.error().message;
    return socket ? *socket : kNoSocket;
  }

  static void sendText(SocketHandle socket, std::string_view text) {
    EXPECT_EQ(sendSome(socket, text.data(), text.size()), static_cast<std::ptrdiff_t>(text.size()));
  }

  // What arrives until the server closes, `until` has arrived, or `within` passes.
  static std::string receive(SocketHandle socket, std::chrono::milliseconds within, bool& closed,
                             std::string_view until = {}) {
    std::string received;
    closed = false;
    const auto end = Clock::now() + within;
    while (Clock::now() < end && (until.empty() || received.find(until) == std::string::npos)) {
      PollEntry entry = pollEntry(socket, kPollIn);
      if (pollSockets(&entry, 1, 20) <= 0) continue;
      char buffer[1024];
      std::ptrdiff_t n = receiveSome(socket, buffer, sizeof buffer);
      if (n <= 0) {
        closed = true;
        break;
      }
      received.append(buffer, static_cast<size_t>(n));
    }
    return received;
  }

  std::atomic<int> served_requests{0};
  ConnectionLoop loop{shortLimits(), [this](Connection& c, const ConnectionPolicy& policy) {
                        ConnectionStream stream(c, policy);
                        std::string body;
                        stream.consume(c.reader->readBody(stream.buffered(), body).consumed);
                        ++served_requests;
                        std::vector<AnswerPiece> answer;
                        answer.push_back(AnswerPiece::lasting("ok\n"));
                        stream.answer(std::move(answer));
                        return AfterRequest::keepAlive;
                      }};
  int port = 0;
  std::thread serving;
  Status served;
};

// The deadlines hold on every system: a head in pieces within its deadline is served, one
// that trickles past it is closed unserved, an idle connection is closed, a kept-alive one
// serves its next request.
TEST_F(ConnectionLoopTest, ServesWholeHeadsAndClosesSlowAndIdleConnections) {
  bool closed = false;

  SocketHandle pieces = connect();
  sendText(pieces, "GET / HTTP/1.1\r\n");
  std::this_thread::sleep_for(100ms);
  sendText(pieces, "Host: x\r\n\r\n");
  EXPECT_EQ(receive(pieces, 2s, closed, "ok\n"), "ok\n");
  EXPECT_FALSE(closed) << "kept alive";
  sendText(pieces, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(receive(pieces, 2s, closed, "ok\n"), "ok\n") << "the next request on the same connection";
  EXPECT_EQ(receive(pieces, 2s, closed), "");
  EXPECT_TRUE(closed) << "idle past its timeout";
  closeSocket(pieces);

  SocketHandle slow = connect();
  const auto started = Clock::now();
  for (char byte : std::string_view("GET / HTTP/1.1\r\nX-A: b\r\n")) {
    (void)sendSome(slow, &byte, 1);
    std::this_thread::sleep_for(30ms);
  }
  EXPECT_EQ(receive(slow, 2s, closed), "");
  EXPECT_TRUE(closed) << "a head not whole within its deadline";
  EXPECT_LT(Clock::now() - started, 3s);
  closeSocket(slow);

  SocketHandle idle = connect();
  EXPECT_EQ(receive(idle, 2s, closed), "");
  EXPECT_TRUE(closed) << "a connection that never sends";
  closeSocket(idle);
  EXPECT_EQ(served_requests.load(), 2);
}

// stop() ends run() at once with connections open that wait on their clients.
TEST_F(ConnectionLoopTest, StopClosesWaitingConnections) {
  SocketHandle idle = connect();
  SocketHandle partial = connect();
  sendText(partial, "GET / HTTP/1.1\r\n");
  std::this_thread::sleep_for(50ms);
  const auto asked = Clock::now();
  loop.stop();
  serving.join();
  EXPECT_LT(Clock::now() - asked, 1s);
  bool closed = false;
  EXPECT_EQ(receive(idle, 1s, closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(receive(partial, 1s, closed), "");
  EXPECT_TRUE(closed);
  closeSocket(idle);
  closeSocket(partial);
  serving = std::thread([] {});  // TearDown joins
}

// A call still running when stop() comes is answered: the stop's grace counts from what the
// client last took, so an answer far larger than the sockets hold goes out whole to a client
// that keeps reading, and one whose client stops reading is left.
TEST(ConnectionLoopStop, AnAnswerGoesOnWhileItsClientReadsAndIsLeftWhenItStalls) {
  const std::string answer(48 << 20, 'x');
  const struct {
    const char* what;
    std::chrono::milliseconds pause;  // after each of the first `pauses` MiB taken
    int pauses;
    bool whole;
  } rows[] = {
      {"a client that reads a MiB every 30 ms, longer in all than the grace", 30ms, 48, true},
      {"a client that stops reading for three times the grace", 3 * kStopGrace, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::mutex mutex;
    std::condition_variable changed;
    bool calling = false;
    bool mayAnswer = false;
    ConnectionLimits limits;
    limits.workers = 1;
    ConnectionLoop loop{limits, [&](Connection& c, const ConnectionPolicy& policy) {
                          ConnectionStream stream(c, policy);
                          std::string body;
                          stream.consume(c.reader->readBody(stream.buffered(), body).consumed);
                          {
                            std::unique_lock lock(mutex);
                            calling = true;
                            changed.notify_all();
                            changed.wait_for(lock, 10s, [&] { return mayAnswer; });
                          }
                          std::vector<AnswerPiece> pieces;
                          pieces.push_back(AnswerPiece::lasting(answer));
                          stream.answer(std::move(pieces));
                          return AfterRequest::close;
                        }};
    Result<int> port = loop.bind(0);
    ASSERT_TRUE(port) << port.error().message;
    Status served;
    std::thread serving([&] { served = loop.run(); });
    Result<SocketHandle> socket = connectToLoopback(*port);
    ASSERT_TRUE(socket) << socket.error().message;
    const std::string_view request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    EXPECT_EQ(sendSome(*socket, request.data(), request.size()), static_cast<std::ptrdiff_t>(request.size()));
    {
      std::unique_lock lock(mutex);
      EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return calling; })) << "the request never reached a worker";
    }
    loop.stop();
    {
      std::lock_guard lock(mutex);
      mayAnswer = true;
    }
    changed.notify_all();

    size_t received = 0;
    size_t sincePause = 0;
    int pauses = 0;
    std::vector<char> buffer(64 * 1024);
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      PollEntry entry = pollEntry(*socket, kPollIn);
      if (pollSockets(&entry, 1, 100) <= 0) continue;
      std::ptrdiff_t n = receiveSome(*socket, buffer.data(), buffer.size());
      if (n <= 0) break;
      received += static_cast<size_t>(n);
      sincePause += static_cast<size_t>(n);
      if (sincePause >= (1 << 20) && pauses < row.pauses) {
        sincePause = 0;
        ++pauses;
        std::this_thread::sleep_for(row.pause);
      }
    }
    closeSocket(*socket);
    serving.join();
    EXPECT_TRUE(served) << served.error().message;
    // The answer has no head here: the bytes are the answer's own.
    if (row.whole) {
      EXPECT_EQ(received, answer.size());
    } else {
      EXPECT_LT(received, answer.size());
    }
  }
}

}  // namespace
}  // namespace tomeliq
