/*
 * Feeds request heads as text to parseRequestHead and checks what comes back. The first test looks
 * only at the refusal, which is 0 for a head that is taken and otherwise the HTTP status to refuse
 * it with. The second looks at the parsed request: its line, its headers, how its body is framed
 * and whether the connection stays open. Fields are read only after the refusal is known to be 0.
 */
#include "shell/web/http_request.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

// The lines passed in carry their own CRLF, so the one added here is the blank line that ends the
// head.
std::string headWith(std::string_view lines) { return std::string(lines) + "\r\n"; }

// What the server refuses before anything else looks at the request.
TEST(ParseRequestHead, RefusesHeadsThatAreNotWellFormed) {
  std::string manyHeaders = "GET / HTTP/1.1\r\nHost: a\r\n";
  // Host is the first field and this adds kMaxHeaderFields more, one past the limit. The numbered
  // names keep the rules on repeated headers out of it.
  for (size_t i = 1; i < kMaxHeaderFields + 1; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
  std::string justEnoughHeaders = "GET / HTTP/1.1\r\nHost: a\r\n";
  // Stops one field earlier: with Host that makes exactly kMaxHeaderFields, which is still taken.
  for (size_t i = 1; i < kMaxHeaderFields; ++i) justEnoughHeaders += "X-" + std::to_string(i) + ": v\r\n";
  const struct {
    const char* what;
    // A std::string, so that a row can hold a NUL byte. That row gives its length, 16 bytes of
    // request line and 10 of header, because the literal alone would be cut at the NUL.
    std::string head;
    // The gzip rows have no Host on HTTP/1.1 and still expect 501, so an unsupported coding must
    // win over the 400 for a missing Host.
    int refusal;
  } rows[] = {
      {"plain GET", headWith("GET / HTTP/1.1\r\nHost: a\r\n"), 0},
      {"HTTP/1.0", headWith("GET / HTTP/1.0\r\n"), 0},
      {"no blank line at the end", "GET / HTTP/1.1\r\nHost: a\r\n", 400},
      {"empty head", "\r\n", 400},
      {"two words", headWith("GET /\r\n"), 400},
      {"four words", headWith("GET / x HTTP/1.1\r\n"), 400},
      {"two spaces", headWith("GET  / HTTP/1.1\r\n"), 400},
      {"lower-case version", headWith("GET / http/1.1\r\n"), 400},
      {"version without minor", headWith("GET / HTTP/1\r\n"), 400},
      {"HTTP/2.0", headWith("GET / HTTP/2.0\r\n"), 505},
      {"HTTP/1.2", headWith("GET / HTTP/1.2\r\n"), 505},
      {"method with a slash", headWith("G/T / HTTP/1.1\r\n"), 400},
      {"absolute target", headWith("GET http://evil.example/ HTTP/1.1\r\n"), 400},
      {"asterisk target", headWith("OPTIONS * HTTP/1.1\r\n"), 400},
      {"control byte in target", headWith("GET /a\x01 HTTP/1.1\r\n"), 400},
      {"bare LF ends a line", headWith("GET / HTTP/1.1\nHost: a\r\n"), 400},
      {"bare CR in a value", headWith("GET / HTTP/1.1\r\nHost: a\rb\r\n"), 400},
      {"folded header line", headWith("GET / HTTP/1.1\r\nX-A: a\r\n b\r\n"), 400},
      {"space before the colon", headWith("GET / HTTP/1.1\r\nHost : a\r\n"), 400},
      {"header without colon", headWith("GET / HTTP/1.1\r\nHost\r\n"), 400},
      {"empty header name", headWith("GET / HTTP/1.1\r\n: a\r\n"), 400},
      {"NUL in a value", headWith(std::string("GET / HTTP/1.1\r\nX-A: a\0b\r\n", 26)), 400},
      {"two different Hosts", headWith("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n"), 400},
      // One Host line, always on HTTP/1.1; one Transfer-Encoding line, as two read "chunked, chunked".
      {"the same Host twice", headWith("GET / HTTP/1.1\r\nHost: a\r\nhost: a\r\n"), 400},
      {"no Host on HTTP/1.1", headWith("GET / HTTP/1.1\r\nX-A: a\r\n"), 400},
      {"empty Host on HTTP/1.1", headWith("GET / HTTP/1.1\r\nHost:\r\n"), 0},
      {"chunked on two lines", headWith("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"), 400},
      {"the same length twice", headWith("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 3\r\n"), 0},
      {"two different tokens", headWith("GET / HTTP/1.1\r\nX-Tomeliq-Token: a\r\nX-Tomeliq-Token: b\r\n"), 400},
      {"length and chunked both", headWith("POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n"), 400},
      {"two different lengths", headWith("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n"), 400},
      {"length that is not a number", headWith("POST / HTTP/1.1\r\nContent-Length: 3a\r\n"), 400},
      {"negative length", headWith("POST / HTTP/1.1\r\nContent-Length: -1\r\n"), 400},
      {"length list", headWith("POST / HTTP/1.1\r\nContent-Length: 3, 3\r\n"), 400},
      {"gzip coding", headWith("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n"), 501},
      {"gzip then chunked", headWith("POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n"), 501},
      {"chunked on HTTP/1.0", headWith("POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n"), 400},
      {"as many headers as taken", headWith(justEnoughHeaders), 0},
      {"one header too many", headWith(manyHeaders), 431},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(parseRequestHead(row.head).refusal, row.refusal) << row.what;
  }
}

TEST(ParseRequestHead, ReadsTheRequestLineHeadersAndFraming) {
  ParsedHead parsed = parseRequestHead(
      "POST /api/call/GetConfig?x=1 HTTP/1.1\r\nHost:  127.0.0.1:5 \r\ncontent-length: 12\r\n"
      "X-Tomeliq-Token:\tabc\r\n\r\n");
  ASSERT_EQ(parsed.refusal, 0);
  const HttpRequest& r = parsed.request;
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/api/call/GetConfig");
  // The question mark separates path from query and belongs to neither.
  EXPECT_EQ(r.query, "x=1");
  EXPECT_EQ(r.header("HOST"), "127.0.0.1:5") << "any case, trimmed";
  EXPECT_EQ(r.header("x-tomeliq-token"), "abc");
  // An absent header reads as empty, so header() alone does not tell it from one sent with no
  // value.
  EXPECT_EQ(r.header("Content-Type"), "");
  EXPECT_EQ(r.framing, BodyFraming::length);
  EXPECT_EQ(r.contentLength, 12u);

  const struct {
    const char* what;
    std::string head;
    // A declared length of 0 becomes none, so BodyFraming::length means at least one body byte
    // follows.
    BodyFraming framing;
    // A length that does not fit is held at UINT64_MAX instead of wrapping to a small number, so a
    // comparison with a smaller body limit still finds it too large.
    uint64_t length;
    // The version sets the default, 1.1 open and 1.0 closed, and Connection overrides it. Its
    // value is a list in any letter case, where close wins: "keep-alive, Close" gives false.
    bool keepAlive;
  } rows[] = {
      {"1.1 keeps alive", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", BodyFraming::none, 0, true},
      {"1.1 with close", "GET / HTTP/1.1\r\nHost: a\r\nConnection: keep-alive, Close\r\n\r\n", BodyFraming::none, 0, false},
      {"1.0 closes", "GET / HTTP/1.0\r\n\r\n", BodyFraming::none, 0, false},
      {"1.0 asking to keep alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", BodyFraming::none, 0, true},
      {"zero length is no body", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n", BodyFraming::none, 0, true},
      {"chunked in any case", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\n\r\n", BodyFraming::chunked, 0, true},
      {"length past 64 bits is held as the largest", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999999\r\n\r\n",
       BodyFraming::length, UINT64_MAX, true},
      {"largest 64-bit length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 18446744073709551615\r\n\r\n", BodyFraming::length,
       UINT64_MAX, true},
  };
  for (const auto& row : rows) {
    ParsedHead p = parseRequestHead(row.head);
    // Ends the test at the first refused head, as the fields below mean something only for a head
    // that was taken.
    ASSERT_EQ(p.refusal, 0) << row.what;
    EXPECT_EQ(p.request.framing, row.framing) << row.what;
    EXPECT_EQ(p.request.contentLength, row.length) << row.what;
    EXPECT_EQ(p.request.keepAlive, row.keepAlive) << row.what;
  }
}

}  // namespace
}  // namespace tomeliq
