#include "shell/web/request_reader.h"

#include <llhttp.h>

#include <algorithm>
#include <cstring>

#include "shell/web/request_check.h"

namespace tomeliq {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

enum class Phase { head, body, between };

}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameIgnoringCase(key, name)) return value;
  }
  return {};
}

struct RequestReader::Parser {
  llhttp_t llhttp{};
  uint64_t maxBody;
  Phase phase = Phase::between;
  HttpRequest request;
  std::string target;
  std::string name;
  std::string value;
  size_t headBytes = 0;
  size_t lineEnds = 0;     // CRLFs in the head after its request line began
  bool lineEndsBare = false;  // a CR or an LF without the other
  bool afterCr = false;
  bool begun = false;
  bool sawVersion = false;  // a request line without one is HTTP/0.9's, which we do not take
  std::string* body = nullptr;
  uint64_t bodyBytes = 0;
  size_t trailerBytes = 0;
  size_t extensionBytes = 0;  // of the chunk whose size line is being read
  int status = 0;  // our refusal, once a callback gave one

  explicit Parser(uint64_t limit) : maxBody(limit) {
    llhttp_init(&llhttp, HTTP_REQUEST, &settings());
    llhttp.data = this;
  }

  static Parser& of(llhttp_t* p) { return *static_cast<Parser*>(p->data); }

  int refuse(int code) {
    status = code;
    return HPE_USER;
  }

  void startHead() {
    phase = Phase::head;
    request = HttpRequest{};
    target.clear();
    headBytes = 0;
    lineEnds = 0;
    lineEndsBare = false;
    afterCr = false;
    begun = false;
    sawVersion = false;
  }

  static int onUrl(llhttp_t* p, const char* at, size_t n) {
    of(p).target.append(at, n);
    return 0;
  }
  static int onVersion(llhttp_t* p, const char*, size_t) {
    of(p).sawVersion = true;
    return 0;
  }
  static int onField(llhttp_t* p, const char* at, size_t n) {
    Parser& self = of(p);
    self.name.append(at, n);
    return self.phase == Phase::head ? 0 : self.trailer(n);
  }
  static int onFieldComplete(llhttp_t* p) {
    Parser& self = of(p);
    if (self.phase != Phase::head) {
      // A trailer line is read past, but it must be a field.
      const int refusal = headerNameRefusal(self.name, {});
      self.name.clear();
      return refusal != 0 ? self.refuse(refusal) : 0;
    }
    if (int refusal = headerNameRefusal(self.name, self.request.headers); refusal != 0) return self.refuse(refusal);
    // NOTE: llhttp refuses any second Content-Length, even one with the same value, which the
    // RFC lets a server take: it is let through here, and headerValueRefusal compares the values.
    if (sameIgnoringCase(self.name, "content-length") && (p->flags & F_CONTENT_LENGTH) != 0) {
      p->flags &= static_cast<uint16_t>(~F_CONTENT_LENGTH);
      p->content_length = 0;
    }
    return 0;
  }
  static int onValue(llhttp_t* p, const char* at, size_t n) {
    Parser& self = of(p);
    if (self.phase != Phase::head) return self.trailer(n);
    self.value.append(at, n);
    return 0;
  }
  static int onValueComplete(llhttp_t* p) {
    Parser& self = of(p);
    if (self.phase != Phase::head) return 0;
    std::string_view value = trimSpaces(self.value);
    if (int refusal = headerValueRefusal(self.name, value, self.request.headers); refusal != 0) {
      return self.refuse(refusal);
    }
    self.request.headers.emplace_back(std::move(self.name), std::string(value));
    self.name.clear();
    self.value.clear();
    return 0;
  }
  static int onHeadersComplete(llhttp_t* p) {
    Parser& self = of(p);
    if (self.phase != Phase::head) return 0;
    HttpRequest& r = self.request;
    const std::string_view coding = r.header("transfer-encoding");
    bool hasHost = false;
    bool transferCoded = false;
    for (const auto& [key, value] : r.headers) {
      hasHost = hasHost || sameIgnoringCase(key, "host");
      transferCoded = transferCoded || sameIgnoringCase(key, "transfer-encoding");
    }
    if (!self.sawVersion) return self.refuse(400);
    const HeadShape shape{p->http_major, p->http_minor, hasHost, transferCoded, sameIgnoringCase(coding, "chunked")};
    if (int refusal = headRefusal(shape); refusal != 0) return self.refuse(refusal);
    r.minorVersion = std::min<int>(p->http_minor, 1);
    r.method = llhttp_method_name(static_cast<llhttp_method_t>(p->method));
    if (!self.readTarget()) return self.refuse(400);
    if (shape.chunked) {
      r.framing = BodyFraming::chunked;
    } else if ((p->flags & F_CONTENT_LENGTH) != 0) {
      r.contentLength = p->content_length;
      r.framing = r.contentLength > 0 ? BodyFraming::length : BodyFraming::none;
    }
    // A request that changes protocol ends the connection once answered: none is taken.
    r.keepAlive = llhttp_should_keep_alive(p) != 0 && (p->flags & F_UPGRADE) == 0;
    return HPE_PAUSED;  // the body waits until the head has been judged
  }
  static int onChunkExtension(llhttp_t* p, const char*, size_t n) {
    Parser& self = of(p);
    self.extensionBytes += n;
    return self.extensionBytes > kMaxChunkExtensions ? self.refuse(400) : 0;
  }
  static int onChunkHeader(llhttp_t* p) {
    Parser& self = of(p);
    self.extensionBytes = 0;
    // A size over what is left of the limit is refused before its data is read.
    if (p->content_length > self.maxBody - self.bodyBytes) return self.refuse(413);
    return 0;
  }
  static int onBody(llhttp_t* p, const char* at, size_t n) {
    Parser& self = of(p);
    self.bodyBytes += n;
    if (self.body != nullptr) self.body->append(at, n);
    return 0;
  }
  static int onMessageComplete(llhttp_t* p) {
    of(p).phase = Phase::between;
    return HPE_PAUSED;
  }

