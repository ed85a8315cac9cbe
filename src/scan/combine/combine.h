#pragma once

// One document out of several damaged copies of it. Each copy is scanned;
// copies that are no WP5 document, are locked, or are not copies of one
// another (kinship.h) are refused. The copies are laid side by side on the
// document's structure (copy_layout.h), each region taken where it scans
// sound (region_choice.h), and what that combines is weighed, by the choice a
// repair goes through, against each copy repaired alone: the best of them
// is what is written, with its map.

#include <cstdint>
#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/combine/combined_document.h"
#include "scan/combine/document_map.h"
#include "scan/combine/kinship.h"
#include "scan/combine/settled_document.h"
#include "scan/reader/reader.h"

namespace tova::scan {

enum class CombineRefusal : uint8_t {
  kNone,
  kTooFew,     // fewer than two copies
  kNotWp5,     // nothing says the copy is a WP5 document
  kLocked,     // a locked document: its text is ciphered
  kNotCopies,  // not copies of one document
};

// A copy as weighed beside the others.
struct CopyWeighed {
  Findings findings;
  // The most a strict reader can get from it repaired alone (-1: not
  // asked, where the document combined stands).
  int64_t most_strict_words = -1;
  // It repaired alone, where it was weighed: not where the document
  // combined stands, nor where its most strict words fall short of what
  // the reader read of a better one.
  bool weighed = false;
  Settled alone;
};

struct CombineResult {
  CombineRefusal refusal = CombineRefusal::kNone;
  // The copies refused (kNotWp5, kLocked: that copy; kNotCopies: those that
  // are no copy of the others, or all of them where no two are copies),
  // and with kNotCopies the verdict on the first of them beside another.
  std::vector<int> refused;
  Kinship kinship;
  int kinship_with = -1;

  std::vector<CopyWeighed> copies;
  CombinedDocument combined;  // as assembled
  Settled combined_settled;   // what the scan makes of it
  // What is written: 0 the document combined (or its repair), k copy k - 1
  // repaired alone.
  int written_from = 0;
  std::string reason;  // why that one, the copies named by their numbers from 1
  std::vector<uint8_t> bytes;
  CopyVerdict scan;
  ReaderVerdict reading;
  DocumentMap map;

  bool refused_any() const { return refusal != CombineRefusal::kNone; }
  // Damage may remain in what is written: it scans damaged, it is not the
  // document combined as the copies' bytes make it (a repair dropped what
  // no copy held sound, or a copy repaired alone was written), or a
  // conflict was settled without a majority of sound versions.
  bool damage_remains() const;
};

// inputs: the copies' bytes, in the order given. reader may be nullptr.
CombineResult Combine(std::vector<std::vector<uint8_t>> inputs, Reader* reader, repair::StreamBuffers& buffers);

}  // namespace tova::scan
