#pragma once

#include <array>
#include <cstdint>

#include "util/file.h"
#include "util/outcome.h"

namespace tova::wp5 {

// The 16-byte DocumentPrefixHeader:
//   0  4  signature FF 57 50 43        8  1  product type (1)
//   4  4  document pointer (signed)    9  1  file type (10: a document)
//  10  1  major version  11  1  minor version (0: 5.0, 1: 5.1)
//  12  2  encryption key (0: not locked)     14  2  reserved
inline constexpr int kHeaderSize = 16;
inline constexpr std::array<uint8_t, 4> kWp5Signature = {0xFF, 0x57, 0x50, 0x43};
inline constexpr int kDefaultPrefixSize = 66;

// Signature, product type 1 and file type 10; nothing else is tested.
bool IsValidPrefix(const uint8_t* header);

// The document pointer, header bytes 4 to 7, little-endian and signed.
int32_t DocumentPointer(const uint8_t* header);
void SetDocumentPointer(uint8_t* header, int32_t pointer);
uint16_t EncryptionKey(const uint8_t* header);

// The 66-byte default Document prefix: a 5.0 header pointing at offset 66
// and one empty index block.
const std::array<uint8_t, kDefaultPrefixSize>& DefaultPrefix();
void WriteDefaultPrefix(File& output);

// The questions the prefix check may ask; the run control answers them in
// its message window, tests answer them from a script.
class PrefixQuestions {
 public:
  virtual ~PrefixQuestions() = default;
  // "Are you sure input file is a WP5 doc file?"
  virtual bool ConfirmWp5File() = 0;
  // "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)": 0 or 1.
  virtual int AskVersion() = 0;
  // "Is input file locked (password protected)?"
  virtual bool ConfirmLocked() = 0;
};

// Answers fixed beforehand, for runs with nobody to ask: benchmarks, the
// fuzzer and tests.
class FixedPrefixAnswers : public PrefixQuestions {
 public:
  FixedPrefixAnswers(bool wp5_file, int version, bool locked)
      : wp5_file_(wp5_file), version_(version), locked_(locked) {}
  bool ConfirmWp5File() override { return wp5_file_; }
  int AskVersion() override { return version_; }
  bool ConfirmLocked() override { return locked_; }

 private:
  bool wp5_file_;
  int version_;
  bool locked_;
};

// What the prefix check learned of a document it accepts.
struct PrefixCheck {
  int32_t input_size = 0;  // the file's size as 32-bit offsets count it
  int32_t doc_start = 0;   // the header's document pointer
  bool header_made_up = false;  // the header was not a WP5 header; the user vouched for it
  bool key_cleared = false;     // the encryption key was set; the user said it is not locked
  uint16_t encryption_key = 0;  // the key as read
};

// The Ordinary Way's check of the input's header. Reads 16 bytes from the
// input (at offset 0) into header and may amend them there (a header made
// up for a file the user vouches for, a cleared encryption key). The input
// is left at offset 16. A document is accepted when 0 <= doc_start <=
// input_size - 2; every other outcome is a failure whose message is the
// one the user is shown. The checks and questions come in this order: the
// size, the WP5 header (asked), the pointer's sign, the lock (asked), the
// pointer's upper bound.
Result<PrefixCheck> CheckInputPrefix(File& input, uint8_t* header, PrefixQuestions& questions);

}  // namespace tova::wp5
