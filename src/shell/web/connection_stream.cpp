/*
 * Gives the worker serving a request its reads and writes on the connection. Body bytes come
 * through a cycle: the caller looks at what is buffered, consumes it, and fill() reads the socket
 * again only when nothing is left. Receives in fill() and sends in write() are paired with
 * waitFor(), which bounds each wait rather than the whole transfer. answer() sends nothing itself:
 * it stores the pieces and resets the progress counters for the loop.
 */
#include "shell/web/connection_stream.h"

#include <algorithm>

#include "shell/web/socket_seam.h"

namespace tomeliq {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks whether the server has begun to stop.
constexpr std::chrono::milliseconds kStopCheck{100};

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
    // Rounding up keeps a remainder under a millisecond from becoming a zero timeout that spins.
    // The cap makes waitEnd() be asked again: in a 5000 ms wait, a stop is noticed within about
    // 100 ms.
    auto slice = std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now), kStopCheck);
    PollEntry one = pollEntry(c_.socket, events);
    int ready = pollSockets(&one, 1, static_cast<int>(slice.count()));
    if (ready > 0) return true;  // an error or a hang-up is for the next read or write to tell
    if (ready < 0) return false;
  }
}

void ConnectionStream::consume(size_t n) {
  // With 20 bytes unread, consume(50) takes just those 20.
  c_.begin += std::min(n, c_.end - c_.begin);
  if (c_.begin == c_.end) c_.begin = c_.end = 0;
}

bool ConnectionStream::fill() {
  if (c_.begin < c_.end) return true;
  if (!c_.buffer) c_.buffer = std::make_unique<char[]>(kConnectionBufferBytes);
  for (;;) {
    if (!waitFor(kPollIn, policy_.limits.readTimeout)) return false;
    // Overwrites the buffer from its start, so views taken earlier from buffered() no longer hold
    // their bytes.
    std::ptrdiff_t n = receiveSome(c_.socket, c_.buffer.get(), kConnectionBufferBytes);
    if (n == kWouldBlock) continue;
    if (n <= 0) return false;
    c_.begin = 0;
    c_.end = static_cast<size_t>(n);
    return true;
  }
}

void ConnectionStream::answer(std::vector<AnswerPiece> pieces) {
  c_.answer = std::move(pieces);
  c_.answerPiece = 0;
  c_.answerSent = 0;
}

bool ConnectionStream::write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::ptrdiff_t n = sendSome(c_.socket, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    // A false result may come after part of `bytes` has gone out, so the caller cannot simply send
    // them again.
    if (n == kWouldBlock && waitFor(kPollOut, policy_.limits.writeTimeout)) continue;
    return false;
  }
  return true;
}

bool ConnectionStream::peerLeft() {
  // A bounded number of reads, so that a client that keeps sending cannot hold the caller here.
  for (int reads = 0; reads < 16; ++reads) {
    PollEntry one = pollEntry(c_.socket, kPollIn);
    int ready = pollSockets(&one, 1, 0);
    if (ready == 0) return false;
    if (ready < 0) return true;
    char dropped[512];
    std::ptrdiff_t n = receiveSome(c_.socket, dropped, sizeof dropped);
    if (n == kWouldBlock) return false;
    if (n <= 0) return true;
  }
  // After 16 reads of up to 512 bytes the client is still sending, so it counts as present.
  return false;
}

}  // namespace tomeliq
