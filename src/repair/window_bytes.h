#pragma once

// Small readers over InputWindow bytes shared by the scanner, the length
// repair and the embedded-text rebuild.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "repair/stream_buffers.h"

namespace tova::repair {

// The little-endian word at window positions at, at + 1.
inline int WordAt(const StreamBuffers& b, int at) { return b.At(at) | b.At(at + 1) << 8; }
inline void SetWordAt(StreamBuffers& b, int at, int value) {
  b.At(at) = static_cast<uint8_t>(value & 0xFF);
  b.At(at + 1) = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The number of consecutive bytes below 0xC0 at p, at most max. A byte is
// >= 0xC0 exactly when its two top bits are set; that is tested sixteen
// bytes at a time where SSE2 is there, else eight at a time, and byte by
// byte for the tail.
inline int TextRunLength(const uint8_t* p, int max) {
  int n = 0;
#if defined(__SSE2__)
  const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0xC0));
  while (n + 16 <= max) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    const int code_bytes = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top_bits), top_bits));
    if (code_bytes != 0) return n + std::countr_zero(static_cast<unsigned>(code_bytes));
    n += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kTopBits = 0x8080808080808080ULL;
    while (n + 8 <= max) {
      uint64_t w;
      std::memcpy(&w, p + n, sizeof w);
      // Bit 6 of each byte shifted onto bit 7 of the same byte; the bit that
      // crosses in from the byte below lands on bit 0 and is masked off.
      const uint64_t code_bytes = w & (w << 1) & kTopBits;
      if (code_bytes != 0) return n + (std::countr_zero(code_bytes) >> 3);
      n += 8;
    }
  }
  while (n < max && p[n] < 0xC0) ++n;
  return n;
}

}  // namespace tova::repair