  int trailer(size_t n) {
    trailerBytes += n;
    return trailerBytes > kMaxTrailerBytes ? refuse(400) : 0;
  }

  // Origin form, absolute form (whose authority is the host judged) or * for OPTIONS.
  bool readTarget() {
    HttpRequest& r = request;
    std::string_view rest = target;
    if (rest == "*") {
      r.path = "*";
      r.host = r.header("host");
      return r.method == "OPTIONS";
    }
    if (!rest.starts_with('/')) {
      constexpr std::string_view kScheme = "http://";
      if (rest.size() <= kScheme.size() || !sameIgnoringCase(rest.substr(0, kScheme.size()), kScheme)) return false;
      rest.remove_prefix(kScheme.size());
      const size_t end = std::min(rest.find('/'), rest.find('?'));
      r.host = rest.substr(0, end);
      if (r.host.empty()) return false;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    } else {
      r.host = r.header("host");
    }
    const size_t question = rest.find('?');
    r.path = rest.substr(0, question);
    if (r.path.empty()) r.path = "/";
    if (question != std::string_view::npos) r.query = rest.substr(question + 1);
    return true;
  }

  static const llhttp_settings_t& settings() {
    static const llhttp_settings_t table = [] {
      llhttp_settings_t s;
      llhttp_settings_init(&s);
      s.on_url = &Parser::onUrl;
      s.on_version = &Parser::onVersion;
      s.on_header_field = &Parser::onField;
      s.on_header_field_complete = &Parser::onFieldComplete;
      s.on_header_value = &Parser::onValue;
      s.on_header_value_complete = &Parser::onValueComplete;
      s.on_headers_complete = &Parser::onHeadersComplete;
      s.on_chunk_extension_name = &Parser::onChunkExtension;
      s.on_chunk_extension_value = &Parser::onChunkExtension;
      s.on_chunk_header = &Parser::onChunkHeader;
      s.on_body = &Parser::onBody;
      s.on_message_complete = &Parser::onMessageComplete;
      return s;
    }();
    return table;
  }

  // llhttp takes a lone LF in some places, when it comes in a piece of its own.
  void countLineEnds(std::string_view bytes) {
    for (char c : bytes) {
      if (c == '\n') {
        lineEndsBare = lineEndsBare || !afterCr;
        ++lineEnds;
      } else if (afterCr) {
        lineEndsBare = true;
      }
      afterCr = c == '\r';
    }
  }

