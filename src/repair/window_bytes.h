#pragma once

// Small readers over InputWindow bytes shared by the scanner, the length
// repair and the embedded-text rebuild.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "repair/input_window.h"
#include "wp5/code_tables.h"
#include "util/little_endian.h"

namespace tova::repair {

// The little-endian word at window positions at, at + 1.
inline int WordAt(const InputWindow& b, int at) { return ReadWord(b.Bytes() + (at - 1)); }
inline void SetWordAt(InputWindow& b, int at, int value) {
  WriteWord(b.Bytes() + (at - 1), static_cast<uint16_t>(value & 0xFFFF));
}

// Whether the fixed-length code at code, length bytes long (its lead
// byte's FixedCodeLength), of which available bytes are valid data, ends
// with its own code byte.
inline bool FixedCodeIsSound(const uint8_t* code, int length, int available) {
  return length <= available && code[length - 1] == code[0];
}
inline bool FixedCodeIsSound(const uint8_t* code, int available) {
  return FixedCodeIsSound(code, wp5::FixedCodeLength(code[0]), available);
}

// Whether the variable-length code at code, of which available bytes are
// valid data, has an intact frame: its trailer (at code + n, n its length
// word) repeats the length word, the subgroup and the code byte. total is
// set to n + 4 whenever the length word itself is valid data (0 otherwise).
inline bool VariableFrameIsIntact(const uint8_t* code, int available, int& total) {
  total = 0;
  if (available < 4) return false;
  const int n = ReadWord(code + 2);
  total = n + 4;
  if (n + 4 > available) return false;
  return ReadWord(code + n) == n && code[n + 2] == code[1] && code[n + 3] == code[0];
}

// Bit k set where p[k] is a code byte (0xC0 and up), for k < 16.
inline uint64_t CodeBytesOf16(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top_bits), top_bits)));
#else
  uint64_t mask = 0;
  for (int k = 0; k < 16; ++k) mask |= static_cast<uint64_t>(p[k] >= 0xC0) << k;
  return mask;
#endif
}

// Bit k set where p[k] is a code byte (0xC0 and up), for k < 64.
inline uint64_t CodeBytesOf64(const uint8_t* p) {
  return CodeBytesOf16(p) | CodeBytesOf16(p + 16) << 16 | CodeBytesOf16(p + 32) << 32 | CodeBytesOf16(p + 48) << 48;
}

// The number of consecutive bytes below 0xC0 at p, at most max. A byte is
// >= 0xC0 exactly when its two top bits are set. Where SSE2 is there that
// is tested sixteen bytes at a time: once for a short run, then 64 bytes at
// a time with one branch, then in blocks of sixteen; else eight at a time.
// The tail goes byte by byte.
inline int TextRunLength(const uint8_t* p, int max) {
  int n = 0;
#if defined(__SSE2__)
  if (max >= 16) {
    if (const uint64_t code_bytes = CodeBytesOf16(p)) return std::countr_zero(code_bytes);
    n = 16;
  }
  while (n + 64 <= max) {
    if (const uint64_t code_bytes = CodeBytesOf64(p + n)) return n + std::countr_zero(code_bytes);
    n += 64;
  }
  while (n + 16 <= max) {
    if (const uint64_t code_bytes = CodeBytesOf16(p + n)) return n + std::countr_zero(code_bytes);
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
