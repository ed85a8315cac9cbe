/*
 * Finds leftovers of damage in a document's text and takes them out or blanks them. StraysFinished
 * runs two passes: StraysTakenOut steps over the text item by item while Tables remembers whether
 * a table is open, then a triage of the result tells KeptLeadsBlanked which lead bytes to blank.
 * The order matters, as the first pass moves offsets and the second relies on them. Each pass
 * gives nothing back when it changes nothing.
 */
#include "scan/analysis/stray_items.h"

#include <algorithm>

#include "repair/fix_marker.h"
#include "repair/window_bytes.h"
#include "scan/analysis/text_items.h"
#include "scan/analysis/triage.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

constexpr uint8_t kDefinitionGroup = 0xD2;
constexpr uint8_t kTableDefinition = 11;
constexpr uint8_t kTableAtLineEnd = 0xDC;
constexpr uint8_t kTableAtPageEnd = 0xDD;
constexpr uint8_t kTableOff = 2;  // subgroups 0 and 1 start a cell and a row

// Follows the tables of a text, item by item.
class Tables {
 public:
  // Whether the item at `at` (size bytes, whole inside bytes) is a stray:
  // a zero, or a table's code where none is open.
  bool Stray(std::span<const uint8_t> bytes, int64_t at, int64_t size) {
    const uint8_t b = bytes[static_cast<size_t>(at)];
    if (b == 0x00) return true;
    if (b != kDefinitionGroup && b != kTableAtLineEnd && b != kTableAtPageEnd) return false;
    int total = 0;
    const auto available = static_cast<int>(std::min<int64_t>(size, INT32_MAX));
    // Only a code whose frame is intact and fills the item exactly counts; a broken one neither
    // opens or closes a table nor is called a stray.
    if (!repair::VariableFrameIsIntact(&bytes[static_cast<size_t>(at)], available, total) || total != size) {
      return false;
    }
    const uint8_t subgroup = bytes[static_cast<size_t>(at + 1)];
    if (b == kDefinitionGroup && subgroup == kTableDefinition) open_ = true;
    if (b == kDefinitionGroup || subgroup > kTableOff) return false;
    // After an intact 0xDC subgroup 2 closes the table, a 0xDC subgroup 0 is a stray until another
    // 0xD2 subgroup 11 comes.
    if (!open_) return true;
    if (subgroup == kTableOff) open_ = false;
    return false;
  }

 private:
  bool open_ = false;
};

}  // namespace

int64_t PointedTextStart(std::span<const uint8_t> bytes) {
  const auto size = static_cast<int64_t>(bytes.size());
  if (size < wp5::kHeaderSize) return -1;
  const int64_t pointer = wp5::DocumentPointer(bytes.data());
  return pointer >= wp5::kHeaderSize && pointer < size ? pointer : -1;
}

std::optional<std::vector<uint8_t>> StraysTakenOut(std::span<const uint8_t> bytes) {
  const int64_t start = PointedTextStart(bytes);
  if (start < 0) return std::nullopt;
  const auto size = static_cast<int64_t>(bytes.size());
  std::vector<uint8_t> out;
  Tables tables;
  bool found = false;
  int64_t kept = 0;  // bytes before this are in out
  for (int64_t at = start; at < size;) {
    const int64_t end = std::min(size, at + TextItemSize(bytes, at));
    if (!tables.Stray(bytes, at, end - at)) {
      at = end;
      continue;
    }
    if (!found) out.reserve(bytes.size());
    found = true;
    // As kept starts at 0, the first stray brings the prefix along. With zeros at 2000, 2001 and
    // 2002, the first copies the bytes up to 1999 and adds a marker if one is due; the next two
    // copy nothing, so out still ends in the marker and the run gets just one.
    out.insert(out.end(), bytes.begin() + kept, bytes.begin() + at);
    if (repair::MarkerDue(out.data(), out.size())) {
      out.insert(out.end(), repair::FixMarkerBytes(), repair::FixMarkerBytes() + repair::kFixMarker.size());
    }
    at = end;
    kept = end;
  }
  if (!found) return std::nullopt;
  out.insert(out.end(), bytes.begin() + kept, bytes.end());
  return out;
}

std::optional<std::vector<uint8_t>> KeptLeadsBlanked(std::span<const uint8_t> bytes,
                                                     const std::vector<repair::Repair>& repairs) {
  std::optional<std::vector<uint8_t>> out;
  for (const repair::Repair& r : repairs) {
    // The offsets must come from a scan of these very bytes. A repair at depth 0 is passed over,
    // as its code stands in the text itself and not inside another code.
    if (r.kind != repair::RepairKind::kFixedCodeMarked || r.depth < 1 || r.input_offset < 0 ||
        r.input_offset >= static_cast<int64_t>(bytes.size()) ||
        !wp5::IsFixedCode(bytes[static_cast<size_t>(r.input_offset)])) {
      continue;
    }
    if (!out) out.emplace(bytes.begin(), bytes.end());
    (*out)[static_cast<size_t>(r.input_offset)] = ' ';
  }
  return out;
}

std::optional<std::vector<uint8_t>> StraysFinished(std::span<const uint8_t> bytes, repair::StreamBuffers& buffers) {
  std::optional<std::vector<uint8_t>> out = StraysTakenOut(bytes);
  const std::span<const uint8_t> now = out ? std::span<const uint8_t>(*out) : bytes;
  TriageOptions options;
  options.keep_repairs = true;
  const Findings found = TriageBytes(now, options, buffers);
  if (found.repair_count == 0) return out;
  // The blanked copy is built from now, so it holds the first pass's removals too.
  if (std::optional<std::vector<uint8_t>> blanked = KeptLeadsBlanked(now, found.repairs)) return blanked;
  return out;
}

}  // namespace tova::scan
