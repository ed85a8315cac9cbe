#pragma once

// Random WP5 document text for differential tests: a mix of sound and
// damaged items of every kind the repair tells apart (characters, fixed and
// variable-length codes, codes holding text with codes nested in them,
// 0xDA with its counted text, 0xDB of every subgroup, 0xFE, runs of 0xFF
// and of invalid bytes), large codes near the window's refill points, and
// codes whose rebuilt form outgrows the OutputBuffer or a 16-bit length.

#include <cstdint>
#include <random>

#include "support/wp5_builder.h"

namespace tova::test {

class DamagedTextGenerator {
 public:
  explicit DamagedTextGenerator(uint32_t seed) : rng_(seed) {}

  // About size bytes of document text (whole items, so a little more).
  Bytes Text(size_t size);
  // A whole document around text: a header pointing at 16 mostly, else a
  // pointer into the header, a longer prefix, or a locked header.
  Bytes DocumentAround(const Bytes& text);
  // Damage laid over sound bytes: a zeroed or random sector, flipped bytes,
  // a broken length word or trailer, a cut.
  void Damage(Bytes& text);

  int Roll(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  uint8_t AnyByte() { return static_cast<uint8_t>(rng_()); }

 private:
  void Item(Bytes& out, int depth);
  void Characters(Bytes& out);
  void FixedItem(Bytes& out);
  void VariableItem(Bytes& out, int depth);
  void DbItem(Bytes& out);
  void TextCode(Bytes& out, int depth);
  // A code holding text that grows eightfold when rebuilt; pairs 0 picks
  // a size.
  void GrowthCode(Bytes& out, int pairs = 0);
  void LongCode(Bytes& out);
  Bytes Inner(int depth, size_t size);
  // Damages a whole code just built: its trailer, its length word, or
  // nothing.
  void MaybeBreakFrame(Bytes& code);
  Bytes Contents(size_t n);

  std::mt19937 rng_;
};

}  // namespace tova::test
