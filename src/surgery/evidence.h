#pragma once

// What a file says of itself, weighed beyond the Ordinary Way's check of
// its header: every field of the header, the index chain as it lays out
// the prefix, and where sound document text runs; and what they add up to:
// whether it is a WP5 document, its version, whether its key is a lock or
// damage, and where its text may start.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/file.h"
#include "wp5/index_chain.h"

namespace tova::surgery {

enum class HeaderKind {
  kSound,       // signature, product type 1 and file type 10
  kDamaged,     // not that, but the rest of the header or the index chain says WP5
  kLostPrefix,  // no header and no chain, but sound WP5 text further on
  kNone,        // nothing says WP5
};

// What says the document text starts at a place.
enum class StartBasis {
  kPointer,     // the header's document pointer, trusted
  kIndexChain,  // the end of the prefix as a sound index chain lays it out
  kSoundText,   // a long run of sound text where the prefix is lost
};
// "pointer", "index chain", "sound text".
std::string_view StartBasisName(StartBasis basis);

// A place where the document text may start, and what says so.
struct TextStart {
  int64_t offset = 0;
  StartBasis basis = StartBasis::kPointer;
  bool operator==(const TextStart&) const = default;
};

struct Evidence {
  int64_t size = 0;  // the bytes the format can address
  // The header's fields as they stand.
  int signature_bytes = 0;        // of FF 57 50 43, those in their places
  bool product_and_type = false;  // bytes 8 and 9 hold 1 and 10
  bool version_byte = false;      // the version bytes are sound (0, and 0 or 1) and the header is WP5's
  int32_t pointer = 0;
  uint16_t key = 0;
  // The chain from offset 16 as it lays out the prefix, up to the file's end.
  wp5::IndexChainVerdict layout;

  HeaderKind header = HeaderKind::kNone;
  // Why the file counts as WP5 when its header is not sound ("" otherwise).
  std::string header_basis;
  int version = 0;            // 0 for 5.0, 1 for 5.1: the version byte where it is sound, else 0
  std::string pointer_doubt;  // why the pointer is not trusted ("" when it is)
  bool key_is_damage = false;  // a key, but the prefix or the text reads plain
  bool locked = false;         // a key, and nothing reads plain: ciphered
  // Where the text may start, the likeliest first: the pointer where it is
  // trusted, the end of the prefix as a sound chain lays it out, and, where
  // the prefix is lost, the starts of long runs of sound text after what the
  // index blocks that survive name.
  std::vector<TextStart> starts;
};

// A run of sound text counts as the document's when it is this long, or
// reaches the end of the file, and holds a function code (plain ASCII text
// holds none).
inline constexpr int64_t kLongSoundRun = 512;

Evidence GatherEvidence(File& input);

// Whether the bytes at offset read as plain (not ciphered) document text:
// sound for kLongSoundRun bytes, or up to the end of the file.
bool ReadsAsPlainText(File& input, int64_t offset, int64_t size);

}  // namespace tova::surgery
