/*
 * Turns an answer into its wire bytes, as strings for the caller to send: formatResponseHead gives
 * the head up to its blank line, and when that head announces chunked framing the body must follow
 * as chunkOf pieces, closed by an empty one.
 */
#include "shell/web/http_response.h"

#include <cstdio>

namespace tomeliq {

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Refused";
  }
}

std::string formatResponseHead(const ResponseHead& head) {
  std::string out = "HTTP/1.1 " + std::to_string(head.status) + " ";
  out.append(reasonPhrase(head.status)).append("\r\n");
  auto add = [&out](std::string_view name, std::string_view value) {
    out.append(name).append(": ").append(value).append("\r\n");
  };
  if (!head.contentType.empty()) add("Content-Type", head.contentType);
  // Unset and 0 differ: 0, the default, writes "Content-Length: 0", so a streamed answer has to
  // clear the field.
  if (head.contentLength) {
    add("Content-Length", std::to_string(*head.contentLength));
  } else {
    add("Transfer-Encoding", "chunked");
  }
  for (const auto& [name, value] : head.headers) add(name, value);
  if (head.keepAlive) {
    add("Connection", "keep-alive");
    add("Keep-Alive", "timeout=" + std::to_string(head.keepAliveSeconds));
  } else {
    add("Connection", "close");
  }
  out.append("\r\n");
  return out;
}

// The size is in hex: 26 bytes go out as "1a", CRLF, the data, CRLF. Empty data gives "0" and two
// CRLFs, which ends the body, so it must not be passed midway.
std::string chunkOf(std::string_view data) {
  char size[20];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  std::string out = size;
  out.append(data).append("\r\n");
  return out;
}

}  // namespace tomeliq
