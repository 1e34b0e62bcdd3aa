// XXH3 with 64 bits and seed 0, from its published description: inputs up to 240 bytes are
// mixed with the secret directly, longer ones run through eight lanes of 64 bits, 64 bytes at
// a time, which SSE2 takes two lanes at once.
#include <cstring>

#include "util/bytes_hash.h"
#include "util/bytes_hash_words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tomeliq {

namespace {

using namespace hash_words;

constexpr std::uint64_t kPrimeMx1 = 0x165667919E3779F9ULL;
constexpr std::uint64_t kPrimeMx2 = 0x9FB21C651E98DF25ULL;

// The default secret.
alignas(64) constexpr unsigned char kSecret[192] = {
    0xb8, 0xfe, 0x6c, 0x39, 0x23, 0xa4, 0x4b, 0xbe, 0x7c, 0x01, 0x81, 0x2c, 0xf7, 0x21, 0xad, 0x1c,
    0xde, 0xd4, 0x6d, 0xe9, 0x83, 0x90, 0x97, 0xdb, 0x72, 0x40, 0xa4, 0xa4, 0xb7, 0xb3, 0x67, 0x1f,
    0xcb, 0x79, 0xe6, 0x4e, 0xcc, 0xc0, 0xe5, 0x78, 0x82, 0x5a, 0xd0, 0x7d, 0xcc, 0xff, 0x72, 0x21,
    0xb8, 0x08, 0x46, 0x74, 0xf7, 0x43, 0x24, 0x8e, 0xe0, 0x35, 0x90, 0xe6, 0x81, 0x3a, 0x26, 0x4c,
    0x3c, 0x28, 0x52, 0xbb, 0x91, 0xc3, 0x00, 0xcb, 0x88, 0xd0, 0x65, 0x8b, 0x1b, 0x53, 0x2e, 0xa3,
    0x71, 0x64, 0x48, 0x97, 0xa2, 0x0d, 0xf9, 0x4e, 0x38, 0x19, 0xef, 0x46, 0xa9, 0xde, 0xac, 0xd8,
    0xa8, 0xfa, 0x76, 0x3f, 0xe3, 0x9c, 0x34, 0x3f, 0xf9, 0xdc, 0xbb, 0xc7, 0xc7, 0x0b, 0x4f, 0x1d,
    0x8a, 0x51, 0xe0, 0x4b, 0xcd, 0xb4, 0x59, 0x31, 0xc8, 0x9f, 0x7e, 0xc9, 0xd9, 0x78, 0x73, 0x64,
    0xea, 0xc5, 0xac, 0x83, 0x34, 0xd3, 0xeb, 0xc3, 0xc5, 0x81, 0xa0, 0xff, 0xfa, 0x13, 0x63, 0xeb,
    0x17, 0x0d, 0xdd, 0x51, 0xb7, 0xf0, 0xda, 0x49, 0xd3, 0x16, 0x55, 0x26, 0x29, 0xd4, 0x68, 0x9e,
    0x2b, 0x16, 0xbe, 0x58, 0x7d, 0x47, 0xa1, 0xfc, 0x8f, 0xf8, 0xb8, 0xd1, 0x7a, 0xd0, 0x31, 0xce,
    0x45, 0xcb, 0x3a, 0x8f, 0x95, 0x16, 0x04, 0x28, 0xaf, 0xd7, 0xfb, 0xca, 0xbb, 0x4b, 0x40, 0x7e,
};

constexpr std::size_t kStripe = 64;
// Each stripe of a block reads its 64 secret bytes 8 further on. That gives (192 - 64) / 8 = 16
// stripes, the last reading offsets 120 to 183, so no read passes the end of the secret.
constexpr std::size_t kStripesPerBlock = (sizeof kSecret - kStripe) / 8;
constexpr std::size_t kBlock = kStripe * kStripesPerBlock;

// The 128-bit product of a and b, its halves xor-ed together.
__extension__ using Uint128 = unsigned __int128;  // GCC and Clang, mingw-w64 included

// The operand is widened before the multiplication, or the high half would be lost: 2^32 times
// 2^32 has a low half of 0 and a high half of 1, which fold to 1.
inline std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
  const Uint128 product = static_cast<Uint128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t avalanche(std::uint64_t h) {
  h ^= h >> 37;
  h *= kPrimeMx1;
  return h ^ (h >> 32);
}

inline std::uint64_t avalancheXxh64(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime64_2;
  h ^= h >> 29;
  h *= kPrime64_3;
  return h ^ (h >> 32);
}

inline std::uint64_t rrmxmx(std::uint64_t h, std::uint64_t length) {
  h ^= rotl(h, 49) ^ rotl(h, 24);
  h *= kPrimeMx2;
  h ^= (h >> 35) + length;
  h *= kPrimeMx2;
  return h ^ (h >> 28);
}

inline std::uint64_t mix16(const unsigned char* p, const unsigned char* secret) {
  return foldedProduct(load64(p) ^ load64(secret), load64(p + 8) ^ load64(secret + 8));
}

// The word loads stay inside the input by overlapping: one word is read from the start and one
// ending at the last byte. For n = 9 these are bytes 0 to 7 and 1 to 8; for n = 4 both are the
// same four bytes.
std::uint64_t upTo16(const unsigned char* p, std::size_t n) {
  if (n > 8) {
    const std::uint64_t lo = load64(p) ^ (load64(kSecret + 24) ^ load64(kSecret + 32));
    const std::uint64_t hi = load64(p + n - 8) ^ (load64(kSecret + 40) ^ load64(kSecret + 48));
    return avalanche(n + __builtin_bswap64(lo) + hi + foldedProduct(lo, hi));
  }
  if (n >= 4) {
    const std::uint64_t in = load32(p + n - 4) + (static_cast<std::uint64_t>(load32(p)) << 32);
    return rrmxmx(in ^ (load64(kSecret + 8) ^ load64(kSecret + 16)), n);
  }
  if (n > 0) {
    // For n = 1 the three picks are the same byte, for n = 2 bytes 0, 1 and 1, for n = 3 bytes 0,
    // 1 and 2. The length in bits 8 to 15 keeps such inputs apart.
    const std::uint32_t combined = (static_cast<std::uint32_t>(p[0]) << 16) |
                                   (static_cast<std::uint32_t>(p[n >> 1]) << 24) | p[n - 1] |
                                   (static_cast<std::uint32_t>(n) << 8);
    return avalancheXxh64(combined ^ static_cast<std::uint64_t>(load32(kSecret) ^ load32(kSecret + 4)));
  }
  // Empty input gives a constant and reads nothing through p, which may be null here.
  return avalancheXxh64(load64(kSecret + 56) ^ load64(kSecret + 64));
}

// For 17 to 128 bytes. n = 17 makes one pair, bytes 0 to 15 and 1 to 16; n = 128 makes four pairs,
// which meet in the middle without overlapping.
std::uint64_t upTo128(const unsigned char* p, std::size_t n) {
  std::uint64_t acc = n * kPrime64_1;
  // Pairs from both ends, more of them the longer the input.
  for (std::size_t pair = (n - 1) / 32 + 1; pair-- > 0;) {
    acc += mix16(p + 16 * pair, kSecret + 32 * pair);
    acc += mix16(p + n - 16 * (pair + 1), kSecret + 32 * pair + 16);
  }
  return avalanche(acc);
}

// For 129 to 240 bytes, so the first loop has its 128 bytes. As n / 16 drops a partial piece, the
// last 16 bytes are mixed apart: for n = 130 the second loop does not run and bytes 114 to 129
// close the input.
std::uint64_t upTo240(const unsigned char* p, std::size_t n) {
  std::uint64_t acc = n * kPrime64_1;
  for (std::size_t i = 0; i < 8; ++i) acc += mix16(p + 16 * i, kSecret + 16 * i);
  acc = avalanche(acc);
  for (std::size_t i = 8; i < n / 16; ++i) acc += mix16(p + 16 * i, kSecret + 16 * (i - 8) + 3);
  acc += mix16(p + n - 16, kSecret + 136 - 17);
  return avalanche(acc);
}

#if defined(__SSE2__)

// Eight 64-bit lanes, two to a register. This and the portable form below must give the same lanes
// for the same bytes, or the hash would depend on the build. Loads are unaligned because the input
// may begin at any address.
struct Lanes {
  __m128i v[4];
  explicit Lanes(const std::uint64_t (&start)[8]) {
    for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start) + i);
  }
  void store(std::uint64_t (&out)[8]) const {
    for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + i, v[i]);
  }
  // Each lane takes its neighbour's input word and the product of its keyed word's halves.
  void accumulate(const unsigned char* p, const unsigned char* secret) {
    for (int i = 0; i < 4; ++i) {
      const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
      const __m128i keyed = _mm_xor_si128(data, _mm_loadu_si128(reinterpret_cast<const __m128i*>(secret) + i));
      // _mm_mul_epu32 multiplies the low 32 bits of each 64-bit lane, so the shuffle first moves
      // each high half down. The shuffle of data below swaps whole 64-bit words instead, as i ^ 1
      // does in the portable form.
      const __m128i product = _mm_mul_epu32(keyed, _mm_shuffle_epi32(keyed, _MM_SHUFFLE(0, 3, 0, 1)));
      v[i] = _mm_add_epi64(v[i], _mm_add_epi64(product, _mm_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2))));
    }
  }
  void scramble(const unsigned char* secret) {
    const __m128i prime = _mm_set1_epi32(static_cast<int>(kPrime32_1));
    for (int i = 0; i < 4; ++i) {
      __m128i a = _mm_xor_si128(v[i], _mm_srli_epi64(v[i], 47));
      a = _mm_xor_si128(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(secret) + i));
      // SSE2 has no 64-bit multiplication. With the prime below 2^32, the product modulo 2^64 is
      // the low half times the prime plus the high half times the prime, shifted up by 32.
      const __m128i low = _mm_mul_epu32(a, prime);
      const __m128i high = _mm_mul_epu32(_mm_shuffle_epi32(a, _MM_SHUFFLE(0, 3, 0, 1)), prime);
      v[i] = _mm_add_epi64(low, _mm_slli_epi64(high, 32));
    }
  }
};

