/*
 * Decides whether a request may be served, giving 0 to go on or the HTTP status to refuse it with.
 * The header checks run line by line while the head is being read, name before value, each against
 * the lines already kept. headRefusal then judges the version and framing of the whole head, and
 * refusalStatus judges host, path, verb, token and body size. Nothing is stored here between
 * calls, so the caller passes in the earlier lines and the rules.
 */
#include "shell/web/request_check.h"

#include "shell/bridge/session_token.h"

namespace tomeliq {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The port must be written out and match to the digit. For port 8080, "localhost:8080" leaves
// "localhost:" and passes, while "localhost:18080" leaves "localhost:1", which has no colon at its
// end, and fails.
bool isOwnHost(std::string_view host, int port) {
  const std::string digits = std::to_string(port);
  if (host.size() <= digits.size() || !host.ends_with(digits)) return false;
  std::string_view name = host.substr(0, host.size() - digits.size());
  if (!name.ends_with(':')) return false;
  name.remove_suffix(1);
  return name == "127.0.0.1" || equalsIgnoringCase(name, "localhost");
}

bool isJson(std::string_view contentType) {
  // Parameters are dropped: "application/json; charset=utf-8" is cut at the semicolon. Without
  // one, find gives npos and substr keeps the whole text.
  std::string_view mediaType = contentType.substr(0, contentType.find(';'));
  return equalsIgnoringCase(trimSpaces(mediaType), "application/json");
}

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return kMarks.find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isTokenChar(c)) return false;
  }
  return true;
}

// A field value may hold tabs, spaces and any byte but controls.
bool isValueChar(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with 0x20.
  const auto u = static_cast<unsigned char>(c);
  return c == '\t' || (u >= 0x20 && u != 0x7f);
}

bool holds(const HeaderLines& lines, std::string_view name) {
  for (const auto& [key, value] : lines) {
    if (equalsIgnoringCase(key, name)) return true;
  }
  return false;
}

// The headers whose meaning two differing copies would make ambiguous: the Host judged, the
// token, the body's type, its framing.
constexpr std::string_view kSingleHeaders[] = {"content-length", "content-type", "x-tomeliq-token"};
// The ones a second line changes even when it repeats the first.
constexpr std::string_view kOnceHeaders[] = {"host", "transfer-encoding"};

// The first failing check picks the status, so the order matters: a foreign host gets 403 whatever
// its path, and an unbound method gets 404 before its verb or token is looked at.
int judgedFromHead(const RequestHead& head, const RequestRules& rules) {
  if (!isOwnHost(head.host, rules.port)) return 403;
  if (head.path == "*") return 405;

  if (head.path.starts_with(kCallPathPrefix)) {
    std::string_view method = head.path.substr(kCallPathPrefix.size());
    if (!rules.isBoundMethod(method)) return 404;
    if (head.verb != "POST") return 405;
    if (!tokensEqual(rules.token, head.token)) return 403;
    if (!isJson(head.contentType)) return 415;
    return 0;
  }

  if (head.path == kEventStreamPath) {
    if (head.verb != "GET") return 405;
    if (!tokensEqual(rules.token, head.token)) return 403;
    return 0;
  }

  // Page files need no token: the address main prints carries it after '#', a part browsers don't
  // send, so the page's first request can't hold it.
  if (!rules.isPageFile(head.path)) return 404;
  if (head.verb != "GET" && head.verb != "HEAD") return 405;
  return 0;
}

}  // namespace

int headerNameRefusal(std::string_view name, const HeaderLines& earlier) {
  if (!isToken(name)) return 400;
  for (std::string_view once : kOnceHeaders) {
    if (equalsIgnoringCase(name, once) && holds(earlier, once)) return 400;
  }
  // With 99 earlier lines the 100th still passes; the 101st gets 431. Trailer names are checked
  // against an empty list, so only the token rule can refuse them.
  return earlier.size() >= kMaxHeaderFields ? 431 : 0;
}

int headerValueRefusal(std::string_view name, std::string_view value, const HeaderLines& earlier) {
  for (char c : value) {
    if (!isValueChar(c)) return 400;
  }
  for (std::string_view single : kSingleHeaders) {
    if (!equalsIgnoringCase(name, single)) continue;
    // The same value twice is harmless, two values are not.
    for (const auto& [key, first] : earlier) {
      // Values are compared byte for byte, so Content-Length "5" and then "05" is refused.
      if (equalsIgnoringCase(key, single) && first != value) return 400;
    }
  }
  return 0;
}

int headRefusal(const HeadShape& head) {
  if (head.majorVersion != 1) return 505;
  if (head.minorVersion >= 1 && !head.hasHost) return 400;  // every HTTP/1.1 request names its host
  // Comes before the 501 check, so an HTTP/1.0 head with any transfer coding gets 400.
  if (head.transferCoded && head.minorVersion == 0) return 400;
  if (head.transferCoded && !head.chunked) return 501;
  return 0;
}

int refusalStatus(const RequestHead& head, const RequestRules& rules) {
  int status = judgedFromHead(head, rules);
  // A length equal to maxBody passes. The size counts only once nothing else has refused the
  // request, so a wrong token with a huge body gets 403, not 413.
  if (status == 0 && head.declaredLength > rules.maxBody) return 413;
  return status;
}

}  // namespace tomeliq
