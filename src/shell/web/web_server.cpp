#include "shell/web/web_server.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/bridge_dispatch.h"
#include "shell/embedded_page.h"
#include "shell/web/bridge_script.h"
#include "shell/web/event_stream.h"
#include "shell/web/request_check.h"

namespace tomeliq {
namespace {

// Calls may wait on one another (a save behind a rename of the same report), and a browser
// keeps several connections open, so there are threads enough for both.
constexpr size_t kWorkerThreads = 32;

bool isBoundMethod(std::string_view name) {
  for (const std::string& bound : boundMethodNames()) {
    if (bound == name) return true;
  }
  return false;
}

std::string errorAnswer(const std::string& message) {
  nlohmann::json answer = {{"error", message}};
  // A system message may quote a path that is not valid UTF-8; it still reaches the page.
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* reasonText(int status) {
  switch (status) {
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    default: return "Refused";
  }
}

// A Content-Length over the limit is refused before a byte of the body is read.
bool declaredTooLarge(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return false;
  const std::string length = req.get_header_value("Content-Length");
  if (length.empty() || length.size() > 19 || length.find_first_not_of("0123456789") != std::string::npos) {
    return length.size() > 19;
  }
  return std::stoull(length) > kMaxRequestBody;
}

}  // namespace

struct WebServer::State {
  App& app;
  std::string token;
  int port = 0;
  std::string indexPage;  // index.html with the bridge inlined
  EventHub events;
  httplib::Server server;

  State(App& a, std::string t) : app(a), token(std::move(t)) {}
};

WebServer::WebServer(App& app, std::string token) : state_(std::make_unique<State>(app, std::move(token))) {
  State& s = *state_;
  if (const EmbeddedFile* index = findEmbeddedFile("/")) {
    s.indexPage = withBridgeScript(index->bytes, webBridgeScript(boundMethodNames()));
  }

  s.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  s.server.set_payload_max_length(kMaxRequestBody);
  // Small answers on a kept-alive connection: without these, each call waits on delayed ACKs
  // (about 40 ms) and every fifth one opens a new connection.
  s.server.set_tcp_nodelay(true);
  s.server.set_keep_alive_max_count(10000);
  // Only SO_REUSEADDR: the library's default SO_REUSEPORT would let a second server share our
  // port (and its connections) instead of failing to start.
  s.server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  // Everything that can be judged from the headers is judged here, before a body is read.
  s.server.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
    std::string host = req.get_header_value("Host");
    std::string token = req.get_header_value("X-Tomeliq-Token");
    std::string contentType = req.get_header_value("Content-Type");
    RequestRules rules{
        s.port,
        s.token,
        [](std::string_view path) { return findEmbeddedFile(path) != nullptr; },
        isBoundMethod,
    };
    int status = refusalStatus(RequestHead{req.method, req.path, host, token, contentType}, rules);
    if (status == 0 && declaredTooLarge(req)) status = 413;
    if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
    res.status = status;
    if (status == 405) {
      const bool post = req.path.starts_with(kCallPathPrefix);
      res.set_header("Allow", post ? "POST" : req.path == kEventStreamPath ? "GET" : "GET, HEAD");
    }
    res.set_content(reasonText(status), "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });

  // Before the page files' catch-all, which would take the path otherwise.
  s.events.mount(s.server);

  s.server.Get(".*", [&s](const httplib::Request& req, httplib::Response& res) {
    const EmbeddedFile* file = findEmbeddedFile(req.path);
    if (file == nullptr) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
    std::string_view bytes = file == findEmbeddedFile("/") ? std::string_view(s.indexPage) : file->bytes;
    // Served from a provider of known length, which the library sends as is: compressing for a
    // loopback peer only costs time (brotli takes milliseconds per file).
    res.set_content_provider(bytes.size(), std::string(file->mediaType),
                             [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                               return sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
                             });
  });

  s.server.Post("/api/call/([A-Za-z]+)", [&s](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader& readContent) {
    // Read here, with our own limit: the library does not bound a chunked body.
    std::string body;
    bool tooLarge = false;
    bool complete = readContent([&](const char* data, size_t length) {
      if (length > kMaxRequestBody - body.size()) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (tooLarge) {
      res.status = 413;
      res.set_content(reasonText(413), "text/plain; charset=utf-8");
      return;
    }
    if (!complete) {
      res.status = 400;
      return;
    }
    Result<std::string> result = dispatchCall(s.app, req.matches[1].str(), body);
    std::string answer = result ? "{\"result\":" + *result + "}" : errorAnswer(result.error().message);
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer, "application/json; charset=utf-8");
  });
}

WebServer::~WebServer() = default;

Result<int> WebServer::bind(int port) {
  State& s = *state_;
  errno = 0;
  if (port == 0) {
    int bound = s.server.bind_to_any_port("127.0.0.1");
    if (bound <= 0) return fail(std::string("listen 127.0.0.1: ") + std::strerror(errno ? errno : EADDRNOTAVAIL));
    s.port = bound;
  } else {
    if (!s.server.bind_to_port("127.0.0.1", port)) {
      return fail("listen 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno ? errno : EADDRINUSE));
    }
    s.port = port;
  }
  return s.port;
}

Status WebServer::run() {
  if (!state_->server.listen_after_bind()) return fail("the web server stopped unexpectedly");
  return {};
}

EventHub& WebServer::events() { return state_->events; }

void WebServer::stop() {
  // The streams hold worker threads until told to end; the server waits for those threads.
  state_->events.close();
  state_->server.stop();
}

}  // namespace tomeliq