#else

struct Lanes {
  std::uint64_t v[8];
  explicit Lanes(const std::uint64_t (&start)[8]) { std::memcpy(v, start, sizeof v); }
  void store(std::uint64_t (&out)[8]) const { std::memcpy(out, v, sizeof v); }
  void accumulate(const unsigned char* p, const unsigned char* secret) {
    for (int i = 0; i < 8; ++i) {
      const std::uint64_t data = load64(p + 8 * i);
      const std::uint64_t keyed = data ^ load64(secret + 8 * i);
      v[i ^ 1] += data;
      v[i] += (keyed & 0xFFFFFFFFU) * (keyed >> 32);
    }
  }
  void scramble(const unsigned char* secret) {
    for (int i = 0; i < 8; ++i) {
      std::uint64_t a = v[i] ^ (v[i] >> 47);
      a ^= load64(secret + 8 * i);
      v[i] = a * kPrime32_1;
    }
  }
};

#endif

constexpr std::uint64_t kStart[8] = {kPrime32_3, kPrime64_1, kPrime64_2, kPrime64_3,
                                     kPrime64_4, kPrime32_2, kPrime64_5, kPrime32_1};

// Takes `count` whole stripes into the lanes, `stripe` counting the stripes of the block so far;
// each of them has bytes after it, so a finished block is always scrambled.
void takeStripes(Lanes& lanes, std::size_t& stripe, const unsigned char* p, std::size_t count) {
  for (; count > 0; --count, p += kStripe) {
    lanes.accumulate(p, kSecret + stripe * 8);
    if (++stripe == kStripesPerBlock) {
      // Accumulating only adds, and the secret offsets start over with each block. Without this
      // step, whole blocks could change places and leave the lanes the same.
      lanes.scramble(kSecret + sizeof kSecret - kStripe);
      stripe = 0;
    }
  }
}

