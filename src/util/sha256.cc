/*
 * Computes SHA-256 digests of memory, open descriptors and named files. Bytes pass through Add,
 * which hashes whole 64-byte blocks straight from the caller's memory and holds back the remainder
 * for the next call. Blocks sends them to the processor's SHA instructions or to portable rounds,
 * a choice fixed at construction, and both update the same eight state words. HexDigest pads the
 * message through Add as well, so it comes last and once for each object.
 */
#include "util/sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// Defined only where the compiler can build the intrinsics; whether the processor has them is
// still asked at run time.
#define TOVA_SHA256_HARDWARE 1
#endif

namespace tova {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1..31: a shift by 32 would be undefined.
uint32_t Rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#ifdef TOVA_SHA256_HARDWARE
// The processor's SHA extensions, where it has them: about five times the
// portable rounds' speed, which an archive of large files feels. The state
// is kept as the instructions want it, ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void HardwareBlocks(uint32_t* state, const uint8_t* p, size_t count) {
  // Reverses the bytes within each 32-bit word, as the message is big-endian and the processor
  // little-endian.
  const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  const __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
  __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
  for (; count > 0; --count, p += 64) {
    // Kept because each block's result is added to the state it started from.
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    // w[j % 4] holds the words 4j .. 4j + 3 of the schedule.
    __m128i w[4];
    for (int j = 0; j < 4; ++j) {
      w[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j)), big_endian);
    }
    for (int j = 0; j < 16; ++j) {
      // The first sixteen words are the message itself. Later ones overwrite the oldest group: j =
      // 4 makes words 16..19 in w[0] from words 0..4, 9..12 and 14..17, the last two made within
      // msg2 itself.
      if (j >= 4) {
        __m128i next = _mm_sha256msg1_epu32(w[j % 4], w[(j - 3) % 4]);
        next = _mm_add_epi32(next, _mm_alignr_epi8(w[(j - 1) % 4], w[(j - 2) % 4], 4));
        w[j % 4] = _mm_sha256msg2_epu32(next, w[(j - 1) % 4]);
      }
      __m128i words = _mm_add_epi32(w[j % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * j)));
      // Two rounds per instruction. The result is the new ABEF and the old ABEF serves as the new
      // CDGH, so the variables swap roles here and swap back in the second call.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
      // The instruction takes its two words from the low half, so the upper two move down.
      words = _mm_shuffle_epi32(words, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  // Undoes the shuffles made on entry, giving back the order a..h that PortableBlock and HexDigest
  // use.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// CPUID: SHA is bit 29 of EBX in leaf 7; SSSE3 and SSE4.1 bits 9 and 19 of
// ECX in leaf 1 (every compiler's __builtin_cpu_supports does not know "sha").
bool HasShaInstructions() {
  // Asked once, on the first call; a processor without one of the leaves counts as having no SHA
  // instructions.
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (1u << 9)) == 0 || (c & (1u << 19)) == 0) return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & (1u << 29)) != 0;
  }();
  return has;
}
#endif

}  // namespace

Sha256::Sha256(Rounds rounds)
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      hardware_(rounds == Rounds::kFastest && HardwareAvailable()) {}

void Sha256::Blocks(const uint8_t* p, size_t count) {
#ifdef TOVA_SHA256_HARDWARE
  if (hardware_) {
    HardwareBlocks(state_.data(), p, count);
    return;
  }
#endif
  // p needs no alignment, and a count of 0 leaves the state alone.
  for (; count > 0; --count, p += 64) PortableBlock(p);
}

bool Sha256::HardwareAvailable() {
#ifdef TOVA_SHA256_HARDWARE
  return HasShaInstructions();
#else
  return false;
#endif
}

void Sha256::PortableBlock(const uint8_t* p) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Big-endian: the bytes 61 62 63 80 become 0x61626380. The casts keep a high first byte from
    // being shifted into the sign of an int.
    w[i] = static_cast<uint32_t>(p[4 * i]) << 24 | static_cast<uint32_t>(p[4 * i + 1]) << 16 |
           static_cast<uint32_t>(p[4 * i + 2]) << 8 | p[4 * i + 3];
  }
  // Word 16, for example, comes from words 0, 1, 9 and 14; sums wrap modulo 2^32, as the algorithm
  // wants.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::Add(const void* bytes, size_t count) {
  // Nothing to add: an empty file's bytes may be no pointer at all.
  if (count == 0) return;
  const auto* p = static_cast<const uint8_t*>(bytes);
  total_ += count;
  // Tops up the held block first. With 10 bytes held and 150 added, 54 complete it, 64 are hashed
  // in place and 32 are held.
  if (pending_count_ > 0) {
    const size_t take = std::min(count, pending_.size() - pending_count_);
    std::memcpy(pending_.data() + pending_count_, p, take);
    pending_count_ += take;
    p += take;
    count -= take;
    // Still short of a block: going on would copy over the bytes held from the start.
    if (pending_count_ < pending_.size()) return;
    Blocks(pending_.data(), 1);
    pending_count_ = 0;
  }
  const size_t whole = count / 64;
  Blocks(p, whole);
  p += 64 * whole;
  count -= 64 * whole;
  // Fewer than 64 bytes are left, so there is always room for one more on the next call.
  std::memcpy(pending_.data(), p, count);
  pending_count_ = count;
}

std::string Sha256::HexDigest() {
  // Taken before the padding, which Add counts into total_ too.
  const uint64_t bits = total_ * 8;
  const uint8_t one = 0x80;
  Add(&one, 1);
  // Zeros up to byte 56 leave exactly eight for the length. A 3-byte message takes 0x80 and 52
  // zeros; with 56 bytes already held, the padding runs on into a second block.
  const uint8_t zero = 0;
  while (pending_count_ != 56) Add(&zero, 1);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Add(length, 8);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digest;
  for (uint32_t word : state_) {
    // From the top four bits down, leading zeros kept, so each word gives eight digits.
    for (int shift = 28; shift >= 0; shift -= 4) digest += kHex[(word >> shift) & 0xF];
  }
  return digest;
}

std::string Sha256Of(const void* bytes, size_t count) {
  Sha256 sha;
  sha.Add(bytes, count);
  return sha.HexDigest();
}

std::string Sha256OfDescriptor(int fd) {
  Sha256 sha;
  // 4096 blocks, so a full read is hashed without passing through pending_.
  std::vector<uint8_t> block(1 << 18);
  for (off_t at = 0;;) {
    // Reads by explicit offset: hashing starts at byte 0 wherever the descriptor stands and does
    // not move its position.
    const ssize_t n = ::pread(fd, block.data(), block.size(), at);
    if (n < 0 && errno == EINTR) continue;
    // No partial digest is returned; a real one has 64 digits, so the empty string can only mean
    // failure.
    if (n < 0) return "";
    if (n == 0) break;
    sha.Add(block.data(), static_cast<size_t>(n));
    at += n;
  }
  return sha.HexDigest();
}

std::string Sha256OfFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  const std::string digest = Sha256OfDescriptor(fd);
  ::close(fd);
  return digest;
}

}  // namespace tova
