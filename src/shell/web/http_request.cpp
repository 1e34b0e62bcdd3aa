#include "shell/web/http_request.h"

#include <array>

namespace tomeliq {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isTokenChar(c)) return false;
  }
  return true;
}

// Printable ASCII without spaces; bytes past ASCII are left to the page's rules to refuse.
bool isTargetChar(char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; }

// A field value may hold tabs, spaces and any byte but controls.
bool isValueChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '\t' || (u >= 0x20 && u != 0x7f);
}

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether the comma-separated list `value` holds `token`, in any case.
bool listHolds(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    size_t comma = value.find(',');
    if (sameIgnoringCase(trimSpaces(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// The headers whose meaning two differing copies would make ambiguous: the Host judged, the
// token, the body's type, its framing.
constexpr std::array<std::string_view, 5> kSingleHeaders = {"host", "content-length", "transfer-encoding",
                                                             "content-type", "x-tomeliq-token"};
// Of those, the ones a second line changes even when it repeats the first: two Host lines are
// refused outright, and two Transfer-Encoding lines read as "chunked, chunked".
constexpr std::array<std::string_view, 2> kOnceHeaders = {"host", "transfer-encoding"};

bool holds(const HttpRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (sameIgnoringCase(key, name)) return true;
  }
  return false;
}

bool parseRequestLine(std::string_view line, HttpRequest& request, int& refusal) {
  const size_t firstSpace = line.find(' ');
  const size_t lastSpace = line.rfind(' ');
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
    refusal = 400;
    return false;
  }
  std::string_view method = line.substr(0, firstSpace);
  std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  std::string_view version = line.substr(lastSpace + 1);
  if (!isToken(method) || target.empty() || target.front() != '/') {
    refusal = 400;
    return false;
  }
  for (char c : target) {
    if (!isTargetChar(c)) {
      refusal = 400;
      return false;
    }
  }
  if (version.size() != 8 || !version.starts_with("HTTP/") || version[6] != '.' || version[5] < '0' ||
      version[5] > '9' || version[7] < '0' || version[7] > '9') {
    refusal = 400;
    return false;
  }
  if (version[5] != '1' || (version[7] != '0' && version[7] != '1')) {
    refusal = 505;
    return false;
  }
  request.method = method;
  const size_t question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string_view::npos) request.query = target.substr(question + 1);
  request.minorVersion = version[7] - '0';
  return true;
}

}  // namespace

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return kMarks.find(c) != std::string_view::npos;
}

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

ParsedHead parseRequestHead(std::string_view head) {
  ParsedHead parsed;
  HttpRequest& request = parsed.request;
  if (!head.ends_with("\r\n\r\n")) {
    parsed.refusal = 400;
    return parsed;
  }
  head.remove_suffix(2);  // each line, the last included, now ends with its own CRLF

  bool first = true;
  while (!head.empty()) {
    const size_t end = head.find("\r\n");
    std::string_view line = head.substr(0, end);
    head.remove_prefix(end + 2);
    // A bare CR or LF would end the line for some readers and not for others.
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      parsed.refusal = 400;
      return parsed;
    }
    if (first) {
      first = false;
      if (!parseRequestLine(line, request, parsed.refusal)) return parsed;
      continue;
    }
    const size_t colon = line.find(':');
    // A line that begins with a space continues the last one: obsolete, and refused.
    if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
      parsed.refusal = 400;
      return parsed;
    }
    std::string_view value = trimSpaces(line.substr(colon + 1));
    for (char c : value) {
      if (!isValueChar(c)) {
        parsed.refusal = 400;
        return parsed;
      }
    }
    if (request.headers.size() == kMaxHeaderFields) {
      parsed.refusal = 431;
      return parsed;
    }
    std::string_view name = line.substr(0, colon);
    for (std::string_view once : kOnceHeaders) {
      if (sameIgnoringCase(name, once) && holds(request, once)) {
        parsed.refusal = 400;
        return parsed;
      }
    }
    for (std::string_view single : kSingleHeaders) {
      if (!sameIgnoringCase(name, single)) continue;
      // The same value twice is harmless, two values are not.
      for (const auto& [key, earlier] : request.headers) {
        if (sameIgnoringCase(key, single) && earlier != value) {
          parsed.refusal = 400;
          return parsed;
        }
      }
    }
    request.headers.emplace_back(name, value);
  }
  if (first) {
    parsed.refusal = 400;
    return parsed;
  }

  bool hasLength = false;
  bool hasCoding = false;
  for (const auto& [key, value] : request.headers) {
    if (sameIgnoringCase(key, "content-length")) hasLength = true;
    if (sameIgnoringCase(key, "transfer-encoding")) hasCoding = true;
  }
  if (hasLength && hasCoding) {
    parsed.refusal = 400;  // framed two ways: one reader's body end is another's next request
    return parsed;
  }
  if (hasCoding) {
    if (request.minorVersion == 0) {
      parsed.refusal = 400;  // HTTP/1.0 has no transfer codings
      return parsed;
    }
    if (!sameIgnoringCase(request.header("transfer-encoding"), "chunked")) {
      parsed.refusal = 501;
      return parsed;
    }
    request.framing = BodyFraming::chunked;
  } else if (hasLength) {
    std::string_view digits = request.header("content-length");
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      parsed.refusal = 400;
      return parsed;
    }
    uint64_t length = 0;
    for (char c : digits) {
      const uint64_t digit = static_cast<uint64_t>(c - '0');
      if (length > (UINT64_MAX - digit) / 10) {
        length = UINT64_MAX;
        break;
      }
      length = length * 10 + digit;
    }
    request.contentLength = length;
    request.framing = length > 0 ? BodyFraming::length : BodyFraming::none;
  }

  if (request.minorVersion == 1 && !holds(request, "host")) {
    parsed.refusal = 400;  // every HTTP/1.1 request names its host
    return parsed;
  }

  std::string_view connection = request.header("connection");
  request.keepAlive = request.minorVersion == 1 ? !listHolds(connection, "close") : listHolds(connection, "keep-alive");
  return parsed;
}

}  // namespace tomeliq
