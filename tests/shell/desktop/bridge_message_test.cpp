/*
 * Checks the parsing of a message from the page, which holds a token, a method name and JSON
 * arguments, parted by line breaks. A message that lacks one of the three, or has one empty, gives
 * no result.
 */
#include "shell/desktop/bridge_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tomeliq {
namespace {

TEST(BridgeMessage, SplitsTokenMethodAndArguments) {
  struct Row {
    std::string text;
    std::optional<BridgeMessage> expected;
  };
  // The \\n in the SaveReport row is a backslash and an n, a JSON escape and not a line break, so
  // it reaches the arguments untouched.
  const Row rows[] = {
      {"abc\nGetConfig\n[]", BridgeMessage{"abc", "GetConfig", "[]"}},
      {"abc\nSaveReport\n[\"daily\",2026,1,5,\"a\\nb\"]",
       BridgeMessage{"abc", "SaveReport", "[\"daily\",2026,1,5,\"a\\nb\"]"}},
      // Only the first two line breaks separate; the rest belongs to the arguments.
      {"abc\nM\n[\n1\n]", BridgeMessage{"abc", "M", "[\n1\n]"}},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"abc\nGetConfig", std::nullopt},
      {"abc\nGetConfig\n", std::nullopt},
      {"\nGetConfig\n[]", std::nullopt},
      {"abc\n\n[]", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto got = parseBridgeMessage(row.text);
    ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.text;
    // Both sides are empty here, as the assertion above made sure, so neither may be read.
    if (!got) continue;
    EXPECT_EQ(got->token, row.expected->token) << row.text;
    EXPECT_EQ(got->method, row.expected->method) << row.text;
    EXPECT_EQ(got->argsJson, row.expected->argsJson) << row.text;
  }
}

}  // namespace
}  // namespace tomeliq
