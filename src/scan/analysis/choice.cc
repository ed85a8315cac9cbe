#include "scan/analysis/choice.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "util/text.h"

namespace tova::scan {

namespace {

std::string Words(int64_t n) { return GroupedNumberText(n) + (n == 1 ? " word" : " words"); }

// Of candidates alike in words, the evidence's own way wins: its start
// where it is Drastic Surgery, else the Ordinary Way.
int Rank(const Decision& evidence, const Candidate& c) {
  if (evidence.repairs_by(RepairWay::kDrastic)) {
    return c.plan.way == RepairWay::kDrastic && c.plan.start == evidence.plan->start ? 0 : 1;
  }
  switch (c.plan.way) {
    case RepairWay::kOrdinary:
      return 0;
    case RepairWay::kOrdinaryMendingLengths:
      return 1;
    case RepairWay::kOrdinaryKeepingText:
      return 2;
    case RepairWay::kDrastic:
    case RepairWay::kDrasticThenOrdinary:
      break;
  }
  return 3;
}

// Better first: strict words, then the reader's words, then one that scans
// sound, then the evidence's way.
auto Key(const Decision& evidence, const Candidate& c) {
  return std::make_tuple(c.scan.strict_words, c.reading.words, c.scan.sound, -Rank(evidence, c));
}

Decision Keeping(const Decision& evidence, Recommendation recommendation, int best, std::string reason) {
  Decision d;
  d.recommendation = recommendation;
  d.by = DecidedBy::kReader;
  d.best = best;
  d.hint = evidence.hint;
  d.reason = std::move(reason);
  return d;
}

std::string ReadingOf(const Candidate& c) {
  std::string text = PlanName(c.plan) + ": " + Words(c.reading.words);
  if (c.scan.sound) text += ", all of them to a strict reader";
  else text += ", " + GroupedNumberText(c.scan.strict_words) + " to a strict reader (it scans damaged)";
  return text;
}

}  // namespace

Decision Choose(const Findings& findings, const Decision& evidence, const Readings& readings) {
  const ReaderVerdict& as_is = readings.as_is;
  if (as_is.status == ReaderStatus::kTooLarge) {
    Decision d = evidence;
    d.reason = "too large for the reader: the way is the evidence's";
    return d;
  }
  if (evidence.recommendation == Recommendation::kNone && as_is.status != ReaderStatus::kUnreadable &&
      as_is.status != ReaderStatus::kCrashed && as_is.status != ReaderStatus::kTimedOut) {
    return evidence;  // no damage found, and the reader agrees (or was not to be had)
  }
  const std::vector<Candidate>& candidates = readings.candidates;
  bool judged = as_is.judged();
  int best = -1;
  for (size_t k = 0; k < candidates.size(); ++k) {
    const Candidate& c = candidates[k];
    judged = judged || c.reading.judged();
    if (!c.reading.read()) continue;
    if (best < 0 || Key(evidence, c) > Key(evidence, candidates[static_cast<size_t>(best)])) {
      best = static_cast<int>(k);
    }
  }
  if (!judged) {
    Decision d = evidence;
    d.reason = as_is.status == ReaderStatus::kUnavailable ? "the reader could not be started: the way is the evidence's"
                                                          : "the reader gave no verdict: the way is the evidence's";
    return d;
  }
  const int64_t from_prefix = readings.words_from_prefix;
  const int64_t input_words = as_is.read() ? std::max<int64_t>(0, as_is.words - from_prefix) : 0;
  std::string as_is_text = as_is.read() ? "the file as it is gives " + Words(input_words)
                           : as_is.status == ReaderStatus::kNotRead
                               ? std::string("the file as it is was not read: the repair keeps all its text")
                               : "the file as it is is " + std::string(ReaderStatusName(as_is.status));
  if (from_prefix > 0) as_is_text += " (and " + Words(from_prefix) + " from its prefix)";
  if (best < 0) {
    return Keeping(evidence, input_words > 0 ? Recommendation::kKeep : Recommendation::kCannot, -1,
                   "the reader reads no repair; " + as_is_text);
  }
  const Candidate& chosen = candidates[static_cast<size_t>(best)];
  // What the file as it is reads out of its prefix is no word a repair
  // loses.
  const int64_t lost = std::max<int64_t>(0, chosen.words_lost - from_prefix);
  // The words of the two readings line up only where both read the text
  // from the same start: from another, the file as it is reads codes as
  // text from a misplaced start, and only its count can be weighed.
  const bool same_start = KeepsThePrefix(chosen.plan.way) ||
                          (findings.prefix_size && chosen.plan.start == *findings.prefix_size);
  if (as_is.read()) {
    const int64_t margin = std::max(kWordsRepairMayLose, input_words / kShareRepairMayLose);
    if (same_start && lost > margin) {
      return Keeping(evidence, Recommendation::kKeep, best,
                     "repair would lose " + Words(lost) + ": " + chosen.lost_sample + "; " + as_is_text +
                         ", the best repair (" + ReadingOf(chosen) + ")");
    }
    // Where no damage was found, or the repair scans damaged too, or reads
    // from another start, the file as it is stands on equal terms.
    const bool equal_terms =
        evidence.recommendation == Recommendation::kNone || !chosen.scan.sound || !same_start;
    if (equal_terms && input_words > chosen.reading.words + margin) {
      return Keeping(evidence, Recommendation::kKeep, best,
                     "repair would lose words: " + as_is_text + ", the best repair (" + ReadingOf(chosen) + ")");
    }
  }
  Decision d;
  d.recommendation = Recommendation::kRepair;
  d.plan = chosen.plan;
  d.by = DecidedBy::kReader;
  d.chosen = best;
  d.best = best;
  d.hint = evidence.hint;
  d.reason = ReadingOf(chosen) + "; " + as_is_text;
  if (chosen.words_gone > 0) d.reason += ", " + GroupedNumberText(chosen.words_gone) + " of them damage it drops";
  if (same_start && lost > 0) d.reason += "; it lacks " + Words(lost) + ": " + chosen.lost_sample;
  return d;
}

}  // namespace tova::scan
