// One document out of damaged copies of it, by the combine alone (no
// reader): a table over the kinds of damage on a small document, copies
// damaged on their own with other seeds, and kinds mixed. Three copies give
// the document back byte for byte; two give it back but where both were
// damaged or their sound bytes differ, each such place a conflict of the
// map. The map covers what is written, stretch by stretch, each from the
// bytes of the copy it names.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scan/combine/combine.h"
#include "support/damage.h"
#include "support/doc_generator.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::DamageClass;

// A document with a sound prefix and 40 sectors of text.
const Bytes& Original() {
  static const Bytes original = test::IndexedDocument(test::GeneratedText(20000, 5));
  return original;
}

std::string Kinds(const std::vector<DamageClass>& kinds) {
  std::string name;
  for (DamageClass k : kinds) name += (name.empty() ? "" : "+") + std::string(test::DamageClassName(k));
  return name;
}

struct Combined {
  std::vector<Bytes> copies;
  CombineResult result;
};

Combined CombineDamaged(const std::vector<DamageClass>& kinds, uint32_t seed) {
  Combined c;
  for (size_t k = 0; k < kinds.size(); ++k) {
    c.copies.push_back(test::Damage(Original(), kinds[k], seed * 101 + static_cast<uint32_t>(k) * 7).bytes);
  }
  repair::StreamBuffers buffers;
  c.result = Combine(c.copies, nullptr, buffers);
  return c;
}

// The map's stretches follow one another over all of what is written, each
// holding the bytes of the copy it names there.
void ExpectMapCoversTheDocument(const Combined& c) {
  int64_t at = 0;
  for (const Piece& p : c.result.map.pieces) {
    EXPECT_EQ(p.at, at);
    at = p.at + p.length;
    if (p.copy < 0) continue;
    const Bytes& copy = c.copies[static_cast<size_t>(p.copy)];
    ASSERT_LE(p.copy_at + p.length, static_cast<int64_t>(copy.size()));
    EXPECT_TRUE(
        std::equal(copy.begin() + p.copy_at, copy.begin() + p.copy_at + p.length, c.result.bytes.begin() + p.at))
        << "piece at " << p.at;
  }
  EXPECT_EQ(at, static_cast<int64_t>(c.result.bytes.size()));
}

bool InConflict(const std::vector<Conflict>& conflicts, int64_t at) {
  return std::any_of(conflicts.begin(), conflicts.end(),
                     [at](const Conflict& c) { return at >= c.at && at < c.at + c.length; });
}

// Whether a copy holds the original's byte at offset at (no kind of damage
// here moves bytes), and not as a zero of a wiped sector, which holds
// nothing: where every copy lost it, nothing said it.
bool HeldByACopy(const std::vector<Bytes>& copies, size_t at) {
  for (const Bytes& c : copies) {
    if (at >= c.size() || c[at] != Original()[at]) continue;
    size_t from = at;
    size_t to = at;
    while (from > 0 && c[from - 1] == 0) --from;
    while (to < c.size() && c[to] == 0) ++to;
    const bool original_zeros =
        std::all_of(Original().begin() + static_cast<std::ptrdiff_t>(from),
                    Original().begin() + static_cast<std::ptrdiff_t>(to), [](uint8_t b) { return b == 0; });
    if (c[at] != 0 || to - from < 16 || original_zeros) return true;
  }
  return false;
}

// The longest copy: of copies cut short, the most of the document any holds.
size_t Longest(const std::vector<Bytes>& copies) {
  size_t longest = 0;
  for (const Bytes& c : copies) longest = std::max(longest, c.size());
  return longest;
}

TEST(CombineDamageTest, ThreeCopiesGiveTheDocumentBackByteForByte) {
  const std::vector<std::vector<DamageClass>> table = {
      {DamageClass::kSectorsZeroed, DamageClass::kSectorsZeroed, DamageClass::kSectorsZeroed},
      {DamageClass::kSectorsRandom, DamageClass::kSectorsRandom, DamageClass::kSectorsRandom},
      {DamageClass::kByteFlips, DamageClass::kByteFlips, DamageClass::kByteFlips},
      {DamageClass::kVarcodeLength, DamageClass::kVarcodeLength, DamageClass::kVarcodeLength},
      {DamageClass::kInserted, DamageClass::kInserted, DamageClass::kInserted},
      {DamageClass::kTruncated, DamageClass::kTruncated, DamageClass::kTruncated},
      {DamageClass::kSectorsZeroed, DamageClass::kInserted, DamageClass::kTruncated},
      {DamageClass::kSectorsRandom, DamageClass::kByteFlips, DamageClass::kVarcodeLength},
  };
  for (const std::vector<DamageClass>& kinds : table) {
    for (uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(Kinds(kinds) + " seed " + std::to_string(seed));
      const Combined c = CombineDamaged(kinds, seed);
      ASSERT_FALSE(c.result.refused_any());
      ExpectMapCoversTheDocument(c);
      // Cut short all three, the document ends where the longest does.
      const size_t size = std::min(Original().size(), Longest(c.copies));
      EXPECT_TRUE(c.result.bytes == Bytes(Original().begin(), Original().begin() + static_cast<std::ptrdiff_t>(size)));
      EXPECT_FALSE(c.result.damage_remains());
      EXPECT_EQ(c.result.written_from, 0);
    }
  }
}

