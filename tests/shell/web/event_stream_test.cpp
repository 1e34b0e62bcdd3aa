#include "shell/web/event_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace tomeliq {
namespace {

// Waits until a stream of `hub` is inside next(), so what happens next reaches a waiting stream.
void untilOneWaits(EventHub& hub) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (hub.waitingStreams() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no stream began to wait";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(EventHubFrame, OneEventPerBlankLineEndedFrame) {
  EXPECT_EQ(EventHub::frame("reports-changed", R"({"paths":["/d/2026/1220.txt"]})"),
            "event: reports-changed\ndata: {\"paths\":[\"/d/2026/1220.txt\"]}\n\n");
  EXPECT_EQ(EventHub::frame("x", "{}"), "event: x\ndata: {}\n\n");
  EXPECT_EQ(EventHub::frame("x", "a\nb"), "event: x\ndata: a\ndata: b\n\n") << "a line break cannot end it early";
}

// The stream opens with "connected", carries what is published in order, answers the
// heartbeat's comment when quiet, and ends when the hub closes, so the server can stop.
TEST(EventHubStream, DeliversPublishedEventsUntilClosed) {
  EventHub hub;
  std::unique_ptr<EventHub::Subscription> stream = hub.open();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->next(std::chrono::milliseconds(0)), "event: connected\ndata: {}\n\n");
  EXPECT_EQ(stream->next(std::chrono::milliseconds(10)), ": alive\n\n");
  hub.publish("reports-changed", R"({"n":1})");
  hub.publish("settings-changed", R"({"n":2})");
  EXPECT_EQ(stream->next(std::chrono::milliseconds(0)),
            "event: reports-changed\ndata: {\"n\":1}\n\nevent: settings-changed\ndata: {\"n\":2}\n\n");

  // A waiting stream is woken by a publish from another thread, and then by the close: each
  // comes only once the stream waits, and a wake-up that never came would end the wait with
  // the heartbeat's comment after 30 s.
  std::optional<std::string> woken;
  std::thread waiting([&] { woken = stream->next(std::chrono::seconds(30)); });
  untilOneWaits(hub);
  hub.publish("x", "{}");
  waiting.join();
  EXPECT_EQ(woken, "event: x\ndata: {}\n\n");
  std::thread closing([&] { woken = stream->next(std::chrono::seconds(30)); });
  untilOneWaits(hub);
  hub.close();
  closing.join();
  EXPECT_EQ(woken, std::nullopt);
  EXPECT_EQ(hub.waitingStreams(), 0u);
  EXPECT_EQ(hub.open(), nullptr) << "refused once closed";
}

TEST(EventHubStream, StreamsPastTheCapAreRefusedUntilOneEnds) {
  EventHub hub;
  EXPECT_EQ(hub.openStreams(), 0u);
  std::vector<std::unique_ptr<EventHub::Subscription>> open;
  for (std::size_t i = 0; i < EventHub::kMaxStreams; ++i) {
    open.push_back(hub.open());
    ASSERT_TRUE(open.back());
  }
  EXPECT_EQ(hub.open(), nullptr);
  EXPECT_EQ(hub.openStreams(), EventHub::kMaxStreams) << "a refused page is not counted";
  open.pop_back();
  EXPECT_EQ(hub.openStreams(), EventHub::kMaxStreams - 1) << "a page that left is not counted";
  EXPECT_NE(hub.open(), nullptr) << "a page that left makes room";
}

}  // namespace
}  // namespace tomeliq
