#include "scan/analysis/candidates.h"

#include <algorithm>

#include "scan/analysis/evidence_decision.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

// The words the file as it is gives from bytes that its chain lays out as
// prefix: where the pointer lies inside the prefix, the reader reads packet
// data (style names, printer names) as text, and those are no words of the
// document. Read as a document of their own behind the default prefix.
int64_t WordsFromThePrefix(const Findings& f, std::span<const uint8_t> bytes, Reader& reader) {
  if (f.pointer_doubt.empty() || !f.pointer || *f.pointer < wp5::kHeaderSize) return 0;
  for (const TextStart& start : f.starts) {
    if (start.basis != StartBasis::kIndexChain || *f.pointer >= start.offset) continue;
    const auto& prefix = wp5::DefaultPrefix();
    std::vector<uint8_t> misread(prefix.begin(), prefix.end());
    const auto end = std::min<int64_t>(start.offset, static_cast<int64_t>(bytes.size()));
    misread.insert(misread.end(), bytes.begin() + *f.pointer, bytes.begin() + end);
    const ReaderVerdict v = reader.Read(misread);
    return v.read() ? v.words : 0;
  }
  return 0;
}

}  // namespace

bool WantsReader(const Findings& f, const Decision& evidence, bool assume_wp5, bool read_sound) {
  if (f.unreadable() || f.header == HeaderVerdict::kLocked) return false;
  if (f.header_kind == HeaderKind::kNone && !assume_wp5) return false;
  switch (evidence.recommendation) {
    case Recommendation::kRepair:
      return true;
    case Recommendation::kCannot:
      return !f.starts.empty();
    case Recommendation::kNone:
      // Where no damage was found the reader is not asked: that costs it a
      // parse of every sound file, about a hundred times the scan's own
      // cost (read_sound asks it all the same).
      return read_sound && f.header_kind == HeaderKind::kSound;
    case Recommendation::kKeep:
      break;
  }
  return false;
}

bool PrefixInDoubt(const Findings& f, const Decision& evidence, const ReaderVerdict& as_is) {
  return f.header_kind != HeaderKind::kSound || !f.pointer_doubt.empty() || !f.prefix_size.has_value() ||
         (f.index_chain && !f.index_chain->sound) ||
         (evidence.recommendation == Recommendation::kNone && !as_is.read());
}

std::vector<RepairPlan> CandidatePlans(const Findings& f, const Decision& evidence, const ReaderVerdict& as_is,
                                       bool assume_wp5) {
  std::vector<RepairPlan> plans;
  const bool pointer_usable = f.pointer_doubt.empty() || f.header_kind == HeaderKind::kNone;
  if (f.prefix_size.has_value() && f.message.empty() && pointer_usable) plans.push_back(OrdinaryPlan(f, assume_wp5));
  if (PrefixInDoubt(f, evidence, as_is)) {
    for (const TextStart& start : f.starts) plans.push_back(DrasticPlan(start));
  }
  return plans;
}

Weighed ReadCandidates(const Findings& f, const Decision& evidence, std::span<const uint8_t> input, Reader& reader,
                       repair::StreamBuffers& buffers, bool assume_wp5) {
  Weighed w;
  Readings& r = w.readings;
  r.as_is = reader.Read(input);
  if (r.as_is.status == ReaderStatus::kTooLarge) return w;
  if (evidence.recommendation == Recommendation::kNone) {
    // No damage found, and the reader agrees (or was not to be had).
    const ReaderStatus status = r.as_is.status;
    if (status != ReaderStatus::kUnreadable && status != ReaderStatus::kCrashed && status != ReaderStatus::kTimedOut) {
      return w;
    }
  }
  for (const RepairPlan& plan : CandidatePlans(f, evidence, r.as_is, assume_wp5)) {
    Result<std::vector<uint8_t>> made = MakeRepair(plan, input, buffers);
    if (!made.ok() || made->empty()) continue;
    r.candidates.push_back({plan, reader.Read(*made)});
    w.made.push_back(made.TakeValue());
  }
  bool judged = r.as_is.judged();
  for (const Candidate& c : r.candidates) judged = judged || c.reading.judged();
  if (judged && r.as_is.read()) r.words_from_prefix = WordsFromThePrefix(f, input, reader);
  return w;
}

}  // namespace tova::scan