// Two copies: where only one is damaged the other's bytes are taken; what
// the document combined holds other than the original's, where a copy
// held the original's, lies in a conflict (both sound there and unlike).
// Where damage remains (what only one copy holds was damaged, or both
// were), the document written is its repair.
TEST(CombineDamageTest, TwoCopiesGiveTheDocumentBackButWhereAConflictSays) {
  const std::vector<std::vector<DamageClass>> table = {
      {DamageClass::kSectorsZeroed, DamageClass::kSectorsZeroed},
      {DamageClass::kSectorsRandom, DamageClass::kSectorsRandom},
      {DamageClass::kByteFlips, DamageClass::kByteFlips},
      {DamageClass::kVarcodeLength, DamageClass::kVarcodeLength},
      {DamageClass::kTruncated, DamageClass::kTruncated},
      {DamageClass::kSectorsZeroed, DamageClass::kByteFlips},
      {DamageClass::kTruncated, DamageClass::kSectorsRandom},
  };
  for (const std::vector<DamageClass>& kinds : table) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(Kinds(kinds) + " seed " + std::to_string(seed));
      const Combined c = CombineDamaged(kinds, seed);
      ASSERT_FALSE(c.result.refused_any());
      ExpectMapCoversTheDocument(c);
      const Bytes& combined = c.result.combined.bytes;
      ASSERT_EQ(combined.size(), std::min(Original().size(), Longest(c.copies)));
      for (size_t at = 0; at < combined.size(); ++at) {
        if (combined[at] != Original()[at] && HeldByACopy(c.copies, at)) {
          EXPECT_TRUE(InConflict(c.result.combined.conflicts, static_cast<int64_t>(at))) << at;
        }
      }
      if (c.result.bytes != combined) {
        EXPECT_TRUE(c.result.damage_remains());
      }
    }
  }
}

// Bytes inserted into each of two copies: those that scan damaged are
// dropped, and any that scan sound are a conflict.
TEST(CombineDamageTest, BytesInsertedIntoTwoCopiesAreDroppedOrSaid) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const Combined c = CombineDamaged({DamageClass::kInserted, DamageClass::kInserted}, seed);
    ExpectMapCoversTheDocument(c);
    if (c.result.bytes == Original()) continue;
    int64_t conflicting = 0;
    for (const Conflict& conflict : c.result.map.conflicts) conflicting += conflict.length;
    EXPECT_GE(conflicting,
              std::abs(static_cast<int64_t>(c.result.bytes.size()) - static_cast<int64_t>(Original().size())));
  }
}

// Bytes inserted into two copies a few hundred bytes apart, and the sector
// that holds both places wiped in a third: the wiped copy matches neither
// there, the two others match each other, and each insertion is the bytes
// the other copy lacks.
TEST(CombineDamageTest, AWipedSectorOverTwoInsertionsStillGivesTheDocumentBack) {
  const size_t sector = (Original().size() / 512 - 10) * 512;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Bytes garbage = test::RandomBytes(56, seed);
    Bytes a = Original();
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(sector + 100), garbage.begin(), garbage.begin() + 40);
    Bytes b = Original();
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(sector + 350), garbage.begin(), garbage.end());
    Bytes wiped = Original();
    std::fill(wiped.begin() + static_cast<std::ptrdiff_t>(sector),
              wiped.begin() + static_cast<std::ptrdiff_t>(sector + 512), 0);
    repair::StreamBuffers buffers;
    const CombineResult r = Combine({a, b, wiped}, nullptr, buffers);
    ASSERT_FALSE(r.refused_any());
    EXPECT_TRUE(r.bytes == Original());
    EXPECT_FALSE(r.damage_remains());
  }
}

