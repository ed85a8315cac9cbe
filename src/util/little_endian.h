#pragma once

// Little-endian numbers of 16, 32 and 64 bits: the WP5 format's words and
// longs, the ZIP container's fields and the reader child's lengths. The one
// place they are read and written.

#include <cstdint>

namespace tova {

inline uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t ReadLong(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t ReadQuad(const uint8_t* p) { return ReadLong(p) | static_cast<uint64_t>(ReadLong(p + 4)) << 32; }

inline void WriteWord(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLong(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void WriteQuad(uint8_t* p, uint64_t value) {
  WriteLong(p, static_cast<uint32_t>(value));
  WriteLong(p + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace tova
