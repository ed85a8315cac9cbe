#include "repair/ordinary_way_entry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "repair/ordinary_way.h"
#include "util/file.h"
#include "wp5/prefix.h"

namespace tova::fuzz {

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

void RunOrdinaryWayOnText(const uint8_t* data, size_t size) {
  if (size < 2) return;  // the prefix check wants two bytes of text
  std::vector<uint8_t> doc(wp5::kHeaderSize, 0);
  std::copy(wp5::kWp5Signature.begin(), wp5::kWp5Signature.end(), doc.begin());
  wp5::SetDocumentPointer(doc.data(), wp5::kHeaderSize);
  doc[8] = 1;
  doc[9] = 10;
  doc[11] = 1;
  const std::vector<uint8_t> header = doc;
  doc.insert(doc.end(), data, data + size);

  MemoryFile input(std::move(doc));
  MemoryFile output;
  wp5::FixedPrefixAnswers questions(true, 1, false);
  repair::StreamBuffers buffers;
  long dots = 0;
  buffers.on_refill = [&dots] { ++dots; };
  repair::ScanState state;
  const Result<repair::DocumentText> text = repair::CopyCheckedPrefix(input, output, buffers, questions);
  Check(text.ok());
  Check(repair::RepairText(buffers, state, *text).ok());

  const std::vector<uint8_t>& out = output.bytes();
  Check(out.size() >= header.size() && std::equal(header.begin(), header.end(), out.begin()));
  // A refill comes with a step, and every step consumes a byte.
  Check(dots <= 2 * static_cast<long>(size));
  // Text made of characters only passes unchanged.
  const bool characters_only = std::all_of(data, data + size, [](uint8_t b) { return b != 0 && b < 0xC0; });
  if (characters_only) {
    Check(out.size() == header.size() + size && std::memcmp(out.data() + header.size(), data, size) == 0);
  }
}

}  // namespace tova::fuzz