// The last 64 bytes, overlapping what came before when the length is not a whole stripe, and
// the lanes folded into the value for `n` bytes.
std::uint64_t finish(Lanes& lanes, const unsigned char* lastStripe, std::uint64_t n) {
  // Offset 121, while the stripes in takeStripes use multiples of 8, so the closing stripe is
  // keyed differently even where it repeats bytes already taken.
  lanes.accumulate(lastStripe, kSecret + sizeof kSecret - kStripe - 7);
  std::uint64_t acc[8];
  lanes.store(acc);
  std::uint64_t h = n * kPrime64_1;
  for (int i = 0; i < 4; ++i) {
    h += foldedProduct(acc[2 * i] ^ load64(kSecret + 11 + 16 * i), acc[2 * i + 1] ^ load64(kSecret + 11 + 16 * i + 8));
  }
  return avalanche(h);
}

std::uint64_t longInput(const unsigned char* p, std::size_t n) {
  Lanes lanes(kStart);
  std::size_t stripe = 0;
  // n - 1 keeps at least the last byte back for finish: n = 256 takes 3 stripes and finishes with
  // bytes 192 to 255, n = 257 takes 4 and finishes with bytes 193 to 256.
  takeStripes(lanes, stripe, p, (n - 1) / kStripe);
  return finish(lanes, p + n - kStripe, n);
}

}  // namespace

