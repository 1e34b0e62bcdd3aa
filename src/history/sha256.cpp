/*
 * Computes SHA-256 digests, either of a whole text at once or of pieces fed one after another.
 * Both routes start from kStartState, hand whole 64-byte blocks to compressBlocks and leave the
 * remainder to finish, which pads it and writes out the digest. A flag chosen at the start and
 * carried through the calls picks the plain rounds or the processor's instructions. Both keep the
 * state in h in the same word order between calls, so the callers need not know which one ran.
 */
#include "history/sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tomeliq {

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Mixes one block into h, which carries the result from block to block; `block` must have 64
// readable bytes.
void compress(std::uint32_t (&h)[8], const unsigned char* block) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Words are read most significant byte first, whatever the machine's own order: the bytes 61
    // 62 63 80 give 0x61626380.
    w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
           (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
  }
  // Each word is built from those 2, 7, 15 and 16 places back, so they must be filled in ascending
  // order.
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 =
        k + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The shift runs from k up to a, so that each variable takes its neighbour's old value; t1 and
    // t2 are worked out first because they need the old values too.
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += k;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TOMELIQ_SHA_INSTRUCTIONS 1

// The same rounds with the processor's SHA instructions, four rounds to a step, the message
// schedule in four registers that take turns.
__attribute__((target("sha,sse4.1"))) void compressWithInstructions(std::uint32_t (&h)[8],
                                                                     const unsigned char* data,
                                                                     std::size_t blocks) {
  // Reverses the bytes within each 32-bit lane, as the message words are big-endian and the
  // processor is not.
  const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The round instruction wants the state as ABEF and CDGH, not as the two halves of h, so the
  // words are regrouped here and put back after the last block.
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0])), 0xB1);  // CDAB
  __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4])), 0x1B);  // EFGH
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);    // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);          // CDGH
  for (; blocks > 0; --blocks, data += 64) {
    const __m128i savedAbef = state0;
    const __m128i savedCdgh = state1;
    __m128i w[4];
    for (int i = 0; i < 16; ++i) {
      // The first four steps take the block's sixteen words; from the fifth on, w[i % 4] already
      // holds words computed by earlier steps.
      if (i < 4) w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteOrder);
      __m128i msg = _mm_add_epi32(w[i % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * i])));
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      // Completes the four words the next step uses: step 3 makes words 16 to 19 in w[0], and step
      // 14 makes the last ones, 60 to 63, in w[3].
      if (i >= 3 && i <= 14) {
        const __m128i& next = w[(i + 1) % 4] = _mm_add_epi32(w[(i + 1) % 4], _mm_alignr_epi8(w[i % 4], w[(i + 3) % 4], 4));
        w[(i + 1) % 4] = _mm_sha256msg2_epu32(next, w[i % 4]);
      }
      // One instruction does two rounds from the low two words, so the high two are moved down for
      // the second pair of rounds.
      msg = _mm_shuffle_epi32(msg, 0x0E);
      state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
      // Begins the words for three steps ahead, hence the stop at 12. It must follow the block
      // above, which still reads w[(i + 3) % 4] as it was.
      if (i >= 1 && i <= 12) w[(i + 3) % 4] = _mm_sha256msg1_epu32(w[(i + 3) % 4], w[i % 4]);
    }
    state0 = _mm_add_epi32(state0, savedAbef);
    state1 = _mm_add_epi32(state1, savedCdgh);
  }
  tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, tmp, 8);     // ABEF
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), state1);
}
#endif

// `instructions` may be true only where haveInstructions() is. With no blocks nothing is read and
// h stays as it is.
void compressBlocks(std::uint32_t (&h)[8], const unsigned char* data, std::size_t blocks, bool instructions) {
#ifdef TOMELIQ_SHA_INSTRUCTIONS
  if (instructions) {
    compressWithInstructions(h, data, blocks);
    return;
  }
#else
  (void)instructions;
#endif
  for (; blocks > 0; --blocks, data += 64) compress(h, data);
}

bool haveInstructions() {
#ifdef TOMELIQ_SHA_INSTRUCTIONS
  // The processor is asked once, at the first call, and the answer is kept.
  static const bool have = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
  return have;
#else
  return false;
#endif
}

constexpr std::uint32_t kStartState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The last `left` bytes (fewer than a block), a one bit, zeros and the length in bits fill one
// or two last blocks; then the state read out as the digest.
Sha256Digest finish(std::uint32_t (&h)[8], const unsigned char* last, std::size_t left, std::uint64_t size,
                    bool instructions) {
  unsigned char tail[128] = {};
  std::memcpy(tail, last, left);
  tail[left] = 0x80;
  // Padding needs nine bytes, one for 0x80 and eight for the length: 55 bytes left still fit one
  // block, 56 need two.
  const std::size_t blocks = left + 9 <= 64 ? 1 : 2;
  const std::uint64_t bits = size * 8;
  // The length goes big-endian into the end of the last block: 3 bytes are 24 bits, so tail[63]
  // becomes 0x18 and the seven before it 0.
  for (int i = 0; i < 8; ++i) tail[blocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  compressBlocks(h, tail, blocks, instructions);
  Sha256Digest out{};
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
  }
  return out;
}

Sha256Digest digest(std::string_view bytes, bool instructions) {
  std::uint32_t h[8];
  std::memcpy(h, kStartState, sizeof h);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t left = bytes.size() % 64;
  compressBlocks(h, p, bytes.size() / 64, instructions);
  // For 150 bytes, two blocks are done above and the 22 bytes from offset 128 are left for the
  // padding.
  return finish(h, p + bytes.size() - left, left, bytes.size(), instructions);
}

}  // namespace

Sha256Digest sha256(std::string_view bytes) { return digest(bytes, haveInstructions()); }

Sha256Digest sha256Portable(std::string_view bytes) { return digest(bytes, false); }

Sha256Hasher::Sha256Hasher() noexcept : instructions_(haveInstructions()) { std::memcpy(h_, kStartState, sizeof h_); }

// With 40 bytes held, a piece of 100 first gives 24 to fill the block; of the other 76, 64 are
// compressed straight from the piece and 12 are held.
void Sha256Hasher::feed(std::string_view piece) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t n = piece.size();
  total_ += n;
  if (held_ > 0) {
    const std::size_t top = std::min(n, sizeof block_ - held_);
    std::memcpy(block_ + held_, p, top);
    held_ += top;
    p += top;
    n -= top;
    // The block is still not full. Going on would set held_ from n, now 0, and lose what is held.
    if (held_ < sizeof block_) return;
    compressBlocks(h_, block_, 1, instructions_);
    held_ = 0;
  }
  compressBlocks(h_, p, n / 64, instructions_);
  held_ = n % 64;
  std::memcpy(block_, p + n - held_, held_);
}

// Works on a copy of the state, since finish changes what it is given; feeding can go on
// afterwards.
Sha256Digest Sha256Hasher::digest() const noexcept {
  std::uint32_t h[8];
  std::memcpy(h, h_, sizeof h);
  return finish(h, block_, held_, total_, instructions_);
}

}  // namespace tomeliq
