#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace tomeliq {

// The events for the pages of the web shell: each page holds one long GET of
// kEventStreamPath (request_check.h) (token in its header, like a call) answered as Server-Sent Events.
// publish() may be called from any thread; each stream writes on its own worker thread.
class EventHub {
 public:
  // Pages that can listen at once: each stream keeps one worker thread, and the calls need
  // the rest. A page past the cap is refused with 503 and tries again later.
  static constexpr std::size_t kMaxStreams = 8;

  // Queues `event: name` with `data: dataJson` for every open stream.
  void publish(std::string_view name, std::string_view dataJson);

  // Ends every stream and refuses new ones; the server can then stop without waiting on them.
  void close();

  // The GET handler of kEventStreamPath on `server`; the request has passed the token check.
  void mount(httplib::Server& server);

  // One event in the stream's wire form. Lines of `dataJson` each get their own "data:".
  [[nodiscard]] static std::string frame(std::string_view name, std::string_view dataJson);

 private:
  struct Stream {
    std::deque<std::string> pending;
  };
  std::shared_ptr<Stream> open();
  void release(const std::shared_ptr<Stream>& stream);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<std::shared_ptr<Stream>> streams_;
  bool closed_ = false;
};

}  // namespace tomeliq
