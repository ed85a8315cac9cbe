#pragma once

// What the repair engine knows of the WP5 document-text stream: the byte
// classes, the fixed-length codes, the subgroups and expected length words
// of the variable-length codes, which codes carry text, and the special
// values of code 0xDB. All compiled-in constants.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tova::wp5 {

// ExpectedCodeLength values that are not a length word.
inline constexpr int kLengthVaries = -1;     // no expected value; cannot be mended
inline constexpr int kInvalidSubgroup = -2;  // within the limit but not a real subgroup

inline constexpr bool IsFixedCode(uint8_t b) { return b >= 0xC0 && b <= 0xC7; }
inline constexpr bool IsInvalidCodeByte(uint8_t b) { return b >= 0xC8 && b <= 0xCF; }

// What a byte that starts an item of document text is, for the walks of the
// text and of the text inside codes to switch on.
enum class CodeClass : uint8_t {
  kText,        // 0x00-0xBF: a character or a single-byte function
  kFixed,       // 0xC0-0xC7: a fixed-length code
  kInvalid,     // 0xC8-0xCF: no code
  kMendable,    // 0xD0-0xD4, 0xD8, 0xDC, 0xDE: a variable-length code whose length a table knows
  kTextHolder,  // 0xD5-0xD7, 0xD9, 0xDA: a variable-length code that holds text
  kDb,          // 0xDB, with rules of its own
  kFe,          // 0xFE
  kFf,          // 0xFF
  kOther,       // 0xDD, 0xDF-0xFD: a variable-length code with no table
};

inline constexpr CodeClass CodeClassOf(uint8_t b) {
  if (b < 0xC0) return CodeClass::kText;
  if (IsFixedCode(b)) return CodeClass::kFixed;
  if (IsInvalidCodeByte(b)) return CodeClass::kInvalid;
  switch (b) {
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3:
    case 0xD4:
    case 0xD8:
    case 0xDC:
    case 0xDE:
      return CodeClass::kMendable;
    case 0xD5:
    case 0xD6:
    case 0xD7:
    case 0xD9:
    case 0xDA:
      return CodeClass::kTextHolder;
    case 0xDB:
      return CodeClass::kDb;
    case 0xFE:
      return CodeClass::kFe;
    case 0xFF:
      return CodeClass::kFf;
    default:
      return CodeClass::kOther;
  }
}

// Total length of a fixed-length code 0xC0-0xC7, both code bytes included.
inline constexpr int FixedCodeLength(uint8_t code) {
  constexpr std::array<uint8_t, 8> kLengths = {4, 9, 11, 3, 3, 5, 6, 7};
  return kLengths[static_cast<size_t>(code - 0xC0)];
}

// Highest valid subgroup of a variable-length code 0xD0-0xDE.
//
// 0xDE has no table entry of its own. Every subgroup of it counts as valid
// and its length varies, so a damaged 0xDE is never "mended" to a guessed
// length: its byte is dropped and the scan looks ahead 20 bytes for the next
// 0xDE, as for any code whose length varies.
int SubgroupLimit(uint8_t code);

// The length word a sound code of this subgroup carries, or kLengthVaries,
// or kInvalidSubgroup. Defined for code 0xD0-0xDE and subgroup up to
// SubgroupLimit(code); callers compare with the limit first.
int LookupExpectedLength(uint8_t code, uint8_t subgroup);

// Whether a code carries document text inside it (and is rebuilt with that
// text repaired), from its code and subgroup bytes.
bool HoldsText(uint8_t code, uint8_t subgroup);

// 0xDB: subgroups above 3 are invalid; 0-2 make a replacement due; a
// subgroup 3 code always carries length word 5, so a sound one is 9 bytes.
inline constexpr uint8_t kDbCode = 0xDB;
inline constexpr int kDbSubgroupLimit = 3;
inline constexpr int kDbSubgroup3Length = 5;
// How far the scan looks for the next 0xDB after dropping a damaged one:
// after a subgroup above 3, after a subgroup 0-2 code with a broken frame,
// and after a subgroup 3 code with a broken frame.
inline constexpr int kDbSearchAfterBadSubgroup = 10;
inline constexpr int kDbSearchAfterBadFrame = 40;
inline constexpr int kDbSearchAfterBadSubgroup3 = 9;

// A sound 0xDB subgroup 3 code, written where a damaged one stood while a
// replacement is due.
inline constexpr std::array<uint8_t, 9> kReplacementDbCode = {0xDB, 0x03, 0x05, 0x00, 0x01,
                                                              0x05, 0x00, 0x03, 0xDB};

}  // namespace tova::wp5
