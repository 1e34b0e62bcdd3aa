#include "shell/web/event_stream.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/web/request_check.h"

namespace tomeliq {
namespace {

TEST(EventHubFrame, OneEventPerBlankLineEndedFrame) {
  EXPECT_EQ(EventHub::frame("reports-changed", R"({"paths":["/d/2026/1220.txt"]})"),
            "event: reports-changed\ndata: {\"paths\":[\"/d/2026/1220.txt\"]}\n\n");
  EXPECT_EQ(EventHub::frame("x", "{}"), "event: x\ndata: {}\n\n");
  EXPECT_EQ(EventHub::frame("x", "a\nb"), "event: x\ndata: a\ndata: b\n\n") << "a line break cannot end it early";
}

// A real server and client: the stream opens with "connected", carries what is published in
// order, and ends when the hub closes, so the server can stop.
TEST(EventHubStream, DeliversPublishedEventsUntilClosed) {
  EventHub hub;
  httplib::Server server;
  hub.mount(server);
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });

  std::string received;
  std::mutex mutex;
  std::thread reading([&] {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(10));
    // A browser accepts compressed answers; a compressed stream would be held back in pieces.
    const httplib::Headers headers{{"Accept-Encoding", "gzip, deflate, br"}};
    (void)client.Get(std::string(kEventStreamPath), headers, [&](const char* data, size_t length) {
      std::lock_guard lock(mutex);
      received.append(data, length);
      return true;
    });
  });
  auto waitFor = [&](const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex);
        if (received.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(waitFor("event: connected\n"));
  hub.publish("reports-changed", R"({"n":1})");
  hub.publish("settings-changed", R"({"n":2})");
  ASSERT_TRUE(waitFor(R"(data: {"n":2})"));
  {
    std::lock_guard lock(mutex);
    EXPECT_LT(received.find(R"({"n":1})"), received.find(R"({"n":2})")) << "in the order published";
  }
  hub.close();
  reading.join();  // the stream ended without the server stopping
  server.stop();
  serving.join();
}

TEST(EventHubStream, StreamsPastTheCapAreRefused) {
  EventHub hub;
  httplib::Server server;
  // Threads for every stream and the refused request, whatever the machine's core count.
  server.new_task_queue = [] { return new httplib::ThreadPool(EventHub::kMaxStreams + 4); };
  hub.mount(server);
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  std::vector<std::thread> open;
  std::atomic<int> connected{0};
  for (std::size_t i = 0; i < EventHub::kMaxStreams; ++i) {
    open.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      (void)client.Get(std::string(kEventStreamPath), [&](const char*, size_t) {
        ++connected;
        return true;
      });
    });
  }
  for (int i = 0; i < 500 && connected.load() < static_cast<int>(EventHub::kMaxStreams); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(connected.load(), static_cast<int>(EventHub::kMaxStreams));
  httplib::Client extra("127.0.0.1", port);
  auto refused = extra.Get(std::string(kEventStreamPath));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  hub.close();
  for (auto& t : open) t.join();
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace tomeliq
