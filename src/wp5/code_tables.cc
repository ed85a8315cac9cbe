#include "wp5/code_tables.h"

namespace tova::wp5 {

namespace {

constexpr int kFirstTableCode = 0xD0;
constexpr int kLastTableCode = 0xDD;
constexpr int kMaxSubgroups = 20;  // 0xD3 has the most: subgroups 0-19

struct CodeRow {
  int limit;
  int lengths[kMaxSubgroups];
};

// Indexed by code - 0xD0; each row lists subgroups 0 .. limit.
constexpr CodeRow kRows[kLastTableCode - kFirstTableCode + 1] = {
    /* D0 */ {11, {8, 12, 8, 8, 204, 12, 6, 6, 10, -2, -2, 197}},
    /* D1 */ {3, {10, 32, 6, 52}},
    /* D2 */ {14, {212, 198, 84, 160, 160, 128, 128, 128, 128, 128, -2, -1, -2, -1, -1}},
    /* D3 */ {19, {12, 6, 8, 8, 8, 14, 9, 7, 6, -2, 12, 12, 8, 8, 8, 8, 8, 8, 64, 6}},
    /* D4 */ {5, {-1, -1, -1, 6, -1, 8}},
    /* D5 */ {3, {-1, -1, -1, -1}},
    /* D6 */ {1, {-1, -1}},
    /* D7 */ {11, {5, 5, -1, -1, -1, 19, 13, -1, -1, -1, -1, -1}},
    /* D8 */ {3, {-1, -1, -1, -1}},
    /* D9 */ {5, {-1, 5, -1, 6, 20, 12}},
    /* DA */ {6, {-1, -1, -1, -1, -1, 121, 121}},
    /* DB */ {3, {-1, -1, -1, 5}},
    /* DC */ {3, {-1, -1, -1, -2}},
    /* DD */ {3, {-2, -1, -1, -1}},
};

// 0xDE has no row: every subgroup valid, length varying.
constexpr int kUntabledLimit = 255;

}  // namespace

int SubgroupLimit(uint8_t code) {
  if (code >= kFirstTableCode && code <= kLastTableCode) return kRows[code - kFirstTableCode].limit;
  return kUntabledLimit;  // 0xDE: see the header
}

int LookupExpectedLength(uint8_t code, uint8_t subgroup) {
  if (code < kFirstTableCode || code > kLastTableCode) return kLengthVaries;  // 0xDE
  const CodeRow& row = kRows[code - kFirstTableCode];
  if (subgroup > row.limit) return kInvalidSubgroup;  // callers test the limit first
  return row.lengths[subgroup];
}

bool HoldsText(uint8_t code, uint8_t subgroup) {
  switch (code) {
    case 0xD5:
    case 0xD6:
      return true;
    case 0xD7:
      return subgroup == 3 || subgroup == 4;
    case 0xD9:
      return subgroup == 2;
    case 0xDA:
      return subgroup <= 4;
    default:
      return false;
  }
}

}  // namespace tova::wp5
