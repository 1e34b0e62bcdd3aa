#include "util/bytes_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tomeliq {
namespace {

// The published test input: the top byte of a generator multiplied by a prime at each step.
std::string generatedBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint64_t generator = 2654435761U;
  for (char& c : bytes) {
    c = static_cast<char>(generator >> 56);
    generator *= 11400714785074694797ULL;
  }
  return bytes;
}

struct Row {
  std::size_t size;  // of generatedBytes
  std::uint64_t want;
};

// XXH3 (64 bits, seed 0) on its published values: every length class (up to 16, 128 and 240
// bytes, then stripes and blocks of the long form, ending within or at a stripe or a block).
TEST(BytesHash, GivesTheKnownValues) {
  const Row rows[] = {
      {0, 0x2D06800538D394C2ULL},    {1, 0xC44BDFF4074EECDBULL},    {6, 0x27B56A84CD2D7325ULL},
      {12, 0xA713DAF0DFBB77E7ULL},   {24, 0xA3FE70BF9D3510EBULL},   {48, 0x397DA259ECBA1F11ULL},
      {80, 0xBCDEFBBB2C47C90AULL},   {195, 0xCD94217EE362EC3AULL},  {403, 0xCDEB804D65C6DEA4ULL},
      {512, 0x617E49599013CB6BULL},  {2048, 0xDD59E2C3A5F038E0ULL}, {2240, 0x6E73A90539CF2948ULL},
      {2367, 0xCB37AEB9E5D361EDULL},
  };
  const std::string bytes = generatedBytes(2367);
  for (const Row& row : rows) EXPECT_EQ(hashBytes(std::string_view(bytes).substr(0, row.size)), row.want) << row.size;

  EXPECT_NE(hashBytes("line p1 r001\n"), hashBytes("line p2 r001\n"));
}

// XXH64 (seed 0), which names on disk carry from one release to the next, on its published
// values: short tails, and past one 32-byte stripe, where the four lanes take over.
TEST(StableBytesHash, GivesTheKnownValues) {
  const Row rows[] = {
      {0, 0xEF46DB3751D8E999ULL},
      {1, 0xE934A84ADB052768ULL},
      {4, 0x9136A0DCA57457EEULL},
      {14, 0x8282DCC4994E35C8ULL},
      {222, 0xB641AE8CB691C174ULL},
  };
  const std::string bytes = generatedBytes(222);
  for (const Row& row : rows) {
    EXPECT_EQ(stableHashBytes(std::string_view(bytes).substr(0, row.size)), row.want) << row.size;
  }
  struct TextRow {
    std::string in;
    std::uint64_t want;
  };
  const TextRow texts[] = {
      {"a", 0xD24EC4F1A98C6E5BULL},
      {"abc", 0x44BC2CF5AD770999ULL},
      {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ULL},  // 39 bytes: one stripe and a tail
  };
  for (const TextRow& row : texts) EXPECT_EQ(stableHashBytes(row.in), row.want) << row.in;
}

}  // namespace
}  // namespace tomeliq
