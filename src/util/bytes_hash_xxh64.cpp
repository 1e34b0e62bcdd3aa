// XXH64 with seed 0, from its published description.
#include "util/bytes_hash.h"

#include "util/bytes_hash_words.h"

namespace tomeliq {

namespace {

using namespace hash_words;

inline std::uint64_t round(std::uint64_t acc, std::uint64_t input) { return rotl(acc + input * kPrime64_2, 31) * kPrime64_1; }
inline std::uint64_t merge(std::uint64_t acc, std::uint64_t lane) { return (acc ^ round(0, lane)) * kPrime64_1 + kPrime64_4; }

// Runs whole 32-byte stripes through the four lanes; gives how many bytes it took.
std::size_t stripes(std::uint64_t (&lanes)[4], const unsigned char* p, std::size_t size) {
  // Stops with fewer than 32 bytes left, which finish takes as the tail: a size of 70 gives 64
  // here and leaves 6.
  std::size_t done = 0;
  for (; size - done >= 32; done += 32) {
    lanes[0] = round(lanes[0], load64(p + done));
    lanes[1] = round(lanes[1], load64(p + done + 8));
    lanes[2] = round(lanes[2], load64(p + done + 16));
    lanes[3] = round(lanes[3], load64(p + done + 24));
  }
  return done;
}

void startLanes(std::uint64_t (&lanes)[4]) {
  lanes[0] = kPrime64_1 + kPrime64_2;
  lanes[1] = kPrime64_2;
  lanes[2] = 0;
  // Unsigned arithmetic, so this wraps modulo 2^64 instead of going negative.
  lanes[3] = 0 - kPrime64_1;
}

// striped cannot be told from tailSize: an empty input and one of 32 bytes both leave no tail, but
// only the second has put anything into the lanes.
std::uint64_t finish(const std::uint64_t (&lanes)[4], bool striped, std::uint64_t total, const unsigned char* tail,
                     std::size_t tailSize) {
  std::uint64_t h;
  if (striped) {
    h = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
    for (const std::uint64_t lane : lanes) h = merge(h, lane);
  } else {
    h = kPrime64_5;
  }
  h += total;
  std::size_t i = 0;
  // The tail goes in as 8-byte words, then at most one 4-byte word, then single bytes, so no load
  // passes its end: 31 bytes are 3 * 8 + 4 + 3.
  for (; i + 8 <= tailSize; i += 8) h = rotl(h ^ round(0, load64(tail + i)), 27) * kPrime64_1 + kPrime64_4;
  if (i + 4 <= tailSize) {
    h = rotl(h ^ (static_cast<std::uint64_t>(load32(tail + i)) * kPrime64_1), 23) * kPrime64_2 + kPrime64_3;
    i += 4;
  }
  for (; i < tailSize; ++i) h = rotl(h ^ (tail[i] * kPrime64_5), 11) * kPrime64_1;
  h ^= h >> 33;
  h *= kPrime64_2;
  h ^= h >> 29;
  h *= kPrime64_3;
  h ^= h >> 32;
  return h;
}

}  // namespace

std::uint64_t stableHashBytes(std::string_view bytes) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t lanes[4];
  startLanes(lanes);
  const std::size_t done = stripes(lanes, p, bytes.size());
  // The total is the whole size, not the tail's, so the length counts in the hash too. For an
  // empty view both sizes are 0 and nothing is read through p.
  return finish(lanes, bytes.size() >= 32, bytes.size(), p + done, bytes.size() - done);
}

}  // namespace tomeliq
