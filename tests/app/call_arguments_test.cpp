#include "app/call_arguments.h"

#include <gtest/gtest.h>

#include <string>

#include "config/json_in_order.h"

namespace tomeliq {
namespace {

// Strings of four bytes or more count as long here, so that short rows reach the fast path.
constexpr size_t kLong = 4;

// Texts that the long-string path decodes, or leaves to the library, at every kind of place.
const std::string kRows[] = {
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
    // Every form of UTF-8 the library refuses, and the edges it takes.
    "[\"surrogate \xed\xa0\x80\"]",
    "[\"overlong three \xe0\x80\xaf\"]",
    "[\"past the last \xf4\x90\x80\x80\"]",
    "[\"cut before the quote \xe6\x97\"]",
    "[\"cut before an escape \xe6\\n\"]",
    "[\"stray continuation \x80 byte\"]",
    "[\"edges \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf \xc2\x80\"]",
    R"(["high then not low \ud83d\u0041"])",
    R"(["high then no escape \ud83dx"])",
    R"(["a quote after a backslash \" is no end", "next"])",
};

void expectSameAsLibrary(const Result<nlohmann::ordered_json>& got, const std::string& text, const std::string& how) {
  Result<nlohmann::ordered_json> expected = parseJsonInOrder(text);
  ASSERT_EQ(got.has_value(), expected.has_value()) << how << ": " << text;
  if (expected) {
    EXPECT_EQ(*got, *expected) << how << ": " << text;
  } else {
    EXPECT_EQ(got.error().message, expected.error().message) << how << ": " << text;
  }
}

TEST(ParseCallArguments, GivesWhatTheLibraryGivesForEveryText) {
  for (const std::string& text : kRows) expectSameAsLibrary(parseCallArguments(text, kLong), text, "whole");
}

// The text as it arrives from a socket: cut anywhere, inside an escape, a character or a
// literal's quotes, and one byte at a time.
TEST(CallArgumentsReader, GivesWhatTheLibraryGivesWhereverTheTextIsCut) {
  for (const std::string& text : kRows) {
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      CallArgumentsReader reader(kLong);
      reader.take(std::string_view(text).substr(0, cut));
      reader.take(std::string_view(text).substr(cut));
      EXPECT_EQ(reader.size(), text.size());
      expectSameAsLibrary(reader.finish(), text, "cut at " + std::to_string(cut));
    }
    CallArgumentsReader bytes(kLong);
    for (char c : text) bytes.take(std::string_view(&c, 1));
    expectSameAsLibrary(bytes.finish(), text, "a byte at a time");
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

  // Taken in a socket's pieces, over many of the reader's blocks.
  CallArgumentsReader reader;
  for (size_t at = 0; at < text.size(); at += 16 * 1024) reader.take(std::string_view(text).substr(at, 16 * 1024));
  Result<nlohmann::ordered_json> read = reader.finish();
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ((*read)[4].get<std::string>(), content);
  EXPECT_EQ(*read, *got);
}

}  // namespace
}  // namespace tomeliq
