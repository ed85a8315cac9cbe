/*
 * Reads, amends and builds the header that opens a document, working on bytes in memory.
 * CheckInputPrefix fills the caller's buffer from the file and then takes the pointer and the key
 * from that buffer, so what it amends there is what the caller goes on with. The default prefix
 * needs no input: it is built once, and WriteDefaultPrefix puts out those same bytes.
 */
#include "wp5/prefix.h"

#include <algorithm>

#include "util/text.h"
#include "util/little_endian.h"

namespace tova::wp5 {

bool IsValidPrefix(const uint8_t* header) {
  return BytesEqual(header, kWp5Signature.data(), kWp5Signature.size()) && header[8] == 1 &&
         header[9] == 10;
}

// The cast makes a pointer with its top bit set negative: bytes FF FF FF FF give -1, which
// CheckInputPrefix refuses.
int32_t DocumentPointer(const uint8_t* header) { return static_cast<int32_t>(ReadLong(header + 4)); }

void SetDocumentPointer(uint8_t* header, int32_t pointer) { WriteLong(header + 4, static_cast<uint32_t>(pointer)); }

uint16_t EncryptionKey(const uint8_t* header) { return ReadWord(header + 12); }

const std::array<uint8_t, kDefaultPrefixSize>& DefaultPrefix() {
  static const std::array<uint8_t, kDefaultPrefixSize> prefix = [] {
    // The braces zero every byte, and those not set below rely on it: the key, the high bytes of
    // each number, the next-block offset and the entries.
    std::array<uint8_t, kDefaultPrefixSize> p{};
    std::copy(kWp5Signature.begin(), kWp5Signature.end(), p.begin());
    p[4] = kDefaultPrefixSize;  // document pointer 66: the text follows the prefix
    p[8] = 1;                   // product type
    p[9] = 10;                  // file type: document
    // One index block: type FFFB, 5 slots, 50 bytes, no next block, and
    // four empty entries.
    p[16] = 0xFB;
    p[17] = 0xFF;
    p[18] = 5;
    p[20] = 50;
    return p;
  }();
  return prefix;
}

void WriteDefaultPrefix(File& output) { output.Write(DefaultPrefix().data(), kDefaultPrefixSize); }

Result<PrefixCheck> CheckInputPrefix(File& input, uint8_t* header, PrefixQuestions& questions) {
  if (input.Read(header, kHeaderSize) < kHeaderSize) {
    return Failure{FailureKind::kInputTooShort, "Problem with input file"};
  }
  PrefixCheck check;
  if (!IsValidPrefix(header)) {
    if (!questions.ConfirmWp5File()) return Failure{FailureKind::kNotWp5, "Input must be WP5 doc file"};
    int version = questions.AskVersion();
    // Bytes 4 to 7 and 12 to 13 stay as read, so the pointer and the key are still the file's own
    // under a made-up header.
    std::copy(kWp5Signature.begin(), kWp5Signature.end(), header);
    header[8] = 1;
    header[9] = 10;
    header[10] = 0;
    header[11] = static_cast<uint8_t>(version);
    header[14] = 0;
    header[15] = 0;
    check.header_made_up = true;
  }
  check.input_size = FileSize32(input);
  check.doc_start = DocumentPointer(header);
  if (check.doc_start < 0) return Failure{FailureKind::kNegativePointer, "Bad file prefix"};
  check.encryption_key = EncryptionKey(header);
  if (check.encryption_key != 0) {
    if (questions.ConfirmLocked()) return Failure{FailureKind::kLocked, "TOVA cannot process locked files"};
    // Only the buffer loses the key; check.encryption_key keeps the value read above.
    header[12] = 0;
    header[13] = 0;
    check.key_cleared = true;
  }
  // In a file of 100 bytes a pointer of 98 passes and 99 fails.
  if (check.doc_start >= check.input_size - 1) {
    return Failure{FailureKind::kNoText, "Either no text or bad file prefix"};
  }
  return check;
}

}  // namespace tova::wp5
