#include "shell/web/web_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/bridge_dispatch.h"
#include "config/app_config.h"
#include "shell/web/event_stream.h"
#include "shell/web/socket_seam.h"
#include "temp_folder.h"

namespace tomeliq {
namespace {

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A real server on a free port of 127.0.0.1, serving on its own thread until the test ends.
class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<int> bound = server.bind(0);
    ASSERT_TRUE(bound) << bound.error().message;
    port = *bound;
    serving = std::thread([this] { served = server.run(); });
  }
  void TearDown() override {
    server.stop();
    if (serving.joinable()) serving.join();
    EXPECT_TRUE(served) << served.error().message;
  }

  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }
  std::string call(std::string_view method, std::string_view headers, std::string_view body) const {
    return "POST /api/call/" + std::string(method) + " HTTP/1.1\r\n" + host() +
           "Content-Type: application/json\r\n" + std::string(headers) + "\r\n" + std::string(body);
  }
  std::string withToken() const { return "X-Tomeliq-Token: " + std::string(kToken) + "\r\n"; }

  // Sends `request` on a new connection, ends the sending side, and answers all the server
  // sends until it closes (or 10 s pass).
  std::string exchange(std::string_view request, bool endSending = true) const {
    Result<SocketHandle> socket = connectToLoopback(port);
    if (!socket) return "connect failed: " + socket.error().message;
    for (std::string_view left = request; !left.empty();) {
      std::ptrdiff_t n = sendSome(*socket, left.data(), left.size());
      if (n <= 0) break;  // refused part-way: what was answered still counts
      left.remove_prefix(static_cast<size_t>(n));
    }
    if (endSending) shutdownWriting(*socket);
    std::string received = receiveUntilClosed(*socket);
    closeSocket(*socket);
    return received;
  }

  static std::string receiveUntilClosed(SocketHandle socket, std::string_view until = {}) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (!until.empty() && received.find(until) != std::string::npos) break;
      PollEntry entry = pollEntry(socket, kPollIn);
      if (pollSockets(&entry, 1, 100) <= 0) continue;
      char buffer[4096];
      std::ptrdiff_t n = receiveSome(socket, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    return received;
  }

  App app{"", defaultConfig(), DesktopServices{}};
  WebServer server{app, std::string(kToken)};
  int port = 0;
  std::thread serving;
  Status served;
};

int statusOf(std::string_view answer) {
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
  return std::stoi(std::string(answer.substr(9, 3)));
}

std::string bodyOf(std::string_view answer) {
  size_t end = answer.find("\r\n\r\n");
  return end == std::string_view::npos ? "" : std::string(answer.substr(end + 4));
}

