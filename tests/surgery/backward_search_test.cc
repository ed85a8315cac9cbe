#include "surgery/backward_search.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/wp5_builder.h"

namespace tova::surgery {
namespace {

using test::Bytes;
using test::Cat;
using test::FixedCode;
using test::Repeat;
using test::Text;
using test::VarCode;

// The bytes the walk steps over singly, written out from the format's list
// rather than taken from the engine.
bool ExpectedSaveable(int b) {
  return (b >= 0x02 && b <= 0x07) || (b >= 0x0A && b <= 0x16) || (b >= 0x20 && b <= 0x7E) ||
         (b >= 0x81 && b <= 0x83) || b == 0x86 || b == 0x88 || (b >= 0x8A && b <= 0x9B) ||
         (b >= 0x9E && b <= 0xB2);
}

struct Walk {
  int32_t doc_start;
  int reads;
  int writes;
};

Walk Search(const Bytes& file, int32_t doc_start, int32_t input_size = -1) {
  const int32_t size = input_size < 0 ? static_cast<int32_t>(file.size()) : input_size;
  MemoryFile input(file);
  repair::StreamBuffers buffers;
  const int32_t lowered = SearchBackwardForCodes(buffers, input, doc_start, size);
  return {lowered, input.reads(), input.writes()};
}

TEST(BackwardSearch, EverySingleByteValueBeforeTheStart) {
  for (int b = 0; b < 256; ++b) {
    // The byte alone at the file's start: a code byte has no room for the
    // rest of its code, so only saveable bytes are passed.
    const Bytes file = {static_cast<uint8_t>(b), 'x'};
    EXPECT_EQ(Search(file, 1).doc_start, ExpectedSaveable(b) ? 0 : 1) << "byte " << b;
    EXPECT_EQ(IsSaveableByte(static_cast<uint8_t>(b)), ExpectedSaveable(b)) << "byte " << b;
  }
}

// A variable code D4 subgroup 5 with 2 content bytes: length word 6,
// 10 bytes in all.
Bytes D4Code() { return VarCode(0xD4, 0x05, {0x11, 0x22}); }

Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// A trailer D4 whose length word is length_word, standing after filler.
Bytes TrailerWithLength(uint16_t length_word) {
  return {static_cast<uint8_t>(length_word & 0xFF), static_cast<uint8_t>(length_word >> 8), 0x05, 0xD4};
}

struct SearchCase {
  std::string name;
  Bytes before;      // the file's bytes up to the start
  int32_t expected;  // DocStart after the walk
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

std::vector<SearchCase> Cases() {
  const Bytes stop = {0x00};
  const Bytes text = Text("Hello");
  // Header agrees with the trailer except in one byte each.
  Bytes other_subgroup = WithByte(D4Code(), 1, 0x04);
  Bytes other_length = WithByte(D4Code(), 2, 0x07);
  Bytes other_code = WithByte(D4Code(), 0, 0xD3);
  Bytes trailer_subgroup = WithByte(D4Code(), 8, 0x04);
  const Bytes c2_wrong = Cat({Text("xxxxxxxxxxxxxxxxxxxx"), {0xC3, 0x07, 0xC2}});
  return {
      {"StopAt00", Cat({text, {0x00}}), 6},
      {"StopAt80", Cat({text, {0x80}}), 6},
      {"StopAtFF", Cat({text, {0xFF}}), 6},
      {"SingleLetterAtFileStart", {0x41}, 0},
      {"PlainTextToTheFileStart", Repeat(Text("text "), 3000), 0},
      {"TextStopsAtAnUnsaveableByte", Cat({text, stop, text}), 6},
      {"FixedCodeThenLetter", Cat({stop, {0x41, 0xC3, 0x07, 0xC3}}), 1},
      {"FixedCodeWithDisagreeingEnds", c2_wrong, static_cast<int32_t>(c2_wrong.size())},
      {"FixedCodeC2WithAgreeingEnds", Cat({stop, FixedCode(0xC2, 0x00)}), 1},
      {"EveryFixedCode", Cat({stop, FixedCode(0xC0), FixedCode(0xC1), FixedCode(0xC2), FixedCode(0xC3),
                              FixedCode(0xC4), FixedCode(0xC5), FixedCode(0xC6), FixedCode(0xC7)}),
       1},
      // Stepped over although the format expects a length word of 8 here:
      // only the ends are compared.
      {"VariableCodeEndsAgree", Cat({stop, D4Code()}), 1},
      {"VariableCodeHeaderSubgroupDiffers", Cat({stop, other_subgroup}), 11},
      {"VariableCodeHeaderLengthDiffers", Cat({stop, other_length}), 11},
      {"VariableCodeHeaderCodeDiffers", Cat({stop, other_code}), 11},
      {"VariableCodeTrailerSubgroupDiffers", Cat({stop, trailer_subgroup}), 11},
      {"VariableCodeSubgroupBeyondAnyLimit", Cat({stop, VarCode(0xD4, 0x40, Text("inside"))}), 1},
      {"VariableCodeDamagedInside", Cat({stop, VarCode(0xD0, 0x00, {0x00, 0xFF, 0xC9, 0x80})}), 1},
      {"VariableCodeOfEveryLeadD0toDF",
       Cat({stop, VarCode(0xD0, 1, {}), VarCode(0xD5, 0, Text("a")), VarCode(0xDB, 3, {1}),
            VarCode(0xDD, 2, Text("bc")), VarCode(0xDF, 0, {})}),
       1},
      {"VariableCodeEndingE0Stops", Cat({stop, VarCode(0xE0, 0x00, {})}), 9},
      {"VariableCodeEndingFEStops", Cat({stop, text, VarCode(0xFE, 0x00, {})}), 14},
      {"TrailerLengthFFFB", Cat({Repeat(text, 100), TrailerWithLength(0xFFFB)}), 504},
      {"TrailerLengthFFFC", Cat({Repeat(text, 100), TrailerWithLength(0xFFFC)}), 504},
      {"TrailerLengthFFFD", Cat({Repeat(text, 100), TrailerWithLength(0xFFFD)}), 504},
      {"TrailerLengthFFFF", Cat({Repeat(text, 100), TrailerWithLength(0xFFFF)}), 504},
      {"TrailerLength0", Cat({Repeat(text, 100), TrailerWithLength(0x0000)}), 504},
      {"VariableLeadFirstOfWindow", {0xD5}, 1},
      {"VariableLeadSecondOfWindow", {0x41, 0xD5}, 2},
      {"VariableLeadThirdOfWindow", {0x41, 0x41, 0xD5}, 3},
      {"VariableCodeFillsTheWindowFromItsFirstByte", D4Code(), 0},
      {"MixedTextAndCodes", Cat({stop, text, FixedCode(0xC3), D4Code(), text, FixedCode(0xC0), text}), 1},
  };
}

class BackwardSearchTable : public testing::TestWithParam<SearchCase> {};

TEST_P(BackwardSearchTable, LowersDocStartOverWhatItAccepts) {
  const SearchCase& c = GetParam();
  // Bytes after the start never count.
  const Bytes file = Cat({c.before, {0xC3, 0x00, 0xFF}, Text("after")});
  const Walk walk = Search(file, static_cast<int32_t>(c.before.size()));
  EXPECT_EQ(walk.doc_start, c.expected);
  EXPECT_EQ(walk.reads, 1);  // one positioning, one read
  EXPECT_EQ(walk.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackwardSearchTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST(BackwardSearch, LooksAtMost15000BytesBack) {
  const Bytes file = Repeat(Text("abcd"), 5000);  // 20000 bytes of text
  EXPECT_EQ(Search(file, 20000).doc_start, 5000);
  EXPECT_EQ(Search(file, 15000).doc_start, 0);
  EXPECT_EQ(Search(file, 15001).doc_start, 1);
}

TEST(BackwardSearch, CodesThatBeginBeforeTheWindowEndTheWalk) {
  // With DocStart 20000 the window holds offsets 5000 to 19999. A code whose
  // first byte sits at offset 4999 does not fit, even though its ends agree
  // in the file.
  for (const Bytes& code : {FixedCode(0xC2, 0x41), VarCode(0xD4, 0x05, {0x11, 0x22})}) {
    Bytes file = Repeat(Text("z"), 20000);
    std::copy(code.begin(), code.end(), file.begin() + 4999);
    EXPECT_EQ(Search(file, 20000).doc_start, static_cast<int32_t>(4999 + code.size()));
    // One byte later it lies whole in the window and is passed.
    Bytes later = Repeat(Text("z"), 20000);
    std::copy(code.begin(), code.end(), later.begin() + 5000);
    EXPECT_EQ(Search(later, 20000).doc_start, 5000);
  }
}

TEST(BackwardSearch, HugeTrailerLengthNeverReachesPastTheWindowsData) {
  // Read as a 16-bit sum, a length word of 0xFFFC to 0xFFFF gives a total of
  // 0 to 3 and a "header" at or after the trailer. Stale bytes left in the
  // window by an earlier, longer read are set up to agree with such a
  // header; the walk must still stop at the trailer.
  for (uint16_t length_word : {uint16_t{0xFFFC}, uint16_t{0xFFFD}, uint16_t{0xFFFE}, uint16_t{0xFFFF}}) {
    const Bytes before = Cat({Text("Hello"), TrailerWithLength(length_word)});
    const int end = static_cast<int>(before.size());  // window position of the trailer's D4
    const int wrapped_total = static_cast<uint16_t>(length_word + 4);
    const int head = end - wrapped_total + 1;
    Bytes stale(64, 0);
    const Bytes header = {0xD4, 0x05, static_cast<uint8_t>(length_word & 0xFF), static_cast<uint8_t>(length_word >> 8)};
    for (int i = 0; i < 4; ++i) {
      // The trailer's own bytes are overwritten by the second read anyway.
      stale[static_cast<size_t>(head - 1 + i)] = header[static_cast<size_t>(i)];
    }
    repair::StreamBuffers buffers;
    MemoryFile earlier(stale);
    buffers.ReadIntoWindow(earlier, stale.size());

    MemoryFile input(before);
    EXPECT_EQ(SearchBackwardForCodes(buffers, input, end, end), end) << "length word " << length_word;
  }
}

TEST(BackwardSearch, StartsThatNameNoPositionBeforeTheEndAreLeftAlone) {
  const Bytes file = Repeat(Text("a"), 100);
  for (int32_t start : {0, -1, INT32_MIN, 101, 5000}) {
    const Walk walk = Search(file, start);
    EXPECT_EQ(walk.doc_start, start);
    EXPECT_EQ(walk.reads, 0);
  }
  EXPECT_EQ(Search(file, 100).doc_start, 0);
  // A file shorter than the size recorded for it: the window would not end
  // at the start, so nothing is walked.
  EXPECT_EQ(Search(file, 150, 200).doc_start, 150);
}

}  // namespace
}  // namespace tova::surgery