// A copy whose last sectors were overwritten up to its end, beside one with
// bytes inserted there: the bytes past the first copy's end, which only the
// second holds, may be the insertion, and no byte of it is taken without a
// conflict saying so.
TEST(CombineDamageTest, BytesPastTheEndOfACopyDamagedThereAreAConflict) {
  const auto size = static_cast<int64_t>(Original().size());
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Bytes overwritten = Original();
    const Bytes noise = test::RandomBytes(300, seed);
    std::copy(noise.begin(), noise.end(), overwritten.end() - 300);
    Bytes inserted = Original();
    const Bytes garbage = test::RandomBytes(150, seed + 10);
    inserted.insert(inserted.end() - 100, garbage.begin(), garbage.end());
    repair::StreamBuffers buffers;
    const CombineResult r = Combine({overwritten, inserted}, nullptr, buffers);
    ASSERT_FALSE(r.refused_any());
    EXPECT_TRUE(r.damage_remains());
    EXPECT_TRUE(std::any_of(r.map.conflicts.begin(), r.map.conflicts.end(),
                            [](const Conflict& c) { return c.kind == ConflictKind::kPastAnEnd; }));
    for (const Piece& p : r.map.pieces) {
      if (p.copy != 1) continue;
      for (int64_t x = 0; x < p.length; ++x) {
        const int64_t q = p.copy_at + x;
        const bool garbage_or_after = q >= size - 100 && q < size + 50;
        EXPECT_TRUE(!garbage_or_after || InConflict(r.map.conflicts, p.at + x)) << q;
      }
    }
  }
}

// A copy whose header and first index block were wiped beside one that is
// whole: the prefix comes from the sound one.
TEST(CombineDamageTest, APrefixComesFromTheCopyWhereItScansSound) {
  Bytes wiped = Original();
  std::fill(wiped.begin(), wiped.begin() + 40, 0);
  Bytes flipped = Original();
  flipped[Original().size() - 100] ^= 0x40;  // a letter changed, far off
  repair::StreamBuffers buffers;
  const CombineResult r = Combine({wiped, flipped}, nullptr, buffers);
  ASSERT_FALSE(r.refused_any());
  EXPECT_TRUE(std::equal(Original().begin(), Original().begin() + 40, r.bytes.begin()));
  ASSERT_FALSE(r.map.pieces.empty());
  EXPECT_EQ(r.map.pieces.front().copy, 1);
  EXPECT_EQ(r.map.pieces.front().basis, TakenBasis::kSound);
}

// Two copies wiped in the same sector: nothing sound is to be had there, a
// conflict says so, and the document written (its repair) may lack it.
TEST(CombineDamageTest, DamageInEveryCopyRemainsAndIsSaid) {
  Bytes a = Original();
  Bytes b = Original();
  const size_t sector = (Original().size() / 512 - 4) * 512;
  std::fill(a.begin() + static_cast<std::ptrdiff_t>(sector), a.begin() + static_cast<std::ptrdiff_t>(sector + 512), 0);
  const Bytes noise = test::RandomBytes(512, 77);
  std::copy(noise.begin(), noise.end(), b.begin() + static_cast<std::ptrdiff_t>(sector));
  repair::StreamBuffers buffers;
  const CombineResult r = Combine({a, b}, nullptr, buffers);
  ASSERT_FALSE(r.refused_any());
  EXPECT_TRUE(r.damage_remains());
  ASSERT_FALSE(r.combined.conflicts.empty());
  EXPECT_EQ(r.combined.conflicts.front().kind, ConflictKind::kNoneSound);
  EXPECT_EQ(r.combined.conflicts.front().copies.size(), 2u);
}

TEST(CombineDamageTest, CopiesThatCannotBeCombinedAreRefusedByNumber) {
  Bytes locked = test::Cat({test::Header(16, 0x1234), test::RandomBytes(4000, 8)});
  const Bytes noise = test::RandomBytes(Original().size(), 9);
  Bytes edited = Original();
  // Words edited all through the text, as a later version holds them.
  for (size_t at = Original().size() - 15000; at + 8 < Original().size(); at += 200) {
    if (edited[at] >= 'a' && edited[at] <= 'z') edited[at] = static_cast<uint8_t>('a' + (edited[at] - 'a' + 1) % 26);
  }
  struct Case {
    const char* name;
    std::vector<Bytes> copies;
    CombineRefusal refusal;
    std::vector<int> refused;
  };
  const Case cases[] = {
      {"one copy", {Original()}, CombineRefusal::kTooFew, {}},
      {"no WP5 document", {Original(), noise}, CombineRefusal::kNotWp5, {1}},
      {"locked", {locked, Original()}, CombineRefusal::kLocked, {0}},
      {"a version beside two copies", {Original(), edited, Original()}, CombineRefusal::kNotCopies, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repair::StreamBuffers buffers;
    const CombineResult r = Combine(c.copies, nullptr, buffers);
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(r.refused, c.refused);
    EXPECT_TRUE(r.bytes.empty());
  }
}

}  // namespace
}  // namespace tova::scan
