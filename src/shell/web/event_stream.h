#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tomeliq {

// The events for the pages of the web shell: each page holds one long GET of
// kEventStreamPath (request_check.h) (token in its header, like a call) answered as Server-Sent Events.
// publish() may be called from any thread; each stream writes on its own worker thread.
class EventHub {
  struct Stream;

 public:
  // Pages that can listen at once: each stream keeps one worker thread, and the calls need
  // the rest. A page past the cap is refused with 503 and tries again later.
  static constexpr std::size_t kMaxStreams = 8;

  // Queues `event: name` with `data: dataJson` for every open stream.
  void publish(std::string_view name, std::string_view dataJson);

  // The streams open now: one per page that is there.
  [[nodiscard]] std::size_t openStreams();

  // The streams waiting in next() now, for a test that must publish only once one waits.
  [[nodiscard]] std::size_t waitingStreams();

  // Ends every stream and refuses new ones; the server can then stop without waiting on them.
  void close();

  // A quiet stream gets a comment line this often: it keeps the stream from looking idle to the
  // browser and finds a page that went away without closing its connection.
  static constexpr std::chrono::seconds kHeartbeat{10};
  // What next() answers when no event came within its wait.
  static constexpr std::string_view kAliveFrame = ": alive\n\n";

  // One page's place in the hub, from open() until it is destroyed.
  class Subscription {
   public:
    Subscription(EventHub& hub, std::shared_ptr<Stream> stream) : hub_(hub), stream_(std::move(stream)) {}
    ~Subscription() { hub_.release(stream_); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Waits up to `wait` for events and answers their frames, or the heartbeat's comment
    // when none came; nothing once the hub has closed.
    [[nodiscard]] std::optional<std::string> next(std::chrono::milliseconds wait = kHeartbeat);

   private:
    EventHub& hub_;
    std::shared_ptr<Stream> stream_;
  };

  // A stream for a page whose request has passed the token check, starting with the
  // "connected" event; none once closed or when kMaxStreams are open.
  [[nodiscard]] std::unique_ptr<Subscription> open();

  // One event in the stream's wire form. Lines of `dataJson` each get their own "data:".
  [[nodiscard]] static std::string frame(std::string_view name, std::string_view dataJson);

 private:
  struct Stream {
    std::deque<std::string> pending;
  };
  void release(const std::shared_ptr<Stream>& stream);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<std::shared_ptr<Stream>> streams_;
  std::size_t waiting_ = 0;
  bool closed_ = false;
};

}  // namespace tomeliq