// Through real sockets (Winsock under wine): the token, the Host, the framing and the limit.
TEST_F(WebServerTest, AnswersCallsWithTheTokenAndRefusesTheRest) {
  const std::string chunked = "Transfer-Encoding: chunked\r\n" + withToken();
  const struct {
    const char* what;
    std::string request;
    int status;
  } rows[] = {
      {"call with the token", call("GetTodayDate", withToken() + "Content-Length: 2\r\n", "[]"), 200},
      {"call without the token", call("GetTodayDate", "Content-Length: 2\r\n", "[]"), 403},
      {"call with another token", call("GetTodayDate", "X-Tomeliq-Token: " + std::string(64, 'f') + "\r\nContent-Length: 2\r\n", "[]"), 403},
      {"chunked call", call("GetTodayDate", chunked, "1\r\n[\r\n1;x\r\n]\r\n0\r\nX-Trailer: 1\r\n\r\n"), 200},
      {"chunked call with a bad size", call("GetTodayDate", chunked, "z\r\n[]\r\n0\r\n\r\n"), 400},
      {"chunked call over the limit", call("GetTodayDate", chunked, "4000001\r\n[]"), 413},
      {"declared body over the limit", call("GetTodayDate", withToken() + "Content-Length: 67108865\r\n", "[]"), 413},
      {"unknown method", call("RemoveAll", withToken() + "Content-Length: 2\r\n", "[]"), 404},
      {"foreign Host", "GET / HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) + "\r\n\r\n", 403},
      {"malformed request line", "GET /\r\n" + host() + "\r\n", 400},
      {"unknown transfer coding", call("GetTodayDate", "Transfer-Encoding: gzip\r\n" + withToken(), ""), 501},
  };
  for (const auto& row : rows) {
    const std::string answer = exchange(row.request);
    EXPECT_EQ(statusOf(answer), row.status) << row.what << ":\n" << answer;
  }
  // A client that asks before it sends its body is told to go on; a refused one is not.
  const std::string continued = exchange(call("GetTodayDate", withToken() + "Expect: 100-continue\r\nContent-Length: 2\r\n", "[]"));
  EXPECT_TRUE(continued.starts_with("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << continued;
  EXPECT_EQ(statusOf(exchange(call("GetTodayDate", "Expect: 100-continue\r\nContent-Length: 2\r\n", "[]"))), 403);

  const std::string answered = exchange(call("GetTodayDate", withToken() + "Content-Length: 2\r\n", "[]"));
  EXPECT_NE(answered.find("Content-Type: application/json"), std::string::npos) << answered;
  EXPECT_TRUE(bodyOf(answered).starts_with("{\"result\":\"")) << answered;
}

// A browser asks every site for /favicon.ico: it gets the app's icon, not a 404.
TEST_F(WebServerTest, ServesTheAppIconAsTheSiteIcon) {
  const std::string answer = exchange("GET /favicon.ico HTTP/1.1\r\n" + host() + "\r\n");
  EXPECT_EQ(statusOf(answer), 200) << answer.substr(0, 200);
  EXPECT_NE(answer.find("Content-Type: image/x-icon\r\n"), std::string::npos) << answer.substr(0, 200);
  EXPECT_TRUE(bodyOf(answer).starts_with(std::string("\0\0\1\0", 4))) << "not an icon file";
}

// Two requests sent together on one connection get two answers, in order, and a call that
// fails answers its error text.
TEST_F(WebServerTest, KeepsTheConnectionForPipelinedRequests) {
  const std::string both = call("GetTodayDate", withToken() + "Content-Length: 2\r\n", "[]") +
                           call("OpenOrCreateDaily", withToken() + "Content-Length: 13\r\n", "[\"2026-1-05\"]");
  const std::string answer = exchange(both);
  const size_t second = answer.find("HTTP/1.1 200 OK", 1);
  ASSERT_NE(second, std::string::npos) << answer;
  EXPECT_EQ(statusOf(answer), 200);
  EXPECT_NE(answer.find("{\"result\":"), std::string::npos) << answer;
  EXPECT_NE(answer.find("{\"error\":", second), std::string::npos) << answer;
}

// A second server cannot share the port of a running one (Windows would let SO_REUSEADDR take
// it over), and says which port it could not have.
TEST_F(WebServerTest, APortInUseFailsWithItsNumber) {
  WebServer second(app, std::string(kToken));
  Result<int> bound = second.bind(port);
  ASSERT_FALSE(bound) << "bound " << *bound;
  EXPECT_TRUE(bound.error().message.starts_with("listen 127.0.0.1:" + std::to_string(port) + ": "))
      << bound.error().message;
  EXPECT_EQ(statusOf(exchange(call("GetTodayDate", withToken() + "Content-Length: 2\r\n", "[]"))), 200)
      << "the first still answers";
}

// The event stream opens with "connected" and ends with its last chunk when the server stops.
TEST_F(WebServerTest, StreamsEventsUntilStopped) {
  Result<SocketHandle> socket = connectToLoopback(port);
  ASSERT_TRUE(socket) << socket.error().message;
  const std::string request = "GET /api/events HTTP/1.1\r\n" + host() + withToken() + "\r\n";
  ASSERT_EQ(sendSome(*socket, request.data(), request.size()), static_cast<std::ptrdiff_t>(request.size()));
  std::string received = receiveUntilClosed(*socket, "event: connected\n");
  EXPECT_EQ(statusOf(received), 200) << received;
  EXPECT_NE(received.find("Content-Type: text/event-stream\r\n"), std::string::npos) << received;
  EXPECT_NE(received.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << received;
  server.events().publish("reports-changed", R"({"n":1})");
  received += receiveUntilClosed(*socket, "data: {\"n\":1}\n\n");
  EXPECT_NE(received.find("event: reports-changed\ndata: {\"n\":1}\n\n"), std::string::npos) << received;
  server.stop();
  received += receiveUntilClosed(*socket);
  EXPECT_TRUE(received.ends_with("\r\n0\r\n\r\n")) << received;
  closeSocket(*socket);
}

// The Windows program ends once no page holds a stream, so a page that closed its connection
// must leave the hub soon, not at the next heartbeat's failed write.
TEST_F(WebServerTest, AStreamWhosePageLeftIsReleasedBeforeTheNextHeartbeat) {
  Result<SocketHandle> socket = connectToLoopback(port);
  ASSERT_TRUE(socket) << socket.error().message;
  const std::string request = "GET /api/events HTTP/1.1\r\n" + host() + withToken() + "\r\n";
  ASSERT_EQ(sendSome(*socket, request.data(), request.size()), static_cast<std::ptrdiff_t>(request.size()));
  std::string received = receiveUntilClosed(*socket, "event: connected\n");
  ASSERT_NE(received.find("event: connected\n"), std::string::npos) << received;
  EXPECT_EQ(server.events().openStreams(), 1u);

  closeSocket(*socket);
  const auto closed = std::chrono::steady_clock::now();
  while (server.events().openStreams() != 0 && std::chrono::steady_clock::now() - closed < std::chrono::seconds(8)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Eight seconds are less than the heartbeat's ten: only the look for a closed page gets here.
  EXPECT_EQ(server.events().openStreams(), 0u);
}

// Answers past one part go out as the client takes them, written out part by part: they must
// be byte for byte what the dispatcher answers whole, under the length their head declares,
// for texts whose parts end inside characters and escapes, and for a client slow to read.
TEST(WebServerLargeAnswers, SendsByteForByteWhatTheDispatcherAnswersWhole) {
  tomeliq::testing::TempFolder folder;
  AppConfig config = defaultConfig();
  config.DataDir = folder.path();
  App app{"", config, DesktopServices{}};
  WebServer server{app, std::string(kToken)};
  Result<int> bound = server.bind(0);
  ASSERT_TRUE(bound) << bound.error().message;
  Status served;
  // Stopped and joined however the test ends.
  struct Serving {
    WebServer& server;
    std::thread thread;
    ~Serving() {
      server.stop();
      if (thread.joinable()) thread.join();
    }
  } serving{server, std::thread([&] { served = server.run(); })};

  // One call on a connection of its own; the answer's head and body.
  auto callOnce = [&](std::string_view method, const std::string& args, std::chrono::milliseconds readAfter) {
    const std::string request = "POST /api/call/" + std::string(method) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(*bound) + "\r\nContent-Type: application/json\r\nX-Tomeliq-Token: " +
                                std::string(kToken) + "\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(args.size()) + "\r\n\r\n" + args;
    std::string received;
    Result<SocketHandle> socket = connectToLoopback(*bound);
    if (!socket) return received;
    for (std::string_view left = request; !left.empty();) {
      std::ptrdiff_t n = sendSome(*socket, left.data(), left.size());
      if (n <= 0) break;
      left.remove_prefix(static_cast<size_t>(n));
    }
    std::this_thread::sleep_for(readAfter);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      PollEntry entry = pollEntry(*socket, kPollIn);
      if (pollSockets(&entry, 1, 100) <= 0) continue;
      char buffer[1000];  // small reads: the server meets a full socket often
      std::ptrdiff_t n = receiveSome(*socket, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    closeSocket(*socket);
    return received;
  };
  auto declaredLength = [](const std::string& answer) {
    const size_t at = answer.find("Content-Length: ");
    return at == std::string::npos ? std::string::npos : std::stoul(answer.substr(at + 16));
  };
  auto repeated = [](std::string_view unit, size_t size) {
    std::string out;
    while (out.size() < size) out += unit;
    return out;
  };

  const struct {
    const char* what;
    std::string content;
    std::chrono::milliseconds readAfter;
  } rows[] = {
      {"ASCII", repeated("plain line of text\n", 300 * 1024), std::chrono::milliseconds(0)},
      {"Japanese after one ASCII byte", "x" + repeated("本日の作業: 設計レビュー。\n", 200 * 1024), std::chrono::milliseconds(0)},
      {"Japanese after two ASCII bytes", "xy" + repeated("日報", 200 * 1024), std::chrono::milliseconds(0)},
      {"control characters and quotes", repeated("\x01\t\"\\q\x1f\r\n", 200 * 1024), std::chrono::milliseconds(0)},
      {"four-byte characters", "z" + repeated("😀", 200 * 1024), std::chrono::milliseconds(0)},
      {"many MiB to a client slow to start reading", repeated("大きな日報の一行です。\n", 8 << 20), std::chrono::milliseconds(300)},
  };
  int day = 0;
  for (const auto& row : rows) {
    ++day;
    const std::string saveArgs = nlohmann::ordered_json::array({"daily", 2030, 6, day, row.content}).dump();
    const std::string saved = callOnce("SaveReport", saveArgs, row.readAfter);
    ASSERT_EQ(statusOf(saved), 200) << row.what << ": " << saved.substr(0, 300);
    const std::string savedBody = bodyOf(saved);
    EXPECT_EQ(declaredLength(saved), savedBody.size()) << row.what;
    const auto record = nlohmann::ordered_json::parse(savedBody, nullptr, false);
    ASSERT_TRUE(record.is_object() && record.contains("result")) << row.what << ": " << savedBody.substr(0, 300);
    EXPECT_TRUE(record["result"]["content"] == row.content) << row.what << ": the text saved is the text answered";

    const std::string readArgs = nlohmann::ordered_json::array({record["result"]["fullPath"]}).dump();
    const std::string read = callOnce("ReadReport", readArgs, row.readAfter);
    Result<std::string> whole = dispatchCall(app, "ReadReport", readArgs);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_TRUE(bodyOf(read) == "{\"result\":" + *whole + "}") << row.what << ": the read answer's bytes";
    EXPECT_EQ(declaredLength(read), bodyOf(read).size()) << row.what;
  }
  // Bytes that are not UTF-8, in a file written by another program, and every report at once.
  {
    std::ofstream file(std::filesystem::path(folder.path()) / "2030" / "0630.txt", std::ios::binary);
    file << repeated("a\xff\xe6\x97x\xed\xa0\x80本", 300 * 1024);
  }
  const std::string rangeArgs = R"(["2030-06-01","2030-06-30"])";
  const std::string range = callOnce("ReadReportRange", rangeArgs, std::chrono::milliseconds(0));
  Result<std::string> wholeRange = dispatchCall(app, "ReadReportRange", rangeArgs);
  ASSERT_TRUE(wholeRange) << wholeRange.error().message;
  EXPECT_NE(wholeRange->find("\xef\xbf\xbd"), std::string::npos) << "the bad bytes answered as U+FFFD";
  EXPECT_TRUE(bodyOf(range) == "{\"result\":" + *wholeRange + "}") << "the range answer's bytes";
  EXPECT_EQ(declaredLength(range), bodyOf(range).size());

  server.stop();
  serving.thread.join();
  EXPECT_TRUE(served) << served.error().message;
}

}  // namespace
}  // namespace tomeliq
