/*
 * Turns a document and its findings into the bytes to be written for it. Settle begins with the
 * evidence's decision, lets the readings replace it where the reader is wanted, and then returns a
 * repair's bytes, no bytes, or the document itself. MostStrictWords asks no reader: it makes the
 * candidate repairs and keeps the highest count of strict words.
 */
#include "scan/combine/settled_document.h"

#include <algorithm>

#include "scan/analysis/candidates.h"
#include "scan/analysis/choice.h"
#include "scan/analysis/copy_scan.h"
#include "scan/analysis/evidence_decision.h"
#include "scan/analysis/repair_plan.h"

namespace tova::scan {

namespace {

// Documents are vouched for by their own evidence only: a copy with none is
// refused before it gets here.
constexpr bool kAssumeWp5 = false;

}  // namespace

Settled Settle(std::span<const uint8_t> document, const Findings& findings, Reader* reader,
               repair::StreamBuffers& buffers) {
  const Decision evidence = EvidenceDecision(findings, kAssumeWp5);
  Settled s;
  s.decision = evidence;
  Weighed weighed;
  const bool read = reader != nullptr && WantsReader(findings, evidence, kAssumeWp5, true);
  if (read) {
    weighed = ReadCandidates(findings, evidence, document, *reader, buffers, kAssumeWp5);
    s.decision = Choose(findings, evidence, weighed.readings);
  }
  const Decision& d = s.decision;
  if (d.repairs()) {
    // The candidates, their made bytes and their texts share the index chosen, so the repair
    // already made is moved out, not made again. A negative index has no such entry, and the plan
    // is carried out below.
    if (read && d.chosen >= 0) {
      const Candidate& c = weighed.readings.candidates[static_cast<size_t>(d.chosen)];
      s.bytes = std::move(weighed.made[static_cast<size_t>(d.chosen)]);
      s.scan = c.scan;
      s.reading = c.reading;
      // Where the repair cannot be made, bytes stays empty and written() is false, though the
      // decision still calls for a repair.
      s.text = std::move(weighed.texts[static_cast<size_t>(d.chosen)]);
    } else if (Result<std::vector<uint8_t>> made = MakeRepair(*d.plan, document, buffers); made.ok()) {
      s.bytes = made.TakeValue();
      s.scan = ScanCopy(s.bytes, buffers);
    }
    return s;
  }
  if (d.recommendation == Recommendation::kCannot) return s;
  s.bytes.assign(document.begin(), document.end());
  // The document is not scanned again: it counts as sound only where nothing was recommended, so
  // one kept for another reason is written but not sound.
  s.scan.sound = d.recommendation == Recommendation::kNone;
  s.scan.strict_words = StrictWords(document, findings);
  if (read) {
    s.reading = weighed.readings.as_is;
    s.text = std::move(weighed.as_is_text);
  }
  return s;
}

int64_t MostStrictWords(std::span<const uint8_t> document, const Findings& findings, repair::StreamBuffers& buffers) {
  const Decision evidence = EvidenceDecision(findings, kAssumeWp5);
  // Starting from the document's own count keeps the result from falling below it, even with no
  // candidates.
  int64_t most = StrictWords(document, findings);
  // As where the reader cannot read the document: the most candidates.
  const ReaderVerdict unread{ReaderStatus::kUnreadable, 0};
  for (const MadeCandidate& made :
       MakeCandidates(CandidatePlans(findings, evidence, unread, kAssumeWp5), document, buffers)) {
    most = std::max(most, ScanCopy(made.bytes, buffers).strict_words);
  }
  return most;
}

}  // namespace tova::scan
