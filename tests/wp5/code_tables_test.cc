#include "wp5/code_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace tova::wp5 {
namespace {

TEST(FixedCodeLength, EachFixedCode) {
  const int lengths[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  for (int code = 0xC0; code <= 0xC7; ++code) {
    EXPECT_EQ(FixedCodeLength(static_cast<uint8_t>(code)), lengths[code - 0xC0]) << std::hex << code;
  }
}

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

TEST(SubgroupLimit, TableAndTheUntabledCode) {
  const int limits[14] = {11, 3, 14, 19, 5, 3, 1, 11, 3, 5, 6, 3, 3, 3};
  for (int code = 0xD0; code <= 0xDD; ++code) {
    EXPECT_EQ(SubgroupLimit(static_cast<uint8_t>(code)), limits[code - 0xD0]) << std::hex << code;
  }
  // 0xDE: every subgroup valid, none with a known length.
  EXPECT_EQ(SubgroupLimit(0xDE), 255);
  for (int sub : {0, 1, 7, 200, 255}) EXPECT_EQ(LookupExpectedLength(0xDE, static_cast<uint8_t>(sub)), kLengthVaries);
}

struct ExpectedCase {
  uint8_t code;
  uint8_t subgroup;
  int expected;
};

TEST(LookupExpectedLength, SelectedEntries) {
  const ExpectedCase cases[] = {
      {0xD0, 0, 8},    {0xD0, 4, 204},  {0xD0, 9, kInvalidSubgroup}, {0xD0, 10, kInvalidSubgroup},
      {0xD0, 11, 197}, {0xD1, 3, 52},   {0xD2, 0, 212},              {0xD2, 11, kLengthVaries},
      {0xD2, 14, kLengthVaries},        {0xD3, 9, kInvalidSubgroup}, {0xD3, 18, 64},
      {0xD3, 19, 6},   {0xD4, 5, 8},    {0xD5, 0, kLengthVaries},    {0xD5, 3, kLengthVaries},
      {0xD7, 6, 13},   {0xD9, 4, 20},   {0xDA, 5, 121},              {0xDA, 6, 121},
      {0xDB, 3, 5},    {0xDC, 3, kInvalidSubgroup},                  {0xDD, 0, kInvalidSubgroup},
  };
  for (const ExpectedCase& c : cases) {
    EXPECT_EQ(LookupExpectedLength(c.code, c.subgroup), c.expected)
        << std::hex << int{c.code} << " subgroup " << std::dec << int{c.subgroup};
  }
}

TEST(HoldsText, ExactlyTheTextCarryingSubgroups) {
  for (int code = 0xD0; code <= 0xFF; ++code) {
    for (int sub = 0; sub <= 255; ++sub) {
      bool expected = code == 0xD5 || code == 0xD6 || (code == 0xD7 && (sub == 3 || sub == 4)) ||
                      (code == 0xD9 && sub == 2) || (code == 0xDA && sub <= 4);
      ASSERT_EQ(HoldsText(static_cast<uint8_t>(code), static_cast<uint8_t>(sub)), expected)
          << std::hex << code << " " << sub;
    }
  }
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
