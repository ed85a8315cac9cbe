#pragma once

// A WP5 document of a bare 16-byte header (5.1, unlocked, its text right
// behind it) and the fuzzer's bytes as its text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wp5/prefix.h"

namespace tova::fuzz {

inline std::vector<uint8_t> BareDocument(const uint8_t* text, size_t size) {
  std::vector<uint8_t> doc(wp5::kHeaderSize, 0);
  std::copy(wp5::kWp5Signature.begin(), wp5::kWp5Signature.end(), doc.begin());
  wp5::SetDocumentPointer(doc.data(), wp5::kHeaderSize);
  doc[8] = 1;   // product: WordPerfect
  doc[9] = 10;  // file type: a document
  doc[11] = 1;  // minor version: 5.1
  doc.insert(doc.end(), text, text + size);
  return doc;
}

}  // namespace tova::fuzz
