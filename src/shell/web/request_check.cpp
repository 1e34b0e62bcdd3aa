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

bool isOwnHost(std::string_view host, int port) {
  const std::string digits = std::to_string(port);
  if (host.size() <= digits.size() || !host.ends_with(digits)) return false;
  std::string_view name = host.substr(0, host.size() - digits.size());
  if (!name.ends_with(':')) return false;
  name.remove_suffix(1);
  return name == "127.0.0.1" || equalsIgnoringCase(name, "localhost");
}

bool isJson(std::string_view contentType) {
  std::string_view mediaType = contentType.substr(0, contentType.find(';'));
  return equalsIgnoringCase(trimSpaces(mediaType), "application/json");
}

int judgedFromHead(const RequestHead& head, const RequestRules& rules) {
  if (!isOwnHost(head.host, rules.port)) return 403;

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

  if (!rules.isPageFile(head.path)) return 404;
  if (head.verb != "GET" && head.verb != "HEAD") return 405;
  return 0;
}

}  // namespace

int refusalStatus(const RequestHead& head, const RequestRules& rules) {
  int status = judgedFromHead(head, rules);
  if (status == 0 && head.declaredLength > rules.maxBody) return 413;
  return status;
}

}  // namespace tomeliq
