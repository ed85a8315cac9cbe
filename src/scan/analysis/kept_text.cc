#include "scan/analysis/kept_text.h"

#include <algorithm>
#include <string_view>

#include "scan/reader/word_count.h"
#include "util/little_endian.h"
#include "wp5/code_tables.h"

namespace tova::scan {

namespace {

bool IsTextByte(uint8_t b) { return b >= 0x20 && b <= 0x7E; }

// The size of a code that stands sound at bytes[at] within [at, end): a
// fixed-length code whose ends agree, or a variable-length one whose
// trailer repeats its frame. 0 where none does.
size_t SoundCodeAt(std::span<const uint8_t> bytes, size_t at, size_t end) {
  const uint8_t b = bytes[at];
  if (wp5::IsFixedCode(b)) {
    const auto n = static_cast<size_t>(wp5::FixedCodeLength(b));
    return at + n <= end && bytes[at + n - 1] == b ? n : 0;
  }
  if (b < 0xD0 || at + 4 > end) return 0;
  const size_t n = ReadWord(&bytes[at + 2]);
  if (n < 4 || at + n + 4 > end) return 0;
  const bool intact = ReadWord(&bytes[at + n]) == n && bytes[at + n + 2] == bytes[at + 1] && bytes[at + n + 3] == b;
  return intact ? n + 4 : 0;
}

bool HoldsAWord(std::span<const uint8_t> run) {
  const std::string_view text(reinterpret_cast<const char*>(run.data()), run.size());
  return CountWords(text) > 0;
}

// The text runs of the dropped bytes [from, end), one after another with
// a blank between them.
std::vector<uint8_t> TextRuns(std::span<const uint8_t> input, size_t from, size_t end) {
  std::vector<uint8_t> kept;
  size_t run = from;
  auto close = [&](size_t at) {
    const std::span<const uint8_t> text = input.subspan(run, at - run);
    if (text.size() >= static_cast<size_t>(kKeptRunLength) && HoldsAWord(text)) {
      if (!kept.empty() && kept.back() != ' ' && text.front() != ' ') kept.push_back(' ');
      kept.insert(kept.end(), text.begin(), text.end());
    }
  };
  for (size_t at = from; at < end;) {
    if (IsTextByte(input[at])) {
      ++at;
      continue;
    }
    close(at);
    const size_t code = SoundCodeAt(input, at, end);
    at += code > 0 ? code : 1;
    run = at;
  }
  close(end);
  return kept;
}

}  // namespace

std::vector<uint8_t> KeepDroppedText(std::span<const uint8_t> input, std::span<const uint8_t> repaired,
                                     const std::vector<repair::Repair>& repairs) {
  std::vector<uint8_t> out;
  out.reserve(repaired.size());
  size_t copied = 0;
  for (const repair::Repair& r : repairs) {
    if (r.kind != repair::RepairKind::kVariableCodeDropped || r.depth != 0) continue;
    const auto at = static_cast<size_t>(r.input_offset);
    const size_t next = at + static_cast<size_t>(r.dropped);
    if (at + 1 >= next || next > input.size()) continue;
    // The code's own trailer: the byte found is its last, its subgroup
    // just before it.
    if (next < input.size() && input[next - 1] == input[at + 1]) continue;
    const std::vector<uint8_t> kept = TextRuns(input, at + 1, next);
    if (kept.empty()) continue;
    const auto where = std::min(static_cast<size_t>(r.output_offset), repaired.size());
    out.insert(out.end(), repaired.begin() + static_cast<std::ptrdiff_t>(copied),
               repaired.begin() + static_cast<std::ptrdiff_t>(where));
    out.insert(out.end(), kept.begin(), kept.end());
    copied = where;
  }
  out.insert(out.end(), repaired.begin() + static_cast<std::ptrdiff_t>(copied), repaired.end());
  return out;
}

}  // namespace tova::scan
