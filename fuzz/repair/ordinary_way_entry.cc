#include "repair/ordinary_way_entry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bare_document.h"
#include "repair/ordinary_way.h"
#include "util/file.h"
#include "wp5/prefix.h"

namespace tova::fuzz {

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Checks each repair as it is reported against the output it describes.
class CheckedReport : public repair::RepairReport {
 public:
  void Record(const repair::Repair& r) override { repairs.push_back(r); }
  std::vector<repair::Repair> repairs;
};

}  // namespace

void RunOrdinaryWayOnText(const uint8_t* data, size_t size) {
  if (size < 2) return;  // the prefix check wants two bytes of text
  const std::vector<uint8_t> doc = BareDocument(data, size);
  const std::vector<uint8_t> header(doc.begin(), doc.begin() + wp5::kHeaderSize);

  MemoryFile input(doc);
  MemoryFile output;
  wp5::FixedPrefixAnswers questions(true, 1, false);
  repair::StreamBuffers buffers;
  long dots = 0;
  buffers.window().set_on_refill([&dots] { ++dots; });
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

  // Once more with the repairs reported: the same output, sizes that add
  // up, and a marker at each marker's offset.
  MemoryFile again_input(doc);
  MemoryFile again_output;
  CheckedReport report;
  Check(repair::RepairDocument(again_input, again_output, questions, &report).ok());
  Check(again_output.bytes() == out);
  int64_t net = 0;
  for (const repair::Repair& r : report.repairs) {
    net += r.added - r.dropped;
    Check(r.input_offset >= 0 && r.input_offset < static_cast<int64_t>(doc.size()));
    Check(r.output_offset >= 0 && r.output_offset <= static_cast<int64_t>(out.size()));
    if (r.kind == repair::RepairKind::kMarkerWritten) {
      const auto at = static_cast<size_t>(r.output_offset);
      Check(at + 7 <= out.size() && std::memcmp(out.data() + at, "**FIX**", 7) == 0);
    }
  }
  Check(static_cast<int64_t>(out.size()) == static_cast<int64_t>(doc.size()) + net);
}

}  // namespace tova::fuzz
