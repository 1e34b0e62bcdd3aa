#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tomeliq {

// A chunk-size line (extensions included) or a trailer line longer than this is refused.
inline constexpr size_t kMaxChunkLine = 1024;
// All trailer lines together; they are read and dropped.
inline constexpr size_t kMaxTrailerBytes = 8 * 1024;

// Decodes a chunked request body as its bytes arrive, in pieces of any size.
class ChunkedDecoder {
 public:
  enum class State { more, done, refused };
  struct Step {
    State state = State::more;
    size_t consumed = 0;  // of the input; when done, what follows belongs to the next request
    int status = 0;       // when refused: 400 for a malformed body, 413 for one over the limit
  };

  // `limit`: the largest body taken, counted in data bytes.
  explicit ChunkedDecoder(uint64_t limit) : limit_(limit) {}

  // Appends the data bytes of `input` to `body`.
  [[nodiscard]] Step feed(std::string_view input, std::string& body);

 private:
  enum class Phase { size, extension, sizeEnd, data, dataCr, dataLf, trailerStart, trailer, trailerEnd, finalLf, done };
  Step refuse(size_t consumed, int status);

  uint64_t limit_;
  uint64_t total_ = 0;
  uint64_t chunkLeft_ = 0;
  size_t sizeDigits_ = 0;
  size_t lineBytes_ = 0;
  size_t trailerBytes_ = 0;
  bool spaceAfterSize_ = false;
  bool trailerNameDone_ = false;
  Phase phase_ = Phase::size;
};

}  // namespace tomeliq
