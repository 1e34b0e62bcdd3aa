#include "shell/web/web_server.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <semaphore>
#include <string_view>

#include "app/bridge_dispatch.h"
#include "shell/embedded_page.h"
#include "shell/web/bridge_script.h"
#include "shell/web/connection_loop.h"
#include "shell/web/connection_stream.h"
#include "shell/web/event_stream.h"
#include "shell/web/request_reader.h"
#include "shell/web/http_response.h"
#include "shell/web/request_check.h"

namespace tomeliq {
namespace {

// A body past this size counts as large: only a few of those are held at once, since each
// lives on while its call runs (as the text, then as the record answered).
constexpr size_t kLargeBody = 1u << 20;
constexpr std::ptrdiff_t kLargeBodiesAtOnce = 4;

// Answers up to this size go out in one send with their head.
constexpr size_t kJoinedAnswer = 64 * 1024;

// A larger result is written out in parts of about this size, as the client takes them.
constexpr size_t kAnswerPart = 64 * 1024;

// How often a quiet event stream looks whether its page has closed the connection.
constexpr std::chrono::milliseconds kLeaveCheck{500};

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";
constexpr std::string_view kJson = "application/json; charset=utf-8";

// One of a capped number of places, held from take() until it goes out of scope.
class HeldPlace {
 public:
  explicit HeldPlace(std::counting_semaphore<>& places) : places_(places) {}
  ~HeldPlace() {
    if (held_) places_.release();
  }
  HeldPlace(const HeldPlace&) = delete;
  HeldPlace& operator=(const HeldPlace&) = delete;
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

// Leaves `head` and the body made of `pieces` for the loop to send; small answers leave in one
// piece, a large one without copying its pieces again.
void sendAnswer(ConnectionStream& stream, ResponseHead head, std::vector<AnswerPiece> pieces, bool withBody = true) {
  uint64_t total = 0;
  for (const AnswerPiece& piece : pieces) total += piece.bytes().size();
  head.contentLength = total;
  std::string first = formatResponseHead(head);
  std::vector<AnswerPiece> answer;
  if (withBody && total <= kJoinedAnswer) {
    for (const AnswerPiece& piece : pieces) first.append(piece.bytes());
    pieces.clear();
  }
  answer.emplace_back(std::move(first));
  if (withBody) {
    for (AnswerPiece& piece : pieces) answer.push_back(std::move(piece));
  }
  stream.answer(std::move(answer));
}

AnswerPiece text(std::string_view bytes) { return AnswerPiece::lasting(bytes); }

template <typename... Pieces>
std::vector<AnswerPiece> pieces(Pieces&&... each) {
  std::vector<AnswerPiece> out;
  out.reserve(sizeof...(each));
  (out.push_back(std::forward<Pieces>(each)), ...);
  return out;
}

ResponseHead headOf(int status, std::string_view contentType, bool keepAlive = false, int keepAliveSeconds = 0) {
  ResponseHead head;
  head.status = status;
  head.contentType = contentType;
  head.keepAlive = keepAlive;
  head.keepAliveSeconds = keepAliveSeconds;
  return head;
}

// Reads the body that `request` frames into `arguments`, a piece at a time; answers 0, or the
// status to refuse it with (400, 413), or -1 when the client went away or stalled.
int readBody(ConnectionStream& stream, RequestReader& reader, const HttpRequest& request, HeldPlace& place,
             CallArgumentsReader& arguments) {
  if (request.framing == BodyFraming::length && request.contentLength > kLargeBody) place.take();
  std::string piece;
  for (;;) {
    RequestReader::Step step = reader.readBody(stream.buffered(), piece);
    stream.consume(step.consumed);
    arguments.take(piece);
    piece.clear();
    if (arguments.size() > kLargeBody) place.take();
    if (step.state == RequestReader::State::refused) return step.status;
    if (step.state == RequestReader::State::done) return 0;
    if (!stream.fill()) return -1;
  }
}

// Leaves `{"result":...}` for the loop to send: a small one at once with its head, a larger one
// written out part by part as the client takes it, so that a long text in it is never held
// twice (as itself and escaped).
void sendResult(ConnectionStream& stream, ResponseHead head, JsonPieces result) {
  JsonPieces answer(std::string("{\"result\":"));
  answer.append(std::move(result));
  answer.push_back('}');
  head.contentLength = answer.size();
  if (*head.contentLength <= kJoinedAnswer) {
    std::string whole = formatResponseHead(head);
    whole.append(answer.joined());
    stream.answer(pieces(AnswerPiece(std::move(whole))));
    return;
  }
  // Held in place: each part is a view into the reader.
  auto parts = std::make_unique<JsonPieces::Reader>(std::move(answer), kAnswerPart);
  stream.answer(pieces(AnswerPiece(formatResponseHead(head)),
                       AnswerPiece::made([parts = std::move(parts)] { return parts->next(); })));
}

// Ends a request that has no body, so that the reader takes the next head.
bool endBodyless(RequestReader& reader) {
  std::string none;
  return reader.readBody({}, none).state == RequestReader::State::done;
}

}  // namespace

struct WebServer::State {
  App& app;
  std::string token;
  int port = 0;
  std::string indexPage;  // index.html with the bridge inlined
  EventHub events;
  ConnectionLoop connections;
  mutable std::mutex activityMutex;
  CallActivity activity{0, std::chrono::steady_clock::now()};
  // Taken from the moment a call's body turns out large until the call has been answered.
  std::counting_semaphore<> largeBodies{kLargeBodiesAtOnce};
  State(App& a, std::string t)
      : app(a),
        token(std::move(t)),
        connections(ConnectionLimits{.maxBody = kMaxRequestBody}, [this](Connection& c, const ConnectionPolicy& policy) {
          return serve(c, policy);
        }) {}

