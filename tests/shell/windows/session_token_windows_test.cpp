/*
 * Draws 32 tokens and checks that each is 64 lowercase hex digits, at 4 bits a digit, and unlike
 * those before it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/bridge/session_token.h"

namespace tomeliq {
namespace {

TEST(SessionTokenOnWindows, Is256RandomBitsInHexFromTheSystem) {
  std::set<std::string> seen;
  for (int i = 0; i < 32; ++i) {
    Result<std::string> token = newSessionToken();
    ASSERT_TRUE(token.has_value()) << token.error().message;
    EXPECT_EQ(token->size(), 64u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos) << *token;
    // insert reports false in `second` when the set already holds the token.
    EXPECT_TRUE(seen.insert(*token).second) << "the same token twice: " << *token;
  }
}

}  // namespace
}  // namespace tomeliq
