#include "util/bytes_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

// The hash taken piece by piece gives the whole input's value: lengths on either side of every
// form's edge, of the held bytes (256), of stripes and of blocks, random bytes cut into pieces
// of every kind of size, one byte at a time included.
TEST(BytesHasher, GivesTheWholeInputsValueWhereverItIsCut) {
  std::vector<std::size_t> lengths;
  for (const std::size_t edge : {0, 16, 128, 240, 256, 320, 512, 1024, 2048, 3072, 4096, 65536}) {
    for (std::size_t d = 0; d <= 3; ++d) {
      lengths.push_back(edge + d);
      if (edge >= d) lengths.push_back(edge - d);
    }
    if (edge >= 64) lengths.push_back(edge - 63);
    lengths.push_back(edge + 63);
    lengths.push_back(edge + 64);
    lengths.push_back(edge + 65);
  }
  std::mt19937_64 random(26);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const std::size_t pieceSizes[] = {1, 7, 63, 64, 65, 200, 255, 256, 257, 1000, 1024, 4099};
  for (const std::size_t length : lengths) {
    const std::string_view input = std::string_view(bytes).substr(0, length);
    const std::uint64_t want = hashBytes(input);
    for (const std::size_t piece : pieceSizes) {
      BytesHasher hasher;
      for (std::size_t at = 0; at < length; at += piece) hasher.feed(input.substr(at, piece));
      EXPECT_EQ(hasher.value(), want) << length << " in pieces of " << piece;
    }
    // Pieces of changing sizes, empty ones among them, so that the held bytes end anywhere.
    BytesHasher hasher;
    for (std::size_t at = 0; at < length;) {
      const std::size_t piece = random() % 300;
      hasher.feed(input.substr(at, piece));
      at += piece;
    }
    EXPECT_EQ(hasher.value(), want) << length << " in random pieces";
  }
  // The value may be asked for on the way without changing what comes after.
  BytesHasher hasher;
  hasher.feed(std::string_view(bytes).substr(0, 1000));
  EXPECT_EQ(hasher.value(), hashBytes(std::string_view(bytes).substr(0, 1000)));
  hasher.feed(std::string_view(bytes).substr(1000, 1000));
  EXPECT_EQ(hasher.value(), hashBytes(std::string_view(bytes).substr(0, 2000)));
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
