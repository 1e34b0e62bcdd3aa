/*
 * Fans published events out to the open streams through one queue per stream. publish() frames an
 * event once and copies it into the queues, then wakes the workers blocked in
 * Subscription::next(), each of which drains its own queue into a single string. One mutex guards
 * the stream list, the queues, the waiting count and the closed flag.
 */
#include "shell/web/event_stream.h"

namespace tomeliq {

std::string EventHub::frame(std::string_view name, std::string_view dataJson) {
  std::string out = "event: ";
  out.append(name);
  out.push_back('\n');
  // Compact JSON has no line breaks, but a frame must never end early on one.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = dataJson.find('\n', start);
    // On the last line `end` is npos, and substr() cuts the oversized length to what remains.
    // "a\nb" gives two data lines; empty data still gives one.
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

std::size_t EventHub::openStreams() {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

std::size_t EventHub::waitingStreams() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void EventHub::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::unique_ptr<EventHub::Subscription> EventHub::open() {
  std::lock_guard lock(mutex_);
  if (closed_ || streams_.size() >= kMaxStreams) return nullptr;
  auto stream = std::make_shared<Stream>();
  // Queued before the stream is listed, so it precedes any published event.
  stream->pending.push_back(frame("connected", "{}"));
  streams_.push_back(stream);
  return std::make_unique<Subscription>(*this, std::move(stream));
}

void EventHub::release(const std::shared_ptr<Stream>& stream) {
  std::lock_guard lock(mutex_);
  // Compares pointers, so only this subscription's stream goes. The hub must outlive its
  // subscriptions, whose destructors call this.
  streams_.remove(stream);
}

std::optional<std::string> EventHub::Subscription::next(std::chrono::milliseconds wait) {
  std::unique_lock lock(hub_.mutex_);
  ++hub_.waiting_;
  // The condition is tested before sleeping, so an event queued between two calls is not missed.
  hub_.changed_.wait_for(lock, wait, [&] { return hub_.closed_ || !stream_->pending.empty(); });
  --hub_.waiting_;
  // Closing wins over queued events: those still pending are not delivered.
  if (hub_.closed_) return std::nullopt;
  if (stream_->pending.empty()) return std::string(kAliveFrame);
  std::string out;
  while (!stream_->pending.empty()) {
    out += stream_->pending.front();
    stream_->pending.pop_front();
  }
  return out;
}

}  // namespace tomeliq
