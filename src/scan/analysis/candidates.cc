#include "scan/analysis/candidates.h"

#include <algorithm>

#include "scan/analysis/copy_scan.h"
#include "scan/analysis/evidence_decision.h"
#include "scan/analysis/stray_items.h"
#include "scan/reader/word_diff.h"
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
  if (f.prefix_size.has_value() && f.message.empty() && pointer_usable) {
    const RepairPlan ordinary = OrdinaryPlan(f, assume_wp5);
    plans.push_back(ordinary);
    // Where it drops codes, what it drops may be had back.
    if (f.codes_dropped > 0) {
      RepairPlan mending = ordinary;
      mending.way = RepairWay::kOrdinaryMendingLengths;
      mending.start = *f.prefix_size;
      plans.push_back(mending);
      RepairPlan keeping = ordinary;
      keeping.way = RepairWay::kOrdinaryKeepingText;
      plans.push_back(keeping);
    }
  }
  if (PrefixInDoubt(f, evidence, as_is)) {
    for (const TextStart& start : f.starts) {
      plans.push_back(DrasticPlan(start));
      // Where the text it copies needs repairs too.
      RepairPlan repaired = plans.back();
      repaired.way = RepairWay::kDrasticThenOrdinary;
      plans.push_back(repaired);
    }
  }
  return plans;
}

void Align(Candidate& c, std::string_view as_is_text, std::string_view text) {
  const ReadingAlignment aligned = AlignReadings(as_is_text, text);
  c.words_lost = aligned.words_lost;
  c.words_gone = aligned.words_gone;
  std::vector<std::string_view> lost;
  for (const ReadingStretch& s : aligned.stretches) {
    if (s.change != ReadingChange::kLost) continue;
    for (std::string_view t : s.tokens) {
      if (IsWord(t)) lost.push_back(t);
    }
  }
  c.lost_sample = lost.empty() ? "" : FirstWords(lost, 5);
}

namespace {

// The Ordinary Way from a trusted prefix that drops no code keeps every
// byte of text: no word of the file's can be lost, and the file as it is
// need be read only where its repair does not read sound.
bool LosesNoText(const Findings& f, const Decision& evidence) {
  return evidence.repairs_by(RepairWay::kOrdinary) && !f.drops_codes_anywhere &&
         !PrefixInDoubt(f, evidence, ReaderVerdict{ReaderStatus::kRead, 0});
}

}  // namespace

std::vector<MadeCandidate> MakeCandidates(const std::vector<RepairPlan>& plans, std::span<const uint8_t> input,
                                          repair::StreamBuffers& buffers) {
  std::vector<MadeCandidate> made;
  const auto add = [&made](const RepairPlan& plan, std::vector<uint8_t> bytes) {
    // A candidate that makes the bytes of one before it is that one.
    for (const MadeCandidate& m : made) {
      if (m.bytes == bytes) return;
    }
    made.push_back({plan, std::move(bytes)});
  };
  for (const RepairPlan& plan : plans) {
    Result<std::vector<uint8_t>> bytes = MakeRepair(plan, input, buffers);
    if (!bytes.ok() || bytes->empty()) continue;
    std::optional<std::vector<uint8_t>> finished = StraysFinished(*bytes, buffers);
    add(plan, bytes.TakeValue());
    if (finished) {
      RepairPlan without = plan;
      without.strays_out = true;
      add(without, std::move(*finished));
    }
  }
  return made;
}

Weighed ReadCandidates(const Findings& f, const Decision& evidence, std::span<const uint8_t> input, Reader& reader,
                       repair::StreamBuffers& buffers, bool assume_wp5) {
  Weighed w;
  Readings& r = w.readings;
  const bool later = LosesNoText(f, evidence);
  if (!later) r.as_is = reader.Read(input, ReaderWants::kText, &w.as_is_text);
  if (r.as_is.status == ReaderStatus::kTooLarge) return w;
  if (evidence.recommendation == Recommendation::kNone) {
    // No damage found, and the reader agrees (or was not to be had).
    const ReaderStatus status = r.as_is.status;
    if (status != ReaderStatus::kUnreadable && status != ReaderStatus::kCrashed && status != ReaderStatus::kTimedOut) {
      return w;
    }
  }
  r.strict_words = StrictWords(input, f);
  for (MadeCandidate& made : MakeCandidates(CandidatePlans(f, evidence, r.as_is, assume_wp5), input, buffers)) {
    Candidate c;
    c.plan = made.plan;
    c.scan = ScanCopy(made.bytes, buffers);
    r.candidates.push_back(std::move(c));
    w.made.push_back(std::move(made.bytes));
    w.texts.emplace_back();
  }
  // The best is the one a strict reader gets the most words from, of those
  // the reader reads: read in that order, a candidate with fewer strict
  // words than one read already cannot be it, and is not read at all.
  std::vector<size_t> order(r.candidates.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&r](size_t a, size_t b) {
    return r.candidates[a].scan.strict_words > r.candidates[b].scan.strict_words;
  });
  int64_t strict_read = -1;
  for (size_t k : order) {
    Candidate& c = r.candidates[k];
    if (c.scan.strict_words < strict_read) continue;
    std::string& text = w.texts[k];
    c.reading = reader.Read(w.made[k], ReaderWants::kText, &text);
    if (!c.reading.read()) continue;
    strict_read = std::max(strict_read, c.scan.strict_words);
    if (r.as_is.read()) Align(c, w.as_is_text, text);
  }
  if (later) {
    bool sound = false;
    for (const Candidate& c : r.candidates) sound = sound || (c.reading.read() && c.scan.sound);
    if (sound) return w;
    r.as_is = reader.Read(input, ReaderWants::kText, &w.as_is_text);
    for (size_t k = 0; k < r.candidates.size(); ++k) {
      if (r.as_is.read() && r.candidates[k].reading.read()) Align(r.candidates[k], w.as_is_text, w.texts[k]);
    }
  }
  bool judged = r.as_is.judged();
  for (const Candidate& c : r.candidates) judged = judged || c.reading.judged();
  if (judged && r.as_is.read()) r.words_from_prefix = WordsFromThePrefix(f, input, reader);
  return w;
}

void SetReadingDiff(Readings& readings, std::string_view as_is_text, std::string_view repair_text) {
  readings.diff.clear();
  readings.diff_cut = false;
  const ReadingAlignment aligned = AlignReadings(as_is_text, repair_text);
  int64_t words = 0;
  for (const ReadingStretch& s : aligned.stretches) {
    ReadingPart part;
    part.change = std::string(ReadingChangeName(s.change));
    for (std::string_view t : s.tokens) {
      if (words >= kReportedDiffWords) {
        readings.diff_cut = true;
        break;
      }
      if (!part.text.empty()) part.text += ' ';
      part.text += t;
      words += 1;
    }
    if (!part.text.empty()) readings.diff.push_back(std::move(part));
    if (readings.diff_cut) break;
  }
}

}  // namespace tova::scan
