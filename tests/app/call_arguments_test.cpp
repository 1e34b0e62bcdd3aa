#include "app/call_arguments.h"

#include <gtest/gtest.h>

#include <string>

#include "config/json_in_order.h"

namespace tomeliq {
namespace {

// Strings of four bytes or more count as long here, so that short rows reach the fast path.
constexpr size_t kLong = 4;

TEST(ParseCallArguments, GivesWhatTheLibraryGivesForEveryText) {
  const std::string rows[] = {
      // Decoded directly: every escape, and text that is not ASCII.
      R"(["daily", 2030, 6, 15, "line one\nline two"])",
      R"(["\"quoted\" \\ back\/slash \b\f\r\t end"])",
      R"(["\u65e5\u5831 \u00e9 \u0041 \ud83d\ude00 smile"])",
      "[\"日報の本文です\", \"二つ目の長い値\"]",
      R"(["\u0000 nul inside"])",
      R"([ "spaced"  ,  "values"  ])",
      R"([1, {"key": "a long value in an object"}, ["a long value in an array"], "after them"])",
      R"(["short", "ok", "a, comma inside"])",
      // Left to the library, which refuses them or decodes them itself.
      R"(["lone \ud800 high"])",
      R"(["lone \udc00 low"])",
      R"(["bad \x escape"])",
      R"(["bad \u12G4 hex"])",
      "[\"raw\ttab\"]",
      "[\"bad \xff byte\"]",
      "[\"overlong \xc0\xaf\"]",
      R"(["unterminated)",
      R"(["good value", oops])",
      R"(["good value"] trailing)",
      R"(["good value",])",
      R"({"key": "a long value"})",
      R"("a long top-level string")",
      "\xEF\xBB\xBF[\"with a byte-order mark\"]",
      "",
      "[]",
  };
  for (const std::string& text : rows) {
    Result<nlohmann::ordered_json> expected = parseJsonInOrder(text);
    Result<nlohmann::ordered_json> got = parseCallArguments(text, kLong);
    ASSERT_EQ(got.has_value(), expected.has_value()) << text;
    if (expected) {
      EXPECT_EQ(*got, *expected) << text;
    } else {
      EXPECT_EQ(got.error().message, expected.error().message) << text;
    }
  }
}

TEST(ParseCallArguments, TakesAReportOfManyMebibytes) {
  std::string content;
  for (int i = 0; content.size() < (8u << 20); ++i) content += "行 " + std::to_string(i) + " \"quoted\"\t\\\n";
  const std::string text = nlohmann::ordered_json::array({"daily", 2030, 6, 15, content}).dump();
  Result<nlohmann::ordered_json> got = parseCallArguments(text);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, *parseJsonInOrder(text));
  EXPECT_EQ((*got)[4].get<std::string>(), content);
}

}  // namespace
}  // namespace tomeliq
