/*
 * Puts a table of request heads through refusalStatus and compares the HTTP status it gives, where
 * 0 means the request may go on. One RequestRules value serves all rows, so the port, token, known
 * paths, known methods and body limit stay fixed while the heads vary. Together the rows also
 * settle which refusal wins when several apply: a foreign Host or an unknown method outranks an
 * oversized body, and a wrong verb on a known path outranks a missing token.
 */
#include "shell/web/request_check.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(RefusalStatus, JudgesEveryRequestBeforeItsBody) {
  const std::string token(64, '7');
  // Both lists compare exactly, so "getconfig" is as unknown as "Shutdown". /api/events is in
  // neither list and its GET row still expects 0, so refusalStatus has to know that path itself.
  // The last value is the body limit, inclusive: 1000 passes and 1001 is 413.
  const RequestRules rules{
      4711,
      token,
      [](std::string_view path) { return path == "/" || path == "/index.html" || path == "/assets/app.js"; },
      [](std::string_view method) { return method == "GetConfig" || method == "SaveReport"; },
      1000,
  };
  const std::string json = "application/json";
  // The rows hold views, so the texts they point at must outlive the table.
  const std::string otherToken(64, '8');
  // 63 of the 64 characters: a comparison that stops at the shorter text would accept it.
  // otherToken has the full length, so checking the length alone is not enough either.
  const std::string tokenPrefix = token.substr(0, 63);
  struct Row {
    const char* what;
    // Filled in the order method, path, Host, token, content type, body length. Rows that leave
    // out the length must not meet the body limit.
    RequestHead head;
    int status;
  };
  const Row rows[] = {
      {"page", {"GET", "/", "127.0.0.1:4711", "", ""}, 0},
      {"page by localhost", {"GET", "/index.html", "localhost:4711", "", ""}, 0},
      {"asset, HEAD", {"HEAD", "/assets/app.js", "127.0.0.1:4711", "", ""}, 0},
      {"call", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", token, json}, 0},
      {"call with charset", {"POST", "/api/call/SaveReport", "LOCALHOST:4711", token, "Application/JSON; charset=utf-8"}, 0},

      {"foreign host", {"GET", "/", "evil.example:4711", "", ""}, 403},
      {"foreign host on a call", {"POST", "/api/call/GetConfig", "evil.example", token, json}, 403},
      {"other port", {"GET", "/", "127.0.0.1:4712", "", ""}, 403},
      {"port as a suffix", {"GET", "/", "127.0.0.1:14711", "", ""}, 403},
      {"host without port", {"GET", "/", "127.0.0.1", "", ""}, 403},
      {"no host", {"GET", "/", "", "", ""}, 403},
      {"host lookalike", {"GET", "/", "localhost.evil.example:4711", "", ""}, 403},
      {"no token", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", "", json}, 403},
      {"wrong token", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", otherToken, json}, 403},
      {"token prefix", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", tokenPrefix, json}, 403},

      {"unknown page file", {"GET", "/secret.txt", "127.0.0.1:4711", "", ""}, 404},
      {"unknown method", {"POST", "/api/call/Shutdown", "127.0.0.1:4711", token, json}, 404},
      {"method name case", {"POST", "/api/call/getconfig", "127.0.0.1:4711", token, json}, 404},
      {"no method", {"POST", "/api/call/", "127.0.0.1:4711", token, json}, 404},
      {"api root", {"POST", "/api/call", "127.0.0.1:4711", token, json}, 404},

      {"GET a call", {"GET", "/api/call/GetConfig", "127.0.0.1:4711", token, json}, 405},
      {"PUT a call", {"PUT", "/api/call/GetConfig", "127.0.0.1:4711", token, json}, 405},
      {"OPTIONS a call", {"OPTIONS", "/api/call/GetConfig", "127.0.0.1:4711", "", ""}, 405},
      {"POST the page", {"POST", "/", "127.0.0.1:4711", "", ""}, 405},
      {"DELETE an asset", {"DELETE", "/assets/app.js", "127.0.0.1:4711", "", ""}, 405},

      {"form post", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", token, "application/x-www-form-urlencoded"}, 415},
      {"text post", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", token, "text/plain"}, 415},
      {"no content type", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", token, ""}, 415},
      {"json lookalike", {"POST", "/api/call/GetConfig", "127.0.0.1:4711", token, "application/json-patch+json"}, 415},

      {"event stream", {"GET", "/api/events", "127.0.0.1:4711", token, ""}, 0},
      {"event stream without token", {"GET", "/api/events", "127.0.0.1:4711", "", ""}, 403},
      {"event stream, wrong token", {"GET", "/api/events", "localhost:4711", otherToken, ""}, 403},
      {"event stream, foreign host", {"GET", "/api/events", "evil.example:4711", token, ""}, 403},
      {"event stream posted", {"POST", "/api/events", "127.0.0.1:4711", token, json}, 405},
      {"below the event stream", {"GET", "/api/events/x", "127.0.0.1:4711", token, ""}, 404},

      {"body at the limit", {"POST", "/api/call/SaveReport", "127.0.0.1:4711", token, json, 1000}, 0},
      {"body over the limit", {"POST", "/api/call/SaveReport", "127.0.0.1:4711", token, json, 1001}, 413},
      {"body past 64 bits", {"POST", "/api/call/SaveReport", "127.0.0.1:4711", token, json, UINT64_MAX}, 413},
      // Who may not send at all learns that first, whatever the size.
      {"large body, no token", {"POST", "/api/call/SaveReport", "127.0.0.1:4711", "", json, 1001}, 403},
      {"large body, foreign host", {"POST", "/api/call/SaveReport", "evil.example", token, json, 1001}, 403},
      {"large body, unknown method", {"POST", "/api/call/Shutdown", "127.0.0.1:4711", token, json, 1001}, 404},
  };
  for (const Row& row : rows) {
    // EXPECT, not ASSERT: one wrong row does not hide the rows after it, and the label tells them
    // apart.
    EXPECT_EQ(refusalStatus(row.head, rules), row.status) << row.what;
  }
}

}  // namespace
}  // namespace tomeliq
