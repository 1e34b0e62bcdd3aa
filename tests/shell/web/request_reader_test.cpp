/*
 * Feeds raw HTTP bytes to RequestReader and checks the state, status, consumed count and parsed
 * request that come back. The helpers play the socket: they cut the input into pieces, hand each
 * to the reader and start the next piece after the bytes it consumed. A body is read only after
 * its head, because the head decides how the body is framed. The malformed-input tables run at
 * several piece sizes, since the result must not depend on where a read happens to end. The last
 * test keeps one reader across two requests to show that nothing carries over.
 */
#include "shell/web/request_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/web/request_check.h"

namespace tomeliq {
namespace {

using State = RequestReader::State;

// The outcome of a run of reader calls: state and status come from the last call, while consumed
// is the total of them all. The defaults are what empty input gives, as no call is made then.
struct Read {
  State state = State::more;
  size_t consumed = 0;
  int status = 0;
};

// Feeds `bytes` in pieces of `step` bytes, as a socket may deliver them, until the head is
// whole or refused.
Read readHead(RequestReader& reader, std::string_view bytes, size_t step = 1u << 20) {
  Read out;
  // substr cuts the last piece short at the end of the input. The default step of 1 MiB is longer
  // than the inputs used with it, so they arrive in one piece.
  for (size_t at = 0; at < bytes.size() && out.state == State::more;) {
    RequestReader::Step s = reader.readHead(bytes.substr(at, step));
    // The right side is built before the assignment, so out.consumed there is still the total up
    // to the previous call.
    out = {s.state, out.consumed + s.consumed, s.status};
    at += s.consumed;
    // Without this, a reader that asks for more but takes nothing would get the same piece
    // forever; now the test fails on the state instead of hanging.
    if (s.state == State::more && s.consumed == 0) break;
  }
  return out;
}

// Adds the empty line that ends a head, so each line passed in must bring its own CRLF. Rows about
// the ending itself write out the whole head instead.
std::string headWith(std::string_view lines) { return std::string(lines) + "\r\n"; }

// What the server refuses before anything else looks at the request, whatever the pieces.
TEST(RequestReader, RefusesHeadsThatAreNotWellFormed) {
  std::string manyHeaders = "GET / HTTP/1.1\r\nHost: a\r\n";
  // Host already counts as one field, so i from 1 to kMaxHeaderFields makes one field too many.
  // The loop below stops one earlier and lands exactly on the limit: for a limit of 3, that would
  // be Host, X-1 and X-2.
  for (size_t i = 1; i < kMaxHeaderFields + 1; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
  std::string justEnoughHeaders = "GET / HTTP/1.1\r\nHost: a\r\n";
  for (size_t i = 1; i < kMaxHeaderFields; ++i) justEnoughHeaders += "X-" + std::to_string(i) + ": v\r\n";
  const struct {
    const char* what;
    // The NUL row passes its length, 35 (16 + 9 + 10 bytes for its three lines), because a string
    // built from the bare literal would end at the NUL. The two size rows come to 15396 and 16420
    // bytes with their other lines, on either side of 16384.
    std::string head;
    // The status expected, or 0 for a head that must be accepted.
    int refusal;
  } rows[] = {
      {"plain GET", headWith("GET / HTTP/1.1\r\nHost: a\r\n"), 0},
      {"HTTP/1.0", headWith("GET / HTTP/1.0\r\n"), 0},
      {"two words", headWith("GET /\r\n"), 400},
      {"four words", headWith("GET / x HTTP/1.1\r\n"), 400},
      {"two spaces", headWith("GET  / HTTP/1.1\r\n"), 400},
      {"lower-case version", headWith("GET / http/1.1\r\n"), 400},
      {"version without minor", headWith("GET / HTTP/1\r\n"), 400},
      {"HTTP/2.0", headWith("GET / HTTP/2.0\r\nHost: a\r\n"), 505},
      {"HTTP/0.9", headWith("GET / HTTP/0.9\r\nHost: a\r\n"), 505},
      {"HTTP/1.2 is read as 1.1", headWith("GET / HTTP/1.2\r\nHost: a\r\n"), 0},
      {"HTTP/1.10", headWith("GET / HTTP/1.10\r\nHost: a\r\n"), 400},
      {"method with a slash", headWith("G/T / HTTP/1.1\r\n"), 400},
      {"absolute target", headWith("GET http://127.0.0.1:5/ HTTP/1.1\r\nHost: a\r\n"), 0},
      {"absolute target of another scheme", headWith("GET ftp://127.0.0.1:5/ HTTP/1.1\r\nHost: a\r\n"), 400},
      {"absolute target without a host", headWith("GET http:///x HTTP/1.1\r\nHost: a\r\n"), 400},
      {"asterisk target for OPTIONS", headWith("OPTIONS * HTTP/1.1\r\nHost: a\r\n"), 0},
      {"asterisk target for GET", headWith("GET * HTTP/1.1\r\nHost: a\r\n"), 400},
      {"authority target", headWith("CONNECT 127.0.0.1:5 HTTP/1.1\r\nHost: a\r\n"), 400},
      {"control byte in target", headWith("GET /a\x01 HTTP/1.1\r\n"), 400},
      {"bare LF ends a line", headWith("GET / HTTP/1.1\nHost: a\r\n"), 400},
      {"bare LF ends the head", "GET / HTTP/1.1\r\nHost: a\n\n", 400},
      {"bare CR in a value", headWith("GET / HTTP/1.1\r\nHost: a\rb\r\n"), 400},
      {"folded header line", headWith("GET / HTTP/1.1\r\nHost: a\r\nX-A: a\r\n b\r\n"), 400},
      {"folded Host", headWith("GET / HTTP/1.1\r\nHost:\r\n a\r\n"), 400},
      {"space before the colon", headWith("GET / HTTP/1.1\r\nHost : a\r\n"), 400},
      {"header without colon", headWith("GET / HTTP/1.1\r\nHost\r\n"), 400},
      {"empty header name", headWith("GET / HTTP/1.1\r\n: a\r\n"), 400},
      {"NUL in a value", headWith(std::string("GET / HTTP/1.1\r\nHost: a\r\nX-A: a\0b\r\n", 35)), 400},
      {"DEL in a value", headWith("GET / HTTP/1.1\r\nHost: a\r\nX-A: a\x7f\r\n"), 400},
      {"two different Hosts", headWith("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n"), 400},
      // One Host line, always on HTTP/1.1; one Transfer-Encoding line, as two read "chunked, chunked".
      {"the same Host twice", headWith("GET / HTTP/1.1\r\nHost: a\r\nhost: a\r\n"), 400},
      {"no Host on HTTP/1.1", headWith("GET / HTTP/1.1\r\nX-A: a\r\n"), 400},
      {"empty Host on HTTP/1.1", headWith("GET / HTTP/1.1\r\nHost:\r\n"), 0},
      {"chunked on two lines",
       headWith("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"), 400},
      {"the same length twice", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 3\r\n"), 0},
      {"two different tokens", headWith("GET / HTTP/1.1\r\nHost: a\r\nX-Tomeliq-Token: a\r\nX-Tomeliq-Token: b\r\n"), 400},
      {"length and chunked both", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n"), 400},
      {"two different lengths", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 4\r\n"), 400},
      {"length that is not a number", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3a\r\n"), 400},
      {"negative length", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n"), 400},
      {"length list", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3, 3\r\n"), 400},
      {"length past 64 bits", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999999\r\n"), 400},
      {"gzip coding", headWith("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n"), 501},
      {"gzip then chunked", headWith("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n"), 501},
      {"chunked then identity", headWith("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked, identity\r\n"), 501},
      {"chunked on HTTP/1.0", headWith("POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n"), 400},
      {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
      {"as many headers as taken", headWith(justEnoughHeaders), 0},
      {"one header too many", headWith(manyHeaders), 431},
      {"a head of 15 KiB", headWith("GET / HTTP/1.1\r\nHost: a\r\nX-Pad: " + std::string(15 * 1024, 'a') + "\r\n"), 0},
      {"a head past 16 KiB", headWith("GET / HTTP/1.1\r\nHost: a\r\nX-Pad: " + std::string(16 * 1024, 'a') + "\r\n"), 431},
  };
  for (const auto& row : rows) {
    // Pieces of 1 split every CRLF, pieces of 7 break lines at shifting places, and the last size
    // delivers the head whole.
    for (size_t step : {size_t{1}, size_t{7}, size_t{1} << 20}) {
      // A new reader for each run, as a refusal must not reach into the next one. The largest
      // possible body limit keeps declared lengths from causing a refusal, so the status comes
      // from the head's form alone.
      RequestReader reader(UINT64_MAX);
      Read got = readHead(reader, row.head, step);
      EXPECT_EQ(got.state, row.refusal == 0 ? State::done : State::refused) << row.what << ", pieces of " << step;
      EXPECT_EQ(got.status, row.refusal) << row.what << ", pieces of " << step;
      // Only an accepted head has an end to check: the count must include the closing empty line.
      if (row.refusal == 0) {
        EXPECT_EQ(got.consumed, row.head.size()) << row.what << ", pieces of " << step;
      }
    }
  }
}

TEST(RequestReader, ReadsTheRequestLineHeadersAndFraming) {
  RequestReader reader(UINT64_MAX);
  // Uneven on purpose: two spaces before the Host value and one after it, a tab before the token,
  // and a lower-case header name.
  const std::string head =
      "POST /api/call/GetConfig?x=1 HTTP/1.1\r\nHost:  127.0.0.1:5 \r\ncontent-length: 12\r\n"
      "X-Tomeliq-Token:\tabc\r\n\r\n";
  // The 12 body bytes arrive in the same piece as the head. The helper stops at done, so they are
  // never read as a body here.
  ASSERT_EQ(readHead(reader, head + "[\"body\", 12]").state, State::done);
  const HttpRequest& r = reader.request();
  EXPECT_EQ(r.method, "POST");
  // The target is split at the "?", which belongs to neither the path nor the query.
  EXPECT_EQ(r.path, "/api/call/GetConfig");
  EXPECT_EQ(r.query, "x=1");
  EXPECT_EQ(r.host, "127.0.0.1:5");
  EXPECT_EQ(r.header("HOST"), "127.0.0.1:5") << "any case, trimmed";
  EXPECT_EQ(r.header("x-tomeliq-token"), "abc");
  // A header that was not sent reads as empty text, so this call alone cannot tell it from one
  // sent with an empty value.
  EXPECT_EQ(r.header("Content-Type"), "");
  EXPECT_EQ(r.framing, BodyFraming::length);
  EXPECT_EQ(r.contentLength, 12u);

  const struct {
    const char* what;
    std::string head;
    std::string path;
    std::string host;
    // Content-Length: 0 gives none, the same as no length at all, so a caller has one case for
    // "nothing to read".
    BodyFraming framing;
    // Stays 0 for a chunked body, whose size is not known from the head; look at framing before
    // relying on it.
    uint64_t length;
    // True by default on HTTP/1.1 and false on 1.0. A Connection header can turn it either way,
    // and "close" counts in any case and anywhere in the list.
    bool keepAlive;
  } rows[] = {
      {"1.1 keeps alive", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", "/", "a", BodyFraming::none, 0, true},
      {"1.1 with close", "GET / HTTP/1.1\r\nHost: a\r\nConnection: keep-alive, Close\r\n\r\n", "/", "a",
       BodyFraming::none, 0, false},
      {"1.0 closes", "GET / HTTP/1.0\r\n\r\n", "/", "", BodyFraming::none, 0, false},
      {"1.0 asking to keep alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "/", "", BodyFraming::none, 0,
       true},
      {"zero length is no body", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n", "/", "a",
       BodyFraming::none, 0, true},
      {"chunked in any case", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\n\r\n", "/", "a",
       BodyFraming::chunked, 0, true},
      {"largest 64-bit length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 18446744073709551615\r\n\r\n", "/", "a",
       BodyFraming::length, UINT64_MAX, true},
      // The target's authority stands for the Host line.
      {"absolute form", "GET HTTP://127.0.0.1:5/index.html?q HTTP/1.1\r\nHost: evil.example\r\n\r\n", "/index.html",
       "127.0.0.1:5", BodyFraming::none, 0, true},
      {"absolute form without a path", "GET http://127.0.0.1:5 HTTP/1.1\r\nHost: a\r\n\r\n", "/", "127.0.0.1:5",
       BodyFraming::none, 0, true},
      {"OPTIONS *", "OPTIONS * HTTP/1.1\r\nHost: a\r\n\r\n", "*", "a", BodyFraming::none, 0, true},
      {"a later minor version", "GET /x HTTP/1.2\r\nHost: a\r\n\r\n", "/x", "a", BodyFraming::none, 0, true},
      {"a protocol change is never kept", "GET / HTTP/1.1\r\nHost: a\r\nConnection: upgrade\r\nUpgrade: x\r\n\r\n", "/",
       "a", BodyFraming::none, 0, false},
  };
  for (const auto& row : rows) {
    RequestReader one(UINT64_MAX);
    // ASSERT here, because the fields checked below mean nothing unless the head was read to its
    // end.
    ASSERT_EQ(readHead(one, row.head).state, State::done) << row.what;
    EXPECT_EQ(one.request().path, row.path) << row.what;
    EXPECT_EQ(one.request().host, row.host) << row.what;
    EXPECT_EQ(one.request().framing, row.framing) << row.what;
    EXPECT_EQ(one.request().contentLength, row.length) << row.what;
    EXPECT_EQ(one.request().keepAlive, row.keepAlive) << row.what;
  }
}

// Like Read, with the decoded bytes added. The reader appends to data over many calls, so it holds
// what was decoded before a refusal too.
struct Body {
  State state = State::more;
  std::string data;
  size_t consumed = 0;
  int status = 0;
};

// Reads a chunked call's head, then `wire` as its body in pieces of `step` bytes.
Body readChunked(std::string_view wire, uint64_t limit, size_t step) {
  RequestReader reader(limit);
  const std::string head = "POST /c HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
  Body out;
  // Returns state more with no data. No row expects that pair, so a failed head shows up as a
  // failed row.
  if (readHead(reader, head).state != State::done) return out;
  // The bound is <= so that the reader gets one last call with an empty piece once the input is
  // used up. "5\r\nhello\r\n" is 10 bytes: in steps of 3 the calls start at 0, 3, 6 and 9, then at
  // 10 with nothing, and the state must still be more.
  for (size_t at = 0; at <= wire.size();) {
    RequestReader::Step s = reader.readBody(wire.substr(at, step), out.data);
    out.consumed += s.consumed;
    out.state = s.state;
    out.status = s.status;
    if (s.state != State::more || at == wire.size()) break;
    at += s.consumed;
  }
  return out;
}

TEST(RequestReader, DecodesChunkedBodiesAndRefusesMalformedOrLargeOnes) {
  const std::string next = "GET / HTTP/1.1\r\n\r\n";  // a pipelined request after the body
  const struct {
    const char* what;
    std::string wire;
    // Counts decoded bytes, not bytes on the wire: "exactly at the limit" sends 15 bytes for 5 of
    // data and passes.
    uint64_t limit;
    State state;
    // What must have been decoded by the end, even in refused rows. With size 3 and "hello" on the
    // wire, "hel" is delivered before the missing CRLF is noticed; with size 7 the CRLF after
    // "hello" is taken as data and the "0" behind it is the error.
    std::string body;
    // 400 for bad form, 413 for too much data. Sixteen hex f's still fit in 64 bits and so are
    // 413, while a 1 with sixteen zeros does not fit and is 400 even under the largest limit. In
    // the last row 3 + 3 passes 5, so the second size line is refused with "abc" already decoded.
    int status;
  } rows[] = {
      {"one chunk", "5\r\nhello\r\n0\r\n\r\n", 100, State::done, "hello", 0},
      {"several chunks, hex sizes in both cases", "3\r\nabc\r\nA\r\n0123456789\r\nb\r\nABCDEFGHIJK\r\n0\r\n\r\n", 100,
       State::done, "abc0123456789ABCDEFGHIJK", 0},
      {"empty body", "0\r\n\r\n", 100, State::done, "", 0},
      {"leading zeros", "0005\r\nhello\r\n000\r\n\r\n", 100, State::done, "hello", 0},
      {"extensions are read past", "5;name=value\r\nhello\r\n0;last\r\n\r\n", 100, State::done, "hello", 0},
      {"an extension with no name", "5;\r\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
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
      {"control byte in an extension", "5;a\x01\r\nhello\r\n0\r\n\r\n", 100, State::refused, "", 400},
      {"bare LF in a trailer", "0\r\nX-A: 1\n\r\n", 100, State::refused, "", 400},
      {"a request where the trailers go", "0\r\nGET / HTTP/1.1\r\n\r\n", 100, State::refused, "", 400},
      {"trailer without a colon", "0\r\nX-A\r\n\r\n", 100, State::refused, "", 400},
      {"trailer with an empty name", "0\r\n: 1\r\n\r\n", 100, State::refused, "", 400},
      {"trailer with an empty value", "2\r\nab\r\n0\r\nX-A:\r\n\r\n", 100, State::done, "ab", 0},
      {"extensions too long", "5;" + std::string(kMaxChunkExtensions + 1, 'x') + "\r\nhello\r\n0\r\n\r\n", 100, State::refused,
       "", 400},
      {"data shorter than its size", "7\r\nhello\r\n0\r\n\r\n", 100, State::refused, "hello\r\n", 400},
      {"trailers too long", "0\r\nX-A: " + std::string(kMaxTrailerBytes, 'x') + "\r\n\r\n", 100, State::refused, "", 400},
      // A size over the limit is refused before its data is read; so is the chunk that passes it.
      {"one chunk over the limit", "6\r\n", 5, State::refused, "", 413},
      {"huge size", "ffffffffffffffff\r\n", 64u << 20, State::refused, "", 413},
      {"chunks that add up past the limit", "3\r\nabc\r\n3\r\n", 5, State::refused, "abc", 413},
  };
  for (const auto& row : rows) {
    for (size_t step : {size_t{1}, size_t{3}, size_t{1} << 20}) {
      // Only finished bodies get a request behind them. After "not yet ended" its "G" would be
      // read as a chunk size and turn the row into a refusal.
      const std::string wire = row.wire + (row.state == State::done ? next : "");
      Body got = readChunked(wire, row.limit, step);
      EXPECT_EQ(got.state, row.state) << row.what << ", pieces of " << step;
      EXPECT_EQ(got.data, row.body) << row.what << ", pieces of " << step;
      EXPECT_EQ(got.status, row.status) << row.what << ", pieces of " << step;
      if (row.state == State::done) {
        // Measured against row.wire, without the added request: taking even one byte more would
        // damage the next head on a kept connection.
        EXPECT_EQ(got.consumed, row.wire.size()) << row.what << ": the next request is left, pieces of " << step;
      }
    }
  }
}

// One reader serves a kept-alive connection: each request's body ends where the next head
// begins, empty lines between them are skipped, and a head only counts as begun past them.
TEST(RequestReader, ReadsRequestAfterRequestOnOneConnection) {
  RequestReader reader(UINT64_MAX);
  const std::string first = "POST /a HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\n";
  const std::string second = "GET /b HTTP/1.1\r\nHost: a\r\n\r\n";
  // The CRLF after "abc" belongs to neither request; it is the empty line the reader has to skip.
  const std::string wire = first + "abc" + "\r\n" + second;

  EXPECT_FALSE(reader.headBegun());
  // The whole wire goes in as one piece, so the consumed count alone shows where the first head
  // ends and its body starts.
  Read head = readHead(reader, wire);
  ASSERT_EQ(head.state, State::done);
  EXPECT_EQ(head.consumed, first.size());
  EXPECT_EQ(reader.request().path, "/a");
  std::string body;
  // Content-Length is 3, so the reader must take "abc" and stop, although more bytes are on offer.
  RequestReader::Step read = reader.readBody(std::string_view(wire).substr(head.consumed), body);
  ASSERT_EQ(read.state, State::done);
  EXPECT_EQ(body, "abc");

  std::string_view rest = std::string_view(wire).substr(head.consumed + read.consumed);
  // Calls the reader directly with just the two bytes of the empty line, so that its state can be
  // checked before any of the second head arrives.
  RequestReader::Step blank = reader.readHead(rest.substr(0, 2));
  EXPECT_EQ(blank.state, State::more);
  EXPECT_FALSE(reader.headBegun()) << "an empty line is no head";
  // Goes on from what the reader says it consumed rather than from a fixed 2, as any caller has
  // to.
  head = readHead(reader, rest.substr(blank.consumed));
  ASSERT_EQ(head.state, State::done);
  EXPECT_TRUE(reader.headBegun());
  EXPECT_EQ(reader.request().path, "/b");
  EXPECT_EQ(reader.request().header("content-length"), "") << "nothing of the first request is left";
  // A request without a body finishes on empty input, so a caller can call readBody after every
  // head without waiting for bytes that will not come.
  EXPECT_EQ(reader.readBody({}, body).state, State::done) << "no body: done at once";
}

}  // namespace
}  // namespace tomeliq