std::uint64_t hashBytes(std::string_view bytes) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n <= 16) return upTo16(p, n);
  if (n <= 128) return upTo128(p, n);
  if (n <= 240) return upTo240(p, n);
  return longInput(p, n);
}

BytesHasher::BytesHasher() noexcept { std::memcpy(lanes_, kStart, sizeof lanes_); }

// Gathers pieces in hold_ and runs stripes only when it would overflow, so the value does not
// depend on how the input is cut. That needs hold_ to be a whole number of stripes and at least
// 240 bytes, since value() uses the lane form once anything was taken.
void BytesHasher::feed(std::string_view piece) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t n = piece.size();
  total_ += n;
  if (held_ + n <= sizeof hold_) {
    std::memcpy(hold_ + held_, p, n);
    held_ += n;
    return;
  }
  // More bytes follow whatever is taken here: at least one stays held for value().
  Lanes lanes(lanes_);
  // Set by the time it is copied from: if nothing was held, the piece alone is larger than hold_
  // and the second branch runs.
  const unsigned char* last = nullptr;
  if (held_ > 0) {
    const std::size_t top = sizeof hold_ - held_;
    std::memcpy(hold_ + held_, p, top);
    p += top;
    n -= top;
    takeStripes(lanes, stripe_, hold_, sizeof hold_ / kStripe);
    last = hold_ + sizeof hold_ - kStripe;
  }
  // These stripes go straight from the piece without a copy, and 1 to 64 bytes remain. A rest that
  // fits in hold_ is only copied.
  if (n > sizeof hold_) {
    const std::size_t stripes = (n - 1) / kStripe;
    takeStripes(lanes, stripe_, p, stripes);
    p += stripes * kStripe;
    n -= stripes * kStripe;
    last = p - kStripe;
  }
  // This copy comes before hold_ is refilled, because last may point into hold_. value() needs
  // these 64 bytes when fewer than 64 are held.
  std::memcpy(before_, last, kStripe);
  std::memcpy(hold_, p, n);
  held_ = n;
  lanes.store(lanes_);
}

std::uint64_t BytesHasher::value() const noexcept {
  // Nothing taken yet: all the bytes are held, for whichever form their length asks.
  if (total_ == held_) return hashBytes(std::string_view(reinterpret_cast<const char*>(hold_), held_));
  // Works on copies of the lanes and the stripe count, so the hasher can be fed further after a
  // value was asked for.
  Lanes lanes(lanes_);
  std::size_t stripe = stripe_;
  takeStripes(lanes, stripe, hold_, (held_ - 1) / kStripe);
  unsigned char lastStripe[kStripe];
  if (held_ >= kStripe) {
    std::memcpy(lastStripe, hold_ + held_ - kStripe, kStripe);
  } else {
    // With 10 bytes held, the last 54 of before_ come first and then those 10: the input's last 64
    // bytes, which longInput can read in place.
    std::memcpy(lastStripe, before_ + held_, kStripe - held_);
    std::memcpy(lastStripe + kStripe - held_, hold_, held_);
  }
  return finish(lanes, lastStripe, total_);
}

}  // namespace tomeliq
