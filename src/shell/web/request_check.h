#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tomeliq {

// A head past this many header lines, or this many bytes, is too large to take (431).
inline constexpr size_t kMaxHeaderFields = 100;
inline constexpr size_t kMaxHeadBytes = 16 * 1024;
// The trailer lines of a chunked body, all together, and the extensions of one chunk: they are
// read and dropped.
inline constexpr size_t kMaxTrailerBytes = 8 * 1024;
inline constexpr size_t kMaxChunkExtensions = 1024;

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

// The refusal for a header line named `name` after the `earlier` lines of its head, judged
// before its value is read, or 0: 400 for a name that is not a token, or a second Host or
// Transfer-Encoding line (two of those read as "chunked, chunked"); 431 past kMaxHeaderFields.
[[nodiscard]] int headerNameRefusal(std::string_view name, const HeaderLines& earlier);

// The refusal once its value is read, or 0: 400 for a value with a control byte, or a second
// Content-Length, Content-Type or X-Tomeliq-Token line whose value differs from the first, as
// two readers could take either.
[[nodiscard]] int headerValueRefusal(std::string_view name, std::string_view value, const HeaderLines& earlier);

// The refusal for a whole head, or 0: 505 for a version other than 1.x; 400 for an HTTP/1.1
// head without a Host line, or a transfer coding on HTTP/1.0 (which has none); 501 for a
// transfer coding other than chunked.
struct HeadShape {
  int majorVersion = 1;
  int minorVersion = 1;
  bool hasHost = false;
  bool transferCoded = false;
  bool chunked = false;
};
[[nodiscard]] int headRefusal(const HeadShape& head);

// What the web shell knows of a request once its headers have arrived.
struct RequestHead {
  std::string_view verb;         // "GET", "POST", ...
  std::string_view path;         // without the query
  std::string_view host;         // the host the request names (HttpRequest::host), empty when absent
  std::string_view token;        // the X-Tomeliq-Token header, empty when absent
  std::string_view contentType;  // empty when absent
  uint64_t declaredLength = 0;   // the Content-Length, 0 when absent (a chunked body counts as it comes)
};

// What a request must match to be served.
struct RequestRules {
  int port = 0;
  std::string_view token;
  std::function<bool(std::string_view path)> isPageFile;
  std::function<bool(std::string_view method)> isBoundMethod;
  uint64_t maxBody = UINT64_MAX;  // the largest body taken
};

inline constexpr std::string_view kCallPathPrefix = "/api/call/";
// The page's stream of events from the backend; a GET that holds the token like a call.
inline constexpr std::string_view kEventStreamPath = "/api/events";

// The refusal for a request, decided before its body is read, or 0 when it may go on:
// 403 for a Host other than this server (a page on another site that resolves to us) or,
// on a call, a missing or wrong token; 404 for a path that is neither a page file nor a bound
// method nor the event stream; 405 for a verb the path does not take (and OPTIONS *, as no
// verb asks nothing of a path here); 415 for a call whose
// body is not JSON; then 413 for a declared body over the limit, before a byte of it is read.
// The event stream needs the token as a call does.
[[nodiscard]] int refusalStatus(const RequestHead& head, const RequestRules& rules);

}  // namespace tomeliq
