#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tomeliq {

// How the body after a head is framed.
enum class BodyFraming { none, length, chunked };

// A request head as the web server reads it: HTTP/1.0 and 1.1 (a later 1.x is read as 1.1),
// targets in origin form, absolute form (http only) or `*` for OPTIONS.
struct HttpRequest {
  std::string method;
  std::string path;   // the target's path, as sent (not decoded); "*" for OPTIONS *
  std::string query;  // after the '?', without it
  // The host the request names: the target's authority in absolute form (which then stands
  // for the Host header), else the Host header; empty when neither is there.
  std::string host;
  int minorVersion = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // values trimmed of spaces
  BodyFraming framing = BodyFraming::none;
  uint64_t contentLength = 0;  // the Content-Length given
  bool keepAlive = true;       // what the client asked for (its version and Connection header)

  // The value of the header `name` (any case), empty when absent.
  [[nodiscard]] std::string_view header(std::string_view name) const;
};

// Reads the requests of one connection as their bytes arrive, in pieces of any size: llhttp
// parses, and the rules of request_check.h are held on top of it, so that a head is refused
// before anything of its body is read.
class RequestReader {
 public:
  enum class State { more, done, refused };
  struct Step {
    State state = State::more;
    size_t consumed = 0;  // of the input; when done, what follows is the body, or the next request
    int status = 0;       // when refused: the answer's status (400, 413, 431, 501, 505)
  };

  // `maxBody`: the largest chunked body taken, counted in data bytes (a declared length is
  // judged by request_check).
  explicit RequestReader(uint64_t maxBody);
  ~RequestReader();
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  // Reads bytes of the next head; done once it is whole, when request() holds it.
  [[nodiscard]] Step readHead(std::string_view bytes);
  // Whether a head has begun: bytes past the empty lines a client may send between requests.
  [[nodiscard]] bool headBegun() const;
  [[nodiscard]] const HttpRequest& request() const;

  // Reads bytes of the body the head framed, appending its data to `body`; done once it is
  // whole (at once for a request without one), and the reader then waits for the next head.
  [[nodiscard]] Step readBody(std::string_view bytes, std::string& body);

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

// Whether `a` and `b` are the same apart from the case of ASCII letters.
[[nodiscard]] bool sameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tomeliq
