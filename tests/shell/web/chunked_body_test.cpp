/*
 * Checks the decoder for HTTP/1.1 chunked bodies against good, unfinished, malformed and oversized
 * input. Each row goes through decode in pieces of several sizes and must end the same way,
 * because a socket may cut the stream anywhere. Besides the state and the body, the tests check
 * the refusal status and, for a finished body, how many bytes were taken.
 */
#include "shell/web/chunked_body.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

// What is left after the last feed. `consumed` adds up over the pieces, and `status` stays 0
// unless the body was refused.
struct Decoded {
  ChunkedDecoder::State state;
  std::string body;
  size_t consumed = 0;
  int status = 0;
};

// Feeds `wire` in pieces of `step` bytes, as a socket may deliver it.
Decoded decode(std::string_view wire, uint64_t limit, size_t step) {
  ChunkedDecoder decoder(limit);
  Decoded out{ChunkedDecoder::State::more, {}};
  for (size_t at = 0; at < wire.size();) {
    // substr shortens the last piece to what is left, so a step larger than the wire feeds it
    // whole.
    std::string_view piece = wire.substr(at, step);
    ChunkedDecoder::Step s = decoder.feed(piece, out.body);
    out.consumed += s.consumed;
    out.state = s.state;
    out.status = s.status;
    // Once the body is done or refused, nothing more may be fed, or `consumed` would run into the
    // next request.
    if (s.state != ChunkedDecoder::State::more) break;
    // Moves on by the whole piece: while the decoder wants more, it has used up all it was given.
    at += piece.size();
  }
  return out;
}

TEST(ChunkedDecoder, DecodesBodiesAndRefusesMalformedOrLargeOnes) {
  using State = ChunkedDecoder::State;
  const std::string next = "GET / HTTP/1.1\r\n\r\n";  // a pipelined request after the body
  // Malformed input gives 400 and a body over the limit 413, and what was decoded before stays in
  // the body. With size 7, "hello\r\n" is all data, and the 0 after it stands where a line break
  // is due. The 17-digit size is 2^64, one more than 64 bits hold, so it is malformed even under
  // the largest limit. Two chunks of 3 make 6, over a limit of 5, so the second is refused with
  // "abc" already decoded.
  const struct {
    const char* what;
    std::string wire;
    uint64_t limit;
    State state;
    std::string body;
    int status;
  } rows[] = {
      {"one chunk", "5\r\nhello\r\n0\r\n\r\n", 100, State::done, "hello", 0},
      {"several chunks, hex sizes in both cases", "3\r\nabc\r\nA\r\n0123456789\r\nb\r\nABCDEFGHIJK\r\n0\r\n\r\n", 100,
       State::done, "abc0123456789ABCDEFGHIJK", 0},
      {"empty body", "0\r\n\r\n", 100, State::done, "", 0},
      {"leading zeros", "0005\r\nhello\r\n000\r\n\r\n", 100, State::done, "hello", 0},
      {"extensions are read past", "5;name=value\r\nhello\r\n0;last\r\n\r\n", 100, State::done, "hello", 0},
      {"space before an extension", "5 ;x\r\nhello\r\n0\r\n\r\n", 100, State::done, "hello", 0},
      {"trailers are read and dropped", "5\r\nhello\r\n0\r\nX-Sum: 1\r\nX-Other: 2\r\n\r\n", 100, State::done, "hello", 0},
      {"exactly at the limit", "5\r\nhello\r\n0\r\n\r\n", 5, State::done, "hello", 0},
      {"not yet ended", "5\r\nhello\r\n", 100, State::more, "hello", 0},
      {"no size", "\r\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
      {"size not hex", "5g\r\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
      {"signed size", "+5\r\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
      {"space inside the size", "5 5\r\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
      {"size past 64 bits", "10000000000000000\r\n", UINT64_MAX, State::refused, "", 400},
      {"bare LF after the size", "5\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
      {"data longer than its size", "3\r\nhello\r\n0\r\n\r\n", 100, State::refused, "hel", 400},
      {"data shorter than its size", "7\r\nhello\r\n0\r\n\r\n", 100, State::refused, "hello\r\n", 400},
      {"control byte in an extension", "5;a\x01\r\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
      {"bare LF in a trailer", "0\r\nX-A: 1\n\r\n", 100, State::refused, "", 400},
      {"a request where the trailers go", "0\r\nGET / HTTP/1.1\r\n\r\n", 100, State::refused, "", 400},
      {"trailer without a colon", "0\r\nX-A\r\n\r\n", 100, State::refused, "", 400},
      {"trailer with an empty name", "0\r\n: 1\r\n\r\n", 100, State::refused, "", 400},
      {"trailer with a space before its colon", "0\r\nX-A : 1\r\n\r\n", 100, State::refused, "", 400},
      {"trailer with an empty value", "2\r\nab\r\n0\r\nX-A:\r\n\r\n", 100, State::done, "ab", 0},
      {"size line too long", "5;" + std::string(kMaxChunkLine, 'x') + "\r\nhello\r\n0\r\n\r\n", 100, State::refused,
       "", 400},
      {"trailers too long", "0\r\nX-A: " + std::string(kMaxTrailerBytes, 'x') + "\r\n\r\n", 100, State::refused, "",
       400},
      // A size over the limit is refused before its data is read; so is the chunk that passes it.
      {"one chunk over the limit", "6\r\n", 5, State::refused, "", 413},
      {"huge size", "ffffffffffffffff\r\n", 64u << 20, State::refused, "", 413},
      {"chunks that add up past the limit", "3\r\nabc\r\n3\r\n", 5, State::refused, "abc", 413},
  };
  for (const auto& row : rows) {
    // Single bytes split every CRLF and every size; pieces of three cut at shifting places; the
    // largest step hands over the short wires in one go, next request included.
    for (size_t step : {size_t{1}, size_t{3}, size_t{1} << 20}) {
      // Only a finished body is followed by another request; after an unfinished one, those bytes
      // would be read as part of the body.
      const std::string wire = row.wire + (row.state == State::done ? next : "");
      Decoded got = decode(wire, row.limit, step);
      EXPECT_EQ(got.state, row.state) << row.what << ", pieces of " << step;
      EXPECT_EQ(got.body, row.body) << row.what << ", pieces of " << step;
      EXPECT_EQ(got.status, row.status) << row.what << ", pieces of " << step;
      if (row.state == State::done) {
        // For "5\r\nhello\r\n0\r\n\r\n" that is 3 + 7 + 3 + 2 = 15 bytes, though the largest step
        // feeds 33 with the 18 of the next request.
        EXPECT_EQ(got.consumed, row.wire.size()) << row.what << ": the next request is left, pieces of " << step;
      }
    }
  }
}

}  // namespace
}  // namespace tomeliq
