// The copies of one document found among the files of an archive: damaged
// copies of every kind join, another document, an edited version and short
// texts behind one prefix do not, and the signature a file gets stays small.

#include "scan/combine/copy_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/analysis/triage.h"
#include "support/damage.h"
#include "support/doc_generator.h"
#include "support/wp5_builder.h"
#include "wp5/prefix.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::DamageClass;

// The groups of files as the scan would find them: each signed from its
// own scan, its bytes read back from memory.
std::vector<std::vector<size_t>> Groups(const std::vector<Bytes>& files) {
  repair::StreamBuffers buffers;
  std::vector<CopySignature> signatures;
  std::vector<size_t> signed_file;  // the file of each signature
  for (size_t k = 0; k < files.size(); ++k) {
    const Findings f = TriageBytes(files[k], TriageOptions{}, buffers);
    if (const std::optional<CopySignature> s = SignCopy(files[k], f)) {
      signatures.push_back(*s);
      signed_file.push_back(k);
    }
  }
  const ReadSigned read = [&](size_t k, int, std::vector<uint8_t>& bytes) {
    bytes = files[signed_file[k]];
    return true;
  };
  std::vector<std::vector<size_t>> groups = GroupCopies(signatures, read);
  for (std::vector<size_t>& g : groups) {
    for (size_t& member : g) member = signed_file[member];
  }
  return groups;
}

Bytes Document(uint32_t seed, size_t size = 12000) { return test::IndexedDocument(test::GeneratedText(size, seed)); }

// The original with words changed all through it and a sentence added in
// its first quarter, where a copy cut short holds it too: a version, not a
// copy.
Bytes Edited(const Bytes& original) {
  Bytes edited = original;
  const auto start = static_cast<size_t>(wp5::DocumentPointer(original.data()));
  const size_t step = (original.size() - start) / 80;
  for (size_t at = start; at + 4 < original.size(); ++at) {
    if (edited[at] == ' ' && edited[at + 1] >= 'a' && edited[at + 1] <= 'z') {
      edited[at + 1] = static_cast<uint8_t>('a' + (edited[at + 1] - 'a' + 3) % 26);
      at += step;
    }
  }
  const Bytes sentence = test::Text(" A sentence the second version adds.");
  size_t at = start + (original.size() - start) / 8;
  while (edited[at] != ' ') ++at;
  edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), sentence.begin(), sentence.end());
  return edited;
}

struct DamageCase {
  DamageClass kind;
  int copies;          // damaged copies of the one document, each by its own seed
  size_t size = 12000;  // of its text: a long text is sketched by the shingles after its spaces
};

class DamagedCopiesGroup : public ::testing::TestWithParam<DamageCase> {};

// The damaged copies of one document, among other documents and an edited
// version of it: one group of them, whatever the damage, and nothing else.
TEST_P(DamagedCopiesGroup, IntoOneGroupAndNothingElse) {
  const DamageCase c = GetParam();
  const Bytes original = Document(21, c.size);
  std::vector<Bytes> files = {Document(22, c.size), Edited(original)};
  std::vector<size_t> expected;
  for (int k = 0; k < c.copies; ++k) {
    expected.push_back(files.size());
    files.push_back(test::Damage(original, c.kind, static_cast<uint32_t>(7 + 31 * k)).bytes);
    files.push_back(Document(static_cast<uint32_t>(40 + k), c.size));
  }
  const std::vector<std::vector<size_t>> groups = Groups(files);
  ASSERT_EQ(groups.size(), 1u) << test::DamageClassName(c.kind);
  EXPECT_EQ(groups[0], expected) << test::DamageClassName(c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfDamage, DamagedCopiesGroup,
    ::testing::Values(DamageCase{DamageClass::kSectorsZeroed, 2}, DamageCase{DamageClass::kSectorsZeroed, 3},
                      DamageCase{DamageClass::kSectorsRandom, 2}, DamageCase{DamageClass::kSectorsRandom, 3},
                      DamageCase{DamageClass::kByteFlips, 2}, DamageCase{DamageClass::kByteFlips, 3},
                      DamageCase{DamageClass::kInserted, 2}, DamageCase{DamageClass::kInserted, 3},
                      DamageCase{DamageClass::kTruncated, 2}, DamageCase{DamageClass::kTruncated, 3},
                      DamageCase{DamageClass::kVarcodeLength, 2}, DamageCase{DamageClass::kCodeFrames, 3},
                      DamageCase{DamageClass::kIndexZeroed, 2}, DamageCase{DamageClass::kHeaderZeroed, 2},
                      DamageCase{DamageClass::kSectorsRandom, 3, 60000}, DamageCase{DamageClass::kInserted, 2, 60000},
                      DamageCase{DamageClass::kTruncated, 2, 60000}, DamageCase{DamageClass::kByteFlips, 3, 60000}),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
      std::string name = test::DamageClassName(info.param.kind);
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name + "_x" + std::to_string(info.param.copies) + "_" + std::to_string(info.param.size);
    });

