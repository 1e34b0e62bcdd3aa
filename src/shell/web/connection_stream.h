#pragma once

#include <chrono>
#include <string_view>
#include <vector>

#include "shell/web/connection_loop.h"

namespace tomeliq {

// One connection while a worker serves a request on it: the bytes the loop has buffered come
// first, then the socket, each wait bounded by the policy.
class ConnectionStream {
 public:
  ConnectionStream(Connection& connection, const ConnectionPolicy& policy);

  // The bytes read and not yet taken; take them with consume().
  [[nodiscard]] std::string_view buffered() const { return c_.unread(); }
  void consume(size_t n);

  // Once every buffered byte is taken, waits for more and reads them; answers false when the
  // client closed, failed, or sent nothing within the read timeout.
  [[nodiscard]] bool fill();

  // Leaves the request's answer for the loop to send once the request has been served.
  void answer(std::vector<AnswerPiece> pieces);

  // Sends all of `bytes` now, waiting up to the write timeout each time the client takes none:
  // for what the client waits for before the answer (100 Continue) and for event streams.
  [[nodiscard]] bool write(std::string_view bytes);

  // True once the client has closed the connection or it failed, without waiting. For a
  // connection that only takes an answer (an event stream): what the client sends is dropped.
  [[nodiscard]] bool peerLeft();

 private:
  // Waits until the socket is ready for `events` or the wait's end; answers whether it is.
  bool waitFor(short events, std::chrono::milliseconds timeout) const;

  Connection& c_;
  const ConnectionPolicy& policy_;
};

}  // namespace tomeliq
