/*
 * Builds a document from fuzz input, damages two or three copies of it, and aborts unless each
 * piece of the scan::Combine result that names a copy matches that copy's bytes. Every choice is
 * read from the input, so the same bytes give the same damage again. One StreamBuffers serves the
 * combining and then the stray-item pass over the damaged copies.
 */
#include "scan/combine_entry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bare_document.h"
#include "repair/stream_buffers.h"
#include "scan/analysis/stray_items.h"
#include "scan/combine/combine.h"
#include "wp5/prefix.h"

namespace tova::fuzz {

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// One instruction's damage to a copy: a stretch wiped, overwritten with
// the instruction's own bytes, bytes inserted, the end cut, a byte flipped.
void Damage(std::vector<uint8_t>& copy, uint8_t kind, size_t at, size_t length) {
  if (copy.size() <= wp5::kHeaderSize) return;
  // The offset wraps within the part behind the header, so no instruction touches the header. With
  // 100 bytes there, offset 240 lands 40 bytes in, and a length of 80 is cut to 60.
  at = wp5::kHeaderSize + at % (copy.size() - wp5::kHeaderSize);
  length = std::min(length, copy.size() - at);
  switch (kind % 5) {
    case 0:
      std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(at), length, 0);
      break;
    case 1:
      for (size_t k = 0; k < length; ++k) copy[at + k] = static_cast<uint8_t>(copy[at + k] * 31 + k * 7 + kind);
      break;
    case 2:
      copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(at), length, static_cast<uint8_t>(kind));
      break;
    case 3:
      // One byte stays behind the header, so later instructions still find something to damage.
      copy.resize(std::max(at, size_t{wp5::kHeaderSize + 1}));
      break;
    default:
      copy[at] ^= static_cast<uint8_t>(1u << (kind % 8));
      break;
  }
}

}  // namespace

void CombineCopiesOf(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t count = 2 + data[0] % 2;
  // With data[1] = 1 and enough input this is 34: the 33 bytes from data[2] are the text, and the
  // instructions start at data[35].
  const size_t text = std::min(size - 1, static_cast<size_t>(data[1]) * 32 + 2);
  const std::vector<uint8_t> original = BareDocument(data + 2, text > 2 ? text - 1 : 0);
  std::vector<std::vector<uint8_t>> copies(count, original);
  for (size_t at = 1 + text; at + 4 <= size; at += 4) {
    Damage(copies[data[at] % count], data[at + 1], static_cast<size_t>(data[at + 2]) * 8, data[at + 3] % 160);
  }
  // Combine is handed the copies by move; the checks need their bytes afterwards.
  const std::vector<std::vector<uint8_t>> given = copies;
  repair::StreamBuffers buffers;
  const scan::CombineResult r = scan::Combine(std::move(copies), nullptr, buffers);
  if (!r.refused_any()) {
    // The map's pieces follow one another over what is written, each the
    // very bytes of the copy it names.
    int64_t at = 0;
    for (const scan::Piece& p : r.map.pieces) {
      Check(p.at == at && p.length > 0);
      at += p.length;
      // A negative copy names no source, so only the piece's place and length are checked.
      if (p.copy < 0) continue;
      Check(p.copy < static_cast<int>(given.size()));
      const std::vector<uint8_t>& copy = given[static_cast<size_t>(p.copy)];
      Check(p.copy_at >= 0 && p.copy_at + p.length <= static_cast<int64_t>(copy.size()));
      Check(std::equal(copy.begin() + p.copy_at, copy.begin() + p.copy_at + p.length, r.bytes.begin() + p.at));
    }
    Check(at == static_cast<int64_t>(r.bytes.size()));
  }
  // Finished, a document holds no stray item.
  for (const std::vector<uint8_t>& doc : given) {
    if (const std::optional<std::vector<uint8_t>> finished = scan::StraysFinished(doc, buffers)) {
      Check(!scan::StraysTakenOut(*finished).has_value());
    }
  }
}

}  // namespace tova::fuzz
