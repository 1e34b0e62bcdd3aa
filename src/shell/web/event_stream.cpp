#include "shell/web/event_stream.h"

#include <httplib.h>

#include <chrono>

#include "shell/web/request_check.h"

namespace tomeliq {
namespace {

// A comment line this often keeps a quiet stream from looking idle to the server's and the
// browser's timeouts, and finds a page that went away without closing its connection.
constexpr auto kHeartbeat = std::chrono::seconds(10);

}  // namespace

std::string EventHub::frame(std::string_view name, std::string_view dataJson) {
  std::string out = "event: ";
  out.append(name);
  out.push_back('\n');
  // Compact JSON has no line breaks, but a frame must never end early on one.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = dataJson.find('\n', start);
    out.append("data: ").append(dataJson.substr(start, end - start)).push_back('\n');
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  out.push_back('\n');
  return out;
}

void EventHub::publish(std::string_view name, std::string_view dataJson) {
  const std::string message = frame(name, dataJson);
  std::lock_guard lock(mutex_);
  for (const auto& stream : streams_) stream->pending.push_back(message);
  changed_.notify_all();
}

void EventHub::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::shared_ptr<EventHub::Stream> EventHub::open() {
  std::lock_guard lock(mutex_);
  if (closed_ || streams_.size() >= kMaxStreams) return nullptr;
  auto stream = std::make_shared<Stream>();
  stream->pending.push_back(frame("connected", "{}"));
  streams_.push_back(stream);
  return stream;
}

void EventHub::release(const std::shared_ptr<Stream>& stream) {
  std::lock_guard lock(mutex_);
  streams_.remove(stream);
}

void EventHub::mount(httplib::Server& server) {
  server.Get(std::string(kEventStreamPath), [this](const httplib::Request&, httplib::Response& res) {
    std::shared_ptr<Stream> stream = open();
    res.set_header("Cache-Control", "no-store");
    if (!stream) {
      res.status = 503;
      res.set_content("Too many event streams", "text/plain; charset=utf-8");
      return;
    }
    // This response is meant to last as long as the page: whatever bounds how long a request
    // may take must leave this path alone (the heartbeat shows it is alive).
    res.set_chunked_content_provider(
        // Exactly this type: the library compresses (and so holds back) any other text type.
        "text/event-stream",
        [this, stream](std::size_t, httplib::DataSink& sink) {
          std::string out;
          {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kHeartbeat, [&] { return closed_ || !stream->pending.empty(); });
            if (closed_) {
              sink.done();
              return true;
            }
            while (!stream->pending.empty()) {
              out += stream->pending.front();
              stream->pending.pop_front();
            }
          }
          if (out.empty()) out = ": alive\n\n";
          return sink.is_writable() && sink.write(out.data(), out.size());
        },
        [this, stream](bool) { release(stream); });
  });
}

}  // namespace tomeliq
