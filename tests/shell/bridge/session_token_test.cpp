/*
 * Checks the token that guards the bridge: how a new one is made, and how a given one is compared
 * with the expected one. Making one can fail, so the result is tested before it is read.
 */
#include "shell/bridge/session_token.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(SessionToken, Is256RandomBitsInHex) {
  Result<std::string> first = newSessionToken();
  Result<std::string> second = newSessionToken();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  // A hex digit holds 4 bits, so 256 bits take 64 digits.
  EXPECT_EQ(first->size(), 64u);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos) << *first;
  EXPECT_NE(*first, *second);
}

TEST(TokensEqual, AcceptsOnlyTheSameText) {
  const std::string token(64, 'a');
  struct Row {
    std::string expected;
    std::string given;
    bool equal;
  };
  // The wrong tokens differ in the last character, in the first, or only in length, so a
  // comparison that stops at the shorter text would fail here.
  const Row rows[] = {
      {token, token, true},
      {token, std::string(63, 'a') + "b", false},
      {token, "b" + std::string(63, 'a'), false},
      {token, std::string(63, 'a'), false},
      {token, token + "a", false},
      {token, "", false},
      // A server without a token must not accept the empty one.
      {"", "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(tokensEqual(row.expected, row.given), row.equal) << "'" << row.given << "'";
  }
}

}  // namespace
}  // namespace tomeliq
