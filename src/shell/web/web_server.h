#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "util/error.h"

namespace tomeliq {

class App;
class EventHub;

// The page and the bound methods of `app` over HTTP on 127.0.0.1, for a browser that holds
// `token`. Each call runs on a worker thread while others go on; clients that are slow to send
// a request, idle, or slow to take their answers wait in one loop without holding a worker
// (see connection_loop.h).
// A streamed answer must end by itself once stop() is called, as the event streams do.
class WebServer {
 public:
  WebServer(App& app, std::string token);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds 127.0.0.1:`port`, or a free port when `port` is 0; answers the port bound.
  [[nodiscard]] Result<int> bind(int port);

  // Serves until stop(); returns once the calls that were running have finished.
  [[nodiscard]] Status run();

  // Ends run() from any thread, also before it has started. Connections that wait on their
  // client are closed at once, and one that is still sending a body or taking an answer gets
  // half a second more. The event streams end at the first call and stay refused.
  void stop();

  // The pages' event streams, to publish to from any thread.
  [[nodiscard]] EventHub& events();

  // The pages' calls being answered now, and when one last began or ended: a program that must
  // end soon waits for the pages' last saves by these.
  struct CallActivity {
    std::size_t running = 0;
    std::chrono::steady_clock::time_point lastChange;
  };
  [[nodiscard]] CallActivity callActivity() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The largest request body taken; a larger one is refused with 413.
inline constexpr size_t kMaxRequestBody = 64u * 1024 * 1024;

}  // namespace tomeliq
