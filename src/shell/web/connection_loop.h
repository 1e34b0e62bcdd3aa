#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/request_reader.h"
#include "shell/web/socket_handle.h"
#include "util/error.h"

namespace tomeliq {

// How long and how many: what a slow or greedy client may hold of the server.
struct ConnectionLimits {
  // From a request's first byte to its blank line.
  std::chrono::milliseconds headDeadline{2000};
  // A kept-alive connection with no request begun.
  std::chrono::milliseconds idleTimeout{5000};
  // Each wait for more of a body, or for the client to take more of an answer.
  std::chrono::milliseconds readTimeout{5000};
  std::chrono::milliseconds writeTimeout{5000};
  // Open connections, waiting or served; one more is closed as soon as it is accepted. Never
  // more than the open-file limit leaves after kFilesKept, so a flood cannot take the
  // descriptors that saving a report needs.
  size_t maxConnections = 2048;
  // Requests served at once; the others wait with their heads read.
  size_t workers = 32;
  // The largest request body taken, counted as it is read.
  uint64_t maxBody = UINT64_MAX;
};

// What one read from a connection takes at most.
inline constexpr size_t kConnectionBufferBytes = 16 * 1024;

// Open files left to the rest of the program (reports, settings, the page's own files).
inline constexpr size_t kFilesKept = 128;

// The cap on open connections in force under an open-file limit of `fileLimit`.
[[nodiscard]] size_t connectionCap(size_t wanted, size_t fileLimit);

// Once stop() has been called, each wait on a client is cut to this long: a body or an answer
// that flows goes on, a client that stalls is left.
inline constexpr std::chrono::milliseconds kStopGrace{500};

// How long a connection that was refused mid-request is read and dropped before it is closed.
inline constexpr std::chrono::milliseconds kDrainTime{2000};

// What becomes of a connection once a request on it has been answered.
enum class AfterRequest {
  keepAlive,
  close,
  // The answer may have left part of the request unread: closing at once would reset the
  // connection, and the client could lose the answer with it, so the rest is read first.
  drainThenClose,
};

// Bytes of an answer: kept by the piece, lasting the whole run (the page's files), or made
// part by part as they are sent (a long answer, written out only as the client takes it).
class AnswerPiece {
 public:
  // Gives the next part, valid until it is called again; the empty part once there are no more.
  using Parts = std::move_only_function<std::string_view()>;

  explicit AnswerPiece(std::string owned) : owned_(std::move(owned)), isOwned_(true) {}
  [[nodiscard]] static AnswerPiece lasting(std::string_view bytes) {
    AnswerPiece piece{std::string()};
    piece.isOwned_ = false;
    piece.view_ = bytes;
    return piece;
  }
  [[nodiscard]] static AnswerPiece made(Parts next) {
    AnswerPiece piece{std::string()};
    piece.isOwned_ = false;
    piece.next_ = std::move(next);
    (void)piece.advance();
    return piece;
  }
  // The bytes to send now.
  [[nodiscard]] std::string_view bytes() const { return isOwned_ ? std::string_view(owned_) : view_; }
  // Once bytes() has gone: moves on to the next part, or answers false when the piece has no more.
  [[nodiscard]] bool advance() {
    if (!next_) return false;
    view_ = next_();
    if (!view_.empty()) return true;
    next_ = nullptr;  // what the parts were made from goes now
    return false;
  }

 private:
  std::string owned_;
  std::string_view view_;
  Parts next_;
  bool isOwned_;
};

// One open connection: its socket, the bytes read from it that no request has taken yet, and
// the reader of its requests.
struct Connection {
  SocketHandle socket = kNoSocket;
  std::unique_ptr<char[]> buffer;  // kConnectionBufferBytes, made when the first byte arrives
  size_t begin = 0;                // unread bytes are [begin, end)
  size_t end = 0;
  std::unique_ptr<RequestReader> reader;  // made with the buffer
  int headRefusal = 0;  // once the head is read: the status it is refused with, or 0
  std::chrono::steady_clock::time_point deadline;
  bool headBegun = false;
  bool draining = false;  // answered and shut for writing; what still arrives is read and dropped
  // The answer the loop sends as the client takes it, then what becomes of the connection.
  std::vector<AnswerPiece> answer;
  size_t answerPiece = 0;  // the piece being sent, and how much of it has gone
  size_t answerSent = 0;
  AfterRequest afterAnswer = AfterRequest::close;

  bool sending() const { return answerPiece < answer.size(); }

  std::string_view unread() const { return {buffer.get() + begin, end - begin}; }
};

// What a request's reads and writes consult: the limits, and whether the server is stopping.
struct ConnectionPolicy {
  ConnectionLimits limits;
  std::atomic<bool> stopping{false};
  std::atomic<std::chrono::steady_clock::rep> stopAt{0};

  // The end of a wait begun at `start` that would otherwise end at `normal`.
  std::chrono::steady_clock::time_point waitEnd(std::chrono::steady_clock::time_point start,
                                                std::chrono::steady_clock::time_point normal) const;
};

// Accepts connections on 127.0.0.1 and keeps every connection in one poll loop until a
// request's head is whole; only then does the request take a worker, so clients that are
// slow to send, or idle, hold a socket but never a worker. The answer goes back to the loop,
// which sends it as the client takes it: a client that never reads holds no worker either.
class ConnectionLoop {
 public:
  // Serves the one request whose head the connection's reader holds (or refuses, with
  // headRefusal), on a worker thread, and leaves its answer in the connection's `answer`.
  using ServeRequest = std::function<AfterRequest(Connection&, const ConnectionPolicy&)>;

  ConnectionLoop(ConnectionLimits limits, ServeRequest serve);
  ~ConnectionLoop();
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  // Binds 127.0.0.1:`port`, or a free port when `port` is 0; answers the port bound.
  [[nodiscard]] Result<int> bind(int port);
  // Serves until stop(); returns once the requests that were being served have finished.
  [[nodiscard]] Status run();

  // Ends run() from any thread, also before it has started.
  void stop();

  const ConnectionPolicy& policy() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tomeliq
