// The code tables held to what their writer did not make: a WP5 reader
// written apart from this project (libwpd's wpd2text) and real documents.
// A copy of a table here would pass whatever the table says.

#include "wp5/code_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"
#include "support/text_walk.h"
#include "support/wpd2text.h"

namespace tova::wp5 {
namespace {

using test::Bytes;

TEST(ByteClasses, BoundariesOfFixedAndInvalidCodes) {
  EXPECT_FALSE(IsFixedCode(0xBF));
  EXPECT_TRUE(IsFixedCode(0xC0));
  EXPECT_TRUE(IsFixedCode(0xC7));
  EXPECT_FALSE(IsFixedCode(0xC8));
  EXPECT_FALSE(IsInvalidCodeByte(0xC7));
  EXPECT_TRUE(IsInvalidCodeByte(0xC8));
  EXPECT_TRUE(IsInvalidCodeByte(0xCF));
  EXPECT_FALSE(IsInvalidCodeByte(0xD0));
}

// libwpd steps over a fixed-length code only when the byte at the length it
// knows repeats the code; at any other length the inside shows as text. So
// of the lengths 3 to 16, the one it reads cleanly is the code's length.
// Real documents hold none of 0xC5 and 0xC7; the reader knows them all.
TEST(FixedCodeLength, IsTheOneLengthAWp5ReaderReadsCleanly) {
  if (!test::HasWpd2Text()) GTEST_SKIP() << "wpd2text is not installed";
  test::TempDir dir;
  const std::string after = "cd, then the end.";
  for (int code = 0xC0; code <= 0xC7; ++code) {
    std::vector<int> clean;
    for (int length = 3; length <= 16; ++length) {
      Bytes fixed(static_cast<size_t>(length), 'q');
      fixed.front() = fixed.back() = static_cast<uint8_t>(code);
      const Bytes doc = test::Document(test::Cat({test::Text("ab"), fixed, test::Text(after)}));
      const test::ProcessResult read = test::ReadWithWpd2Text(dir, doc);
      if (read.exit_code == 0 && read.out.rfind("ab", 0) == 0 && read.out.find('q') == std::string::npos &&
          read.out.find(after) != std::string::npos) {
        clean.push_back(length);
      }
    }
    EXPECT_EQ(clean, std::vector<int>{FixedCodeLength(static_cast<uint8_t>(code))}) << std::hex << code;
  }
}

// WordPerfect 5.1 writes these codes longer than 5.0 does. The table holds
// the 5.0 length of each, so in a 5.1 document a damaged one is not mended
// to its true length.
struct GrownIn51 {
  uint8_t code;
  uint8_t subgroup;
  int length;  // the length word of 5.1 documents
};
constexpr GrownIn51 kGrownIn51[] = {{0xD0, 4, 208}, {0xD0, 11, 247}, {0xD1, 1, 35}};

const GrownIn51* Grown(uint8_t code, uint8_t subgroup) {
  for (const GrownIn51& g : kGrownIn51) {
    if (g.code == code && g.subgroup == subgroup) return &g;
  }
  return nullptr;
}

// Every code of the real documents' text, the codes inside codes that hold
// text included: a fixed-length code closes at its length, a variable-length
// code's subgroup is within the limit and a real one, a subgroup with a
// known length has it, and a subgroup seen at more than one length has none.
TEST(CodeTables, RealDocumentsAgreeWithThem) {
  int documents = 0;
  int fixed_codes = 0;
  int known_lengths = 0;
  std::map<std::pair<int, int>, std::set<size_t>> lengths_seen;
  for (const std::string& path : test::CorpusFiles()) {
    const Bytes doc = test::ReadFile(path);
    if (test::IsLocked(doc)) continue;  // its text is ciphered
    SCOPED_TRACE(path);
    ++documents;
    const test::TextWalk walk = test::WalkDocumentText(doc);
    ASSERT_EQ(walk.problem, "");
    for (const test::WalkedCode& c : walk.codes) {
      SCOPED_TRACE(testing::Message() << "code " << std::hex << int{c.code} << " subgroup " << std::dec
                                      << int{c.subgroup} << " at " << c.at);
      if (IsFixedCode(c.code)) {
        EXPECT_EQ(static_cast<size_t>(FixedCodeLength(c.code)), c.size);
        ++fixed_codes;
        continue;
      }
      if (c.code > 0xDE) continue;  // no table
      ASSERT_LE(c.subgroup, SubgroupLimit(c.code));
      const int expected = LookupExpectedLength(c.code, c.subgroup);
      EXPECT_NE(expected, kInvalidSubgroup);
      const size_t length_word = c.size - 4;
      lengths_seen[{c.code, c.subgroup}].insert(length_word);
      if (expected < 0) continue;
      const GrownIn51* grown = Grown(c.code, c.subgroup);
      if (grown != nullptr && test::MinorVersion(doc) == 1) {
        EXPECT_EQ(length_word, static_cast<size_t>(grown->length));
      } else {
        EXPECT_EQ(length_word, static_cast<size_t>(expected));
      }
      ++known_lengths;
    }
  }
  if (documents == 0) GTEST_SKIP() << "no corpus folder";
  for (const auto& [key, lengths] : lengths_seen) {
    const auto [code, subgroup] = key;
    if (lengths.size() < 2) continue;
    if (Grown(static_cast<uint8_t>(code), static_cast<uint8_t>(subgroup)) != nullptr) continue;
    EXPECT_EQ(LookupExpectedLength(static_cast<uint8_t>(code), static_cast<uint8_t>(subgroup)), kLengthVaries)
        << std::hex << code << " subgroup " << std::dec << subgroup << " comes in " << lengths.size() << " lengths";
  }
  EXPECT_GT(fixed_codes, 0);
  EXPECT_GT(known_lengths, 0);
}

TEST(ReplacementDbCode, IsASoundNineByteSubgroup3Code) {
  const auto& c = kReplacementDbCode;
  EXPECT_EQ(c.size(), 9u);
  EXPECT_EQ(c[0], 0xDB);
  EXPECT_EQ(c[1], 3);
  EXPECT_EQ(c[2] | c[3] << 8, kDbSubgroup3Length);
  EXPECT_EQ(c[5] | c[6] << 8, kDbSubgroup3Length);  // the trailer repeats it
  EXPECT_EQ(c[7], 3);
  EXPECT_EQ(c[8], 0xDB);
}

}  // namespace
}  // namespace tova::wp5