  int keepAliveSeconds() const {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(connections.policy().limits.idleTimeout).count());
  }

  // A refusal is sent before the body is read, so the connection cannot carry another.
  AfterRequest refuse(ConnectionStream& stream, int status, std::string_view allow = {}) {
    ResponseHead head = headOf(status, kPlainText);
    if (!allow.empty()) head.headers.emplace_back("Allow", allow);
    sendAnswer(stream, std::move(head), pieces(text(reasonPhrase(status))));
    return AfterRequest::drainThenClose;
  }

  AfterRequest serve(Connection& c, const ConnectionPolicy& policy) {
    ConnectionStream stream(c, policy);
    // The loop hands over a connection whose reader holds a whole head.
    if (c.headRefusal != 0) return refuse(stream, c.headRefusal);
    const HttpRequest& request = c.reader->request();

    RequestRules rules{
        port,
        token,
        [](std::string_view path) { return findEmbeddedFile(path) != nullptr; },
        isBoundMethod,
        kMaxRequestBody,
    };
    RequestHead judged{request.method, request.path, request.host, request.header("X-Tomeliq-Token"),
                       request.header("Content-Type"), request.contentLength};
    if (int status = refusalStatus(judged, rules); status != 0) {
      std::string_view allow;
      if (status == 405) {
        allow = request.path.starts_with(kCallPathPrefix) ? "POST"
                : request.path == kEventStreamPath        ? "GET"
                : request.path == "*"                     ? "GET, HEAD, POST"
                                                          : "GET, HEAD";
      }
      return refuse(stream, status, allow);
    }
    const bool keepAlive = request.keepAlive && !policy.stopping.load();

    if (request.path == kEventStreamPath) return streamEvents(stream, request);
    if (request.path.starts_with(kCallPathPrefix)) return answerCall(stream, *c.reader, request, keepAlive);

    // A page file. A body sent with it is not read, so the connection ends after the answer.
    const bool bodyLeft = request.framing != BodyFraming::none;
    if (!bodyLeft) (void)endBodyless(*c.reader);
    const EmbeddedFile* file = findEmbeddedFile(request.path);
    std::string_view bytes = file == findEmbeddedFile("/") ? std::string_view(indexPage) : file->bytes;
    ResponseHead head = headOf(200, file->mediaType, keepAlive && !bodyLeft, keepAliveSeconds());
    head.headers = {{"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}};
    sendAnswer(stream, std::move(head), pieces(text(bytes)), request.method != "HEAD");
    if (bodyLeft) return AfterRequest::drainThenClose;
    return keepAlive ? AfterRequest::keepAlive : AfterRequest::close;
  }

  // Counts one call from its dispatch until its answer has been sent.
  class CallCounted {
   public:
    explicit CallCounted(State& state) : state_(state) { state_.changeActivity(+1); }
    ~CallCounted() { state_.changeActivity(-1); }
    CallCounted(const CallCounted&) = delete;
    CallCounted& operator=(const CallCounted&) = delete;

   private:
    State& state_;
  };
  void changeActivity(int step) {
    std::lock_guard lock(activityMutex);
    activity.running = step > 0 ? activity.running + 1 : activity.running - 1;
    activity.lastChange = std::chrono::steady_clock::now();
  }

  AfterRequest answerCall(ConnectionStream& stream, RequestReader& reader, const HttpRequest& request, bool keepAlive) {
    HeldPlace place(largeBodies);
    CallArgumentsReader arguments;
    // A client that waits to be told its body is wanted (curl does, for large ones).
    if (request.framing != BodyFraming::none && sameIgnoringCase(request.header("Expect"), "100-continue") &&
        !stream.write("HTTP/1.1 100 Continue\r\n\r\n")) {
      return AfterRequest::close;
    }
    const int bodyStatus = readBody(stream, reader, request, place, arguments);
    if (bodyStatus < 0) return AfterRequest::close;
    if (bodyStatus > 0) return refuse(stream, bodyStatus);

    const std::string method = request.path.substr(kCallPathPrefix.size());
    const CallCounted counted(*this);
    Result<JsonPieces> result = dispatchReadCall(app, method, std::move(arguments));
    ResponseHead head = headOf(200, kJson, keepAlive, keepAliveSeconds());
    head.headers = {{"Cache-Control", "no-store"}};
    if (result) {
      sendResult(stream, std::move(head), *std::move(result));
    } else {
      sendAnswer(stream, std::move(head), pieces(AnswerPiece(errorAnswer(result.error().message))));
    }
    return keepAlive ? AfterRequest::keepAlive : AfterRequest::close;
  }

  // Lasts as long as the page, or until the server stops: nothing that bounds how long a
  // request may take applies here (the heartbeat shows it is alive).
  AfterRequest streamEvents(ConnectionStream& stream, const HttpRequest& request) {
    std::unique_ptr<EventHub::Subscription> subscription = events.open();
    if (!subscription) {
      ResponseHead head = headOf(503, kPlainText);
      head.headers = {{"Cache-Control", "no-store"}};
      sendAnswer(stream, std::move(head), pieces(text("Too many event streams")));
      return request.framing == BodyFraming::none ? AfterRequest::close : AfterRequest::drainThenClose;
    }
    ResponseHead head = headOf(200, "text/event-stream");
    head.contentLength = std::nullopt;
    head.headers = {{"Cache-Control", "no-store"}};
    if (!stream.write(formatResponseHead(head))) return AfterRequest::close;
    // A page that went away is noticed within kLeaveCheck, not only when the next heartbeat
    // fails to go out: the Windows program ends once no page holds a stream.
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastSent = Clock::now();
    for (;;) {
      std::optional<std::string> frames = subscription->next(kLeaveCheck);
      if (!frames) {
        (void)stream.write(chunkOf({}));
        return AfterRequest::close;
      }
      if (*frames == EventHub::kAliveFrame) {
        if (stream.peerLeft()) return AfterRequest::close;
        if (Clock::now() - lastSent < EventHub::kHeartbeat) continue;
      }
      if (!stream.write(chunkOf(*frames))) return AfterRequest::close;
      lastSent = Clock::now();
    }
  }
};

WebServer::WebServer(App& app, std::string token) : state_(std::make_unique<State>(app, std::move(token))) {
  if (const EmbeddedFile* index = findEmbeddedFile("/")) {
    state_->indexPage = withBridgeScript(index->bytes, webBridgeScript(boundMethodNames()));
  }
}

WebServer::~WebServer() = default;

Result<int> WebServer::bind(int port) {
  State& s = *state_;
  Result<int> bound = s.connections.bind(port);
  if (!bound) return bound;
  s.port = *bound;
  return s.port;
}

Status WebServer::run() { return state_->connections.run(); }

EventHub& WebServer::events() { return state_->events; }

WebServer::CallActivity WebServer::callActivity() const {
  std::lock_guard lock(state_->activityMutex);
  return state_->activity;
}

void WebServer::stop() {
  // The streams hold worker threads until told to end; the loop waits for those threads.
  state_->events.close();
  state_->connections.stop();
}

}  // namespace tomeliq
