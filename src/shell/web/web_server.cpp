#include "shell/web/web_server.h"

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <semaphore>
#include <string_view>

#include "app/bridge_dispatch.h"
#include "shell/embedded_page.h"
#include "shell/web/bridge_script.h"
#include "shell/web/connection_loop.h"
#include "shell/web/connection_stream.h"
#include "shell/web/event_stream.h"
#include "shell/web/request_check.h"

namespace tomeliq {
namespace {

// A body past this size counts as large: only a few of those are held at once, since each
// lives about twice over while its call runs (the text, then the record answered).
constexpr size_t kLargeBody = 1u << 20;
constexpr std::ptrdiff_t kLargeBodiesAtOnce = 4;

// The library's own reading of a request on a connection that our loop has accepted and whose
// head it has gathered; the library's accept loop and thread pool are not used.
class RequestServer final : public httplib::Server {
 public:
  bool serveRequest(httplib::Stream& stream, bool closeAfter, bool& closed) {
    return process_request(stream, closeAfter, closed, nullptr);
  }
  // The library ends every answer sent from a provider, a call's included, once this is unset;
  // it is set for good, so that the answers of running calls are sent whole after stop().
  void setListening(socket_t socket) { svr_sock_ = socket; }
};

// Holds one of the large-body places from the moment a body turns out large until the call
// has been answered.
class LargeBodyPlace {
 public:
  explicit LargeBodyPlace(std::counting_semaphore<>& places) : places_(places) {}
  ~LargeBodyPlace() {
    if (held_) places_.release();
  }
  LargeBodyPlace(const LargeBodyPlace&) = delete;
  LargeBodyPlace& operator=(const LargeBodyPlace&) = delete;
  void take() {
    if (held_) return;
    places_.acquire();
    held_ = true;
  }

 private:
  std::counting_semaphore<>& places_;
  bool held_ = false;
};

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

// The Content-Length given, when it is a plain number within 19 digits.
std::optional<unsigned long long> declaredLength(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  const std::string length = req.get_header_value("Content-Length");
  if (length.empty() || length.size() > 19 || length.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(length);
}

// A Content-Length over the limit is refused before a byte of the body is read.
bool declaredTooLarge(const httplib::Request& req) {
  if (req.get_header_value("Content-Length").size() > 19) return true;
  std::optional<unsigned long long> length = declaredLength(req);
  return length && *length > kMaxRequestBody;
}

// The answer `{"result":...}` sent from its pieces, so the result text is never copied again.
void setCallAnswer(httplib::Response& res, std::string result) {
  static constexpr std::string_view kHead = "{\"result\":";
  static constexpr std::string_view kTail = "}";
  auto text = std::make_shared<const std::string>(std::move(result));
  const size_t total = kHead.size() + text->size() + kTail.size();
  res.set_content_provider(total, "application/json; charset=utf-8",
                           [text](size_t offset, size_t length, httplib::DataSink& sink) {
                             const std::string_view pieces[] = {kHead, *text, kTail};
                             for (std::string_view piece : pieces) {
                               if (offset >= piece.size()) {
                                 offset -= piece.size();
                                 continue;
                               }
                               size_t n = std::min(length, piece.size() - offset);
                               return sink.write(piece.data() + offset, n);
                             }
                             return false;
                           });
}

}  // namespace

struct WebServer::State {
  App& app;
  std::string token;
  int port = 0;
  std::string indexPage;  // index.html with the bridge inlined
  EventHub events;
  RequestServer server;
  ConnectionLoop connections;
  std::counting_semaphore<> largeBodies{kLargeBodiesAtOnce};

  // The status of the answer just sent on this worker's connection.
  static thread_local int answeredStatus;

  State(App& a, std::string t)
      : app(a),
        token(std::move(t)),
        connections(ConnectionLimits{}, [this](Connection& c, const ConnectionPolicy& policy) {
          ConnectionStream stream(c, policy);
          bool closed = false;
          answeredStatus = 0;
          const bool answered = server.serveRequest(stream, policy.stopping.load(), closed);
          if (!answered) return AfterRequest::close;
          // A refusal is sent before the body is read, so the connection cannot carry another.
          if (answeredStatus >= 400) return AfterRequest::drainThenClose;
          return closed ? AfterRequest::close : AfterRequest::keepAlive;
        }) {}
};

thread_local int WebServer::State::answeredStatus = 0;

WebServer::WebServer(App& app, std::string token) : state_(std::make_unique<State>(app, std::move(token))) {
  State& s = *state_;
  s.server.set_logger([](const httplib::Request&, const httplib::Response& res) { State::answeredStatus = res.status; });
  if (const EmbeddedFile* index = findEmbeddedFile("/")) {
    s.indexPage = withBridgeScript(index->bytes, webBridgeScript(boundMethodNames()));
  }

  s.server.set_payload_max_length(kMaxRequestBody);
  // What the Keep-Alive header tells the client; the loop closes idle connections itself.
  s.server.set_keep_alive_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(s.connections.policy().limits.idleTimeout).count());
  s.server.set_keep_alive_max_count(10000);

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
    LargeBodyPlace place(s.largeBodies);
    std::string body;
    if (std::optional<unsigned long long> length = declaredLength(req)) {
      if (*length > kLargeBody) place.take();
      body.reserve(*length);  // at most the limit: a larger one was refused from its head
    }
    bool tooLarge = false;
    bool complete = readContent([&](const char* data, size_t length) {
      if (length > kMaxRequestBody - body.size()) {
        tooLarge = true;
        return false;
      }
      if (body.size() + length > kLargeBody) place.take();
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
    Result<std::string> result = dispatchCallTakingArguments(s.app, req.matches[1].str(), std::move(body));
    res.set_header("Cache-Control", "no-store");
    if (result) {
      setCallAnswer(res, std::move(*result));
    } else {
      res.set_content(errorAnswer(result.error().message), "application/json; charset=utf-8");
    }
  });
}

WebServer::~WebServer() = default;

Result<int> WebServer::bind(int port) {
  State& s = *state_;
  Result<int> bound = s.connections.bind(port);
  if (!bound) return bound;
  s.port = *bound;
  s.server.setListening(s.connections.listeningSocket());
  return s.port;
}

Status WebServer::run() { return state_->connections.run(); }

EventHub& WebServer::events() { return state_->events; }

void WebServer::stop() {
  // The streams hold worker threads until told to end; the loop waits for those threads.
  state_->events.close();
  state_->connections.stop();
}

}  // namespace tomeliq
