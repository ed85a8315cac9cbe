#pragma once

// Every change the Ordinary Way makes to a document, as data: what it did,
// where in the input and where in the output, and how many bytes it dropped
// or added. The repair hands each one to a RepairReport as it makes it; with
// no report (a null pointer) nothing is recorded and nothing is computed.

#include <cstdint>
#include <string_view>

namespace tova::repair {

enum class RepairKind : uint8_t {
  kInvalidBytesRemoved,   // a run of the invalid code bytes 0xC8-0xCF
  kFixedCodeDropped,      // the lead byte of a fixed-length code whose ends differ
  kFixedCodeMarked,       // the same inside a text-holding code: the byte stays behind a marker
  kLengthMended,          // a length word overwritten with the subgroup's known length
  kVariableCodeDropped,   // a variable-length code byte dropped, the bytes up to the next one skipped
  kDbReplacementWritten,  // a sound 0xDB subgroup 3 code written in place of a damaged one
  kStrayRunRemoved,       // a run of 0xFF, or of 0xFE behind a broken frame
  kStrayByteDropped,      // a lone byte that starts no item: 0x00, 0xFF, 0xDD, 0xDF-0xFD
  kTextCodeRebuilt,       // a code holding text written anew around its repaired text
  kMarkerWritten,         // "**FIX**"
  kHeaderAmended,         // a header field changed: made up, lock cleared, pointer raised
};

// The names used in reports and JSON, one word per kind.
std::string_view RepairKindName(RepairKind kind);

// Which header field a kHeaderAmended repair changed (its input offset is
// the field's offset too).
enum class HeaderField : uint8_t {
  kNone,
  kWp5Header,        // signature, product and file type, versions, reserved word
  kEncryptionKey,    // cleared: the user said the document is not locked
  kDocumentPointer,  // raised to 16: it pointed into the header itself
};
std::string_view HeaderFieldName(HeaderField field);

struct Repair {
  RepairKind kind = RepairKind::kMarkerWritten;
  // File offsets: of the first input byte concerned, and of the first
  // output byte written in its place (or where the dropped bytes would have
  // stood).
  int64_t input_offset = 0;
  int64_t output_offset = 0;
  // Input bytes that do not reach the output, and output bytes the input
  // did not hold. Over all repairs of a run, the output's size is the
  // input's size plus the sum of added - dropped.
  int32_t dropped = 0;
  int32_t added = 0;
  // The code byte and subgroup involved (0 where there is none).
  uint8_t code = 0;
  uint8_t subgroup = 0;
  // 0 in the document text, 1 inside a text-holding code, 2 inside one
  // nested in that, and so on.
  int depth = 0;
  // kVariableCodeDropped: how many bytes the search for the next code byte
  // could look at.
  int32_t search_limit = 0;
  // kLengthMended: the length word before and after. kTextCodeRebuilt: the
  // code's size as found and as rebuilt. kHeaderAmended: the field's value
  // before and after.
  int64_t before = 0;
  int64_t after = 0;
  HeaderField field = HeaderField::kNone;
};

class RepairReport {
 public:
  virtual ~RepairReport() = default;
  virtual void Record(const Repair& repair) = 0;
};

}  // namespace tova::repair
