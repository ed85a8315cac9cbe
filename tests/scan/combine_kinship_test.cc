// Whether two files are copies of one document: damage of any kind is no
// difference, an edit is, and so is another document or another sound
// prefix; a prefix made up by Drastic Surgery is none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/combine/kinship.h"
#include "support/damage.h"
#include "support/doc_generator.h"
#include "support/wp5_builder.h"
#include "wp5/prefix.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::DamageClass;

const Bytes& Text() {
  static const Bytes text = test::GeneratedText(12000, 21);
  return text;
}

Kinship Weigh(const Bytes& a, const Bytes& b) {
  repair::StreamBuffers buffers;
  return WeighKinship(a, b, buffers);
}

TEST(KinshipTest, DamagedCopiesOfOneDocumentAreCopies) {
  const Bytes original = test::IndexedDocument(Text());
  for (DamageClass kind :
       {DamageClass::kSectorsZeroed, DamageClass::kSectorsRandom, DamageClass::kByteFlips, DamageClass::kVarcodeLength,
        DamageClass::kInserted, DamageClass::kTruncated, DamageClass::kCodeFrames}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(test::DamageClassName(kind)) + " " + std::to_string(seed));
      const Bytes a = test::Damage(original, kind, seed).bytes;
      const Bytes b = test::Damage(original, kind, seed + 50).bytes;
      const Kinship k = Weigh(a, b);
      EXPECT_TRUE(k.copies()) << KinshipVerdictName(k.verdict) << " " << k.differing;
      EXPECT_GT(k.shared, 0);
    }
  }
}

// A later version: words changed here and there, a sentence added. Beside
// the original, or a copy of it with a sector lost elsewhere, it is none.
TEST(KinshipTest, AnEditedVersionIsNoCopy) {
  const Bytes original = test::IndexedDocument(Text());
  Bytes edited = original;
  size_t changed = 0;
  for (size_t at = original.size() - 11000; at + 4 < original.size() && changed < 40; ++at) {
    if (edited[at] == ' ' && edited[at + 1] >= 'a' && edited[at + 1] <= 'z') {
      edited[at + 1] = static_cast<uint8_t>('a' + (edited[at + 1] - 'a' + 3) % 26);
      ++changed;
      at += 150;
    }
  }
  const Bytes sentence = test::Text(" A sentence the second version adds.");
  edited.insert(edited.end() - 2000, sentence.begin(), sentence.end());
  Bytes lost = original;
  std::fill(lost.begin() + 1024, lost.begin() + 1536, 0);
  for (const Bytes* other : {&original, static_cast<const Bytes*>(&lost)}) {
    const Kinship k = Weigh(*other, edited);
    EXPECT_EQ(k.verdict, KinshipVerdict::kTextDiffers) << k.differing;
    EXPECT_GT(k.differing, kSoundDifferenceAllowance);
  }
}

TEST(KinshipTest, AnotherDocumentIsNoCopy) {
  const Bytes one = test::IndexedDocument(Text());
  const Bytes other = test::IndexedDocument(test::GeneratedText(12000, 22));
  EXPECT_FALSE(Weigh(one, other).copies());
}

// The same text behind two sound prefixes that differ (another printer's
// packet), and behind the default prefix Drastic Surgery writes.
TEST(KinshipTest, AnotherSoundPrefixIsNoCopyButTheDefaultPrefixIs) {
  const Bytes one = test::IndexedDocument(Text(), 24);
  const Bytes other = test::IndexedDocument(Text(), 60);
  EXPECT_EQ(Weigh(one, other).verdict, KinshipVerdict::kPrefixDiffers);
  Bytes drastic(wp5::DefaultPrefix().begin(), wp5::DefaultPrefix().end());
  drastic.insert(drastic.end(), Text().begin(), Text().end());
  EXPECT_TRUE(Weigh(one, drastic).copies());
}

}  // namespace
}  // namespace tova::scan
