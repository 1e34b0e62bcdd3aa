#include "util/bytes_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

// The XXH64 construction with seed 0, checked on its published values, and past one 32-byte
// stripe, where the four lanes take over.
TEST(BytesHash, GivesTheKnownValues) {
  struct Row {
    std::string in;
    std::uint64_t want;
  };
  const Row rows[] = {
      {"", 0xEF46DB3751D8E999ULL},
      {"a", 0xD24EC4F1A98C6E5BULL},
      {"abc", 0x44BC2CF5AD770999ULL},
      {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ULL},  // 39 bytes: one stripe and a tail
  };
  for (const Row& row : rows) EXPECT_EQ(hashBytes(row.in), row.want) << row.in;

  EXPECT_NE(hashBytes("line p1 r001\n"), hashBytes("line p2 r001\n"));
}

}  // namespace
}  // namespace tomeliq
