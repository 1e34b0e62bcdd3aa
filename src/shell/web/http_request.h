#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tomeliq {

// Headers past this many make a head too large to take (431).
inline constexpr size_t kMaxHeaderFields = 100;

// How the body after a head is framed.
enum class BodyFraming { none, length, chunked };

// A request head as the web server reads it: strict HTTP/1.0 and 1.1, origin-form targets.
struct HttpRequest {
  std::string method;
  std::string path;   // the target before any '?', as sent (not decoded)
  std::string query;  // after the '?', without it
  int minorVersion = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // values trimmed of spaces
  BodyFraming framing = BodyFraming::none;
  // The Content-Length given; UINT64_MAX when it is too long a number to hold.
  uint64_t contentLength = 0;
  bool keepAlive = true;  // what the client asked for (its version and Connection header)

  // The value of the header `name` (any case), empty when absent.
  [[nodiscard]] std::string_view header(std::string_view name) const;
};

struct ParsedHead {
  // 0 when the head may be served, else the status to refuse it with: 400 for a head that is
  // not well formed, that frames its body two ways, or an HTTP/1.1 head without exactly one Host, 431 for too many header lines, 501 for
  // a transfer coding other than chunked, 505 for an HTTP version other than 1.0 and 1.1.
  int refusal = 0;
  HttpRequest request;
};

// Reads `head`: the request line and header lines, each ended by CRLF, then the blank line.
[[nodiscard]] ParsedHead parseRequestHead(std::string_view head);

// Whether `c` may stand in a method or a header name (an RFC 9110 token).
[[nodiscard]] bool isTokenChar(char c);

// Whether `a` and `b` are the same apart from the case of ASCII letters.
[[nodiscard]] bool sameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tomeliq