  // The status for an error llhttp stopped at; ours, when a callback refused.
  int statusFor(llhttp_errno_t error) const {
    if (status != 0) return status;
    switch (error) {
      case HPE_INVALID_VERSION: return llhttp.http_major != 1 ? 505 : 400;
      case HPE_INVALID_TRANSFER_ENCODING: return 501;
      default: return 400;
    }
  }

  // Runs llhttp over `bytes`; answers how many it took and its error (HPE_PAUSED at a pause).
  std::pair<size_t, llhttp_errno_t> execute(std::string_view bytes) {
    llhttp_errno_t error = llhttp_execute(&llhttp, bytes.data(), bytes.size());
    if (error == HPE_OK) return {bytes.size(), error};
    const char* at = llhttp_get_error_pos(&llhttp);
    const size_t taken = at == nullptr ? 0 : static_cast<size_t>(at - bytes.data());
    if (error == HPE_PAUSED) llhttp_resume(&llhttp);
    return {taken, error};
  }

  // NOTE: llhttp refuses a minor version past 1, which the RFC asks a server to read as the
  // highest it has: the request line is read again as HTTP/1.1, and what follows goes on.
  bool readAsLaterMinor(llhttp_errno_t error) {
    if (error != HPE_INVALID_VERSION || llhttp.http_major != 1 || llhttp.http_minor < 2 ||
        std::strcmp(llhttp_get_error_reason(&llhttp), "Invalid HTTP version") != 0) {
      return false;
    }
    const std::string line = std::string(llhttp_method_name(static_cast<llhttp_method_t>(llhttp.method))) + " " +
                             target + " HTTP/1.1";
    llhttp_init(&llhttp, HTTP_REQUEST, &settings());
    llhttp.data = this;
    target.clear();
    return llhttp_execute(&llhttp, line.data(), line.size()) == HPE_OK;
  }
};

RequestReader::RequestReader(uint64_t maxBody) : parser_(std::make_unique<Parser>(maxBody)) {}

RequestReader::~RequestReader() = default;

RequestReader::Step RequestReader::readHead(std::string_view bytes) {
  Parser& p = *parser_;
  if (p.phase == Phase::between) p.startHead();
  size_t taken = 0;
  // The empty lines a client may send between requests are no part of the head.
  while (!p.begun && taken < bytes.size() && (bytes[taken] == '\r' || bytes[taken] == '\n')) ++taken;
  p.begun = p.begun || taken < bytes.size();
  std::string_view head = bytes.substr(taken);
  // Past the limit the head is refused, so no more than one byte over it is ever read.
  const size_t room = kMaxHeadBytes + 1 - std::min(p.headBytes, kMaxHeadBytes + 1);
  if (head.size() > room) head = head.substr(0, room);
  auto [used, error] = p.execute(head);
  if (error == HPE_INVALID_VERSION && p.readAsLaterMinor(error)) {
    auto [more, next] = p.execute(head.substr(used));
    used += more;
    error = next;
  }
  p.countLineEnds(head.substr(0, used));
  p.headBytes += used;
  taken += used;
  if (error == HPE_PAUSED && p.phase == Phase::head) {
    // Each line ends with CRLF, and a head with more lines than its header lines and request
    // line is folded: obsolete, and read by others as more lines.
    if (p.lineEndsBare || p.lineEnds != p.request.headers.size() + 2) return {State::refused, taken, 400};
    if (p.headBytes > kMaxHeadBytes) return {State::refused, taken, 431};
    return {State::done, taken, 0};
  }
  if (error != HPE_OK) return {State::refused, taken, p.statusFor(error)};
  if (p.headBytes > kMaxHeadBytes) return {State::refused, taken, 431};
  return {State::more, taken, 0};
}

bool RequestReader::headBegun() const { return parser_->begun; }

const HttpRequest& RequestReader::request() const { return parser_->request; }

RequestReader::Step RequestReader::readBody(std::string_view bytes, std::string& body) {
  Parser& p = *parser_;
  if (p.phase == Phase::head) {
    p.phase = Phase::body;
    p.bodyBytes = 0;
    p.trailerBytes = 0;
  }
  p.body = &body;
  auto [used, error] = p.execute(bytes);
  p.body = nullptr;
  if (error == HPE_PAUSED && p.phase == Phase::between) return {State::done, used, 0};
  if (error != HPE_OK) return {State::refused, used, p.statusFor(error)};
  return {State::more, used, 0};
}

}  // namespace tomeliq