// Two documents, each with copies of its own, the copies interleaved with
// the originals: two groups, each of one document's files alone.
TEST(CopyGroupsTest, CopiesOfTwoDocumentsMakeTwoGroups) {
  const Bytes one = Document(31);
  const Bytes two = Document(32);
  const std::vector<Bytes> files = {one, two, test::Damage(one, DamageClass::kSectorsZeroed, 3).bytes,
                                    test::Damage(two, DamageClass::kByteFlips, 4).bytes, one};
  const std::vector<std::vector<size_t>> expected = {{0, 2, 4}, {1, 3}};
  EXPECT_EQ(Groups(files), expected);
}

// Two copies that each lost another half of the text have nothing alike
// to weigh, and are no candidates of each other; the whole document after
// them is a copy of both, and brings them to one group.
TEST(CopyGroupsTest, AFileACopyOfTwoOthersBringsThemToOneGroup) {
  const Bytes original = Document(35, 20000);
  const size_t start = static_cast<size_t>(wp5::DocumentPointer(original.data()));
  const size_t half = start + (original.size() - start) / 2;
  Bytes first_lost = original;
  std::fill(first_lost.begin() + static_cast<std::ptrdiff_t>(start + 512),
            first_lost.begin() + static_cast<std::ptrdiff_t>(half), 0);
  Bytes second_lost = original;
  std::fill(second_lost.begin() + static_cast<std::ptrdiff_t>(half), second_lost.end() - 512, 0);
  const std::vector<std::vector<size_t>> expected = {{0, 1, 2}};
  EXPECT_EQ(Groups({first_lost, second_lost, original}), expected);
}

// What must not join: documents that share only their prefix (the default
// one Drastic Surgery writes, or the builder's), a version edited, and
// files with little or no text, alike or not.
TEST(CopyGroupsTest, WhatIsNoCopyStaysAlone) {
  const Bytes original = Document(41);
  const Bytes tiny = test::IndexedDocument(test::Text("Dear Sir,"));
  std::vector<Bytes> files = {original, Edited(original), tiny, tiny, test::IndexedDocument({})};
  for (uint32_t seed = 50; seed < 60; ++seed) files.push_back(Document(seed, 3000));
  EXPECT_TRUE(Groups(files).empty());
}

// A file that is no WP5 document, and one too short to say, are not signed
// even beside its very bytes.
TEST(CopyGroupsTest, OnlyWp5DocumentsAreSigned) {
  repair::StreamBuffers buffers;
  const Bytes random = test::RandomBytes(8000, 9);
  EXPECT_FALSE(SignCopy(random, TriageBytes(random, TriageOptions{}, buffers)));
  const Bytes document = Document(61);
  EXPECT_TRUE(SignCopy(document, TriageBytes(document, TriageOptions{}, buffers)));
  EXPECT_LE(sizeof(CopySignature), 144u);
}

// A file that changed since it was signed, or can no longer be read, is
// weighed against nothing: its copy stays alone.
TEST(CopyGroupsTest, AFileChangedSinceItWasSignedJoinsNothing) {
  repair::StreamBuffers buffers;
  const Bytes original = Document(71);
  std::vector<CopySignature> signatures;
  for (int k = 0; k < 2; ++k) {
    const Bytes copy = test::Damage(original, DamageClass::kSectorsZeroed, static_cast<uint32_t>(k + 1)).bytes;
    signatures.push_back(*SignCopy(copy, TriageBytes(copy, TriageOptions{}, buffers)));
  }
  const ReadSigned changed = [&](size_t, int, std::vector<uint8_t>& bytes) {
    bytes = original;
    return true;
  };
  EXPECT_TRUE(GroupCopies(signatures, changed).empty());
  const ReadSigned gone = [](size_t, int, std::vector<uint8_t>&) { return false; };
  EXPECT_TRUE(GroupCopies(signatures, gone).empty());
}

}  // namespace
}  // namespace tova::scan
