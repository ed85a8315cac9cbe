#pragma once

// Damage of the kinds real archives show, done to a sound WP5 document by a
// seeded generator that records every choice: for fixtures, and for the
// measurement of how much of a document a repair gets back.

#include <cstdint>
#include <string>
#include <vector>

namespace tova::test {

enum class DamageClass {
  kSignature,        // one to four of the signature bytes changed
  kHeaderZeroed,     // the 16 header bytes zeroed
  kKey,              // a non-zero encryption key on a document that is not locked
  kPointerShort,     // the document pointer moved back into the index
  kPointerLong,      // moved on into the text
  kPointerPastEnd,   // past the end of the file
  kPointerNegative,  // made negative
  kIndexZeroed,      // a run of the prefix after the header zeroed
  kIndexRandom,      // ... or given random bytes
  kHeadZeroed,       // the first kilobytes zeroed, sometimes past the text start
  kHeadRandom,       // ... or given random bytes
  kSectorsZeroed,    // 512-byte sectors of the text zeroed
  kSectorsRandom,    // ... or given random bytes
  kTruncated,        // the file cut short in its text
  kInserted,         // random bytes inserted into the text
  kCodeFrames,       // bytes of the frames of codes in the text changed
  kByteFlips,        // a few bytes anywhere in the text given other values
  kVarcodeLength,    // the length word of variable-length codes of the text changed
};

const std::vector<DamageClass>& AllDamageClasses();
const char* DamageClassName(DamageClass damage);
// Whether the damage is to the header or the prefix (where a person picks
// the start of text by hand), not to the text.
bool DamagesPrefix(DamageClass damage);

struct DamagedDocument {
  std::vector<uint8_t> bytes;
  int64_t text_start = 0;     // where the document text now starts
  int version = 0;            // the original's minor version (0: 5.0, 1: 5.1)
  std::string choices;        // every choice the generator made, in words
};

// Damages a sound document (its header's pointer names its text start) by
// the class, from the seed. The same arguments give the same damage.
DamagedDocument Damage(const std::vector<uint8_t>& document, DamageClass damage, uint32_t seed);

// bytes with the 512-byte sector numbered sector (from 0) given with's
// bytes, as a disk that lost it or wrote another's there.
std::vector<uint8_t> WithSector(std::vector<uint8_t> bytes, size_t sector, const std::vector<uint8_t>& with);

}  // namespace tova::test
