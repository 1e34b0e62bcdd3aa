#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tomeliq {

// The head of an answer. A body of known length gets its Content-Length; one streamed as it
// is made (`contentLength` unset) is sent chunked.
struct ResponseHead {
  int status = 200;
  std::string_view contentType;  // none when empty
  std::optional<uint64_t> contentLength = 0;
  std::vector<std::pair<std::string_view, std::string_view>> headers;
  bool keepAlive = false;
  int keepAliveSeconds = 5;  // what the client is told of the idle timeout
};

[[nodiscard]] std::string formatResponseHead(const ResponseHead& head);

// "Not Found" and the like, for the statuses this server answers.
[[nodiscard]] std::string_view reasonPhrase(int status);

// One piece of a chunked body in its wire form; the empty piece is the last.
[[nodiscard]] std::string chunkOf(std::string_view data);

}  // namespace tomeliq
