#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tomeliq {

// What the web shell knows of a request once its headers have arrived.
struct RequestHead {
  std::string_view verb;         // "GET", "POST", ...
  std::string_view path;         // without the query
  std::string_view host;         // the Host header, empty when absent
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
// method nor the event stream; 405 for a verb the path does not take; 415 for a call whose
// body is not JSON; then 413 for a declared body over the limit, before a byte of it is read.
// The event stream needs the token as a call does.
[[nodiscard]] int refusalStatus(const RequestHead& head, const RequestRules& rules);

}  // namespace tomeliq
