#include "scan/analysis/choice.h"

#include <algorithm>
#include <string>

#include "scan/analysis/candidates.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::string Words(int64_t n) { return GroupedNumberText(n) + (n == 1 ? " word" : " words"); }

// Of candidates the reader gets as many words from, the evidence's own way
// wins: its start where it is Drastic Surgery, else the Ordinary Way.
int Rank(const Decision& evidence, const Candidate& c) {
  if (evidence.repairs_by(RepairWay::kDrastic)) {
    return c.plan.way == RepairWay::kDrastic && c.plan.start == evidence.plan->start ? 0 : 1;
  }
  return c.plan.way == RepairWay::kOrdinary ? 0 : 1;
}

Decision Keep(const Decision& evidence, Recommendation recommendation, std::string reason) {
  Decision d;
  d.recommendation = recommendation;
  d.hint = evidence.hint;
  d.reason = std::move(reason);
  return d;
}

}  // namespace

Decision Choose(const Findings& findings, const Decision& evidence, const Readings& readings) {
  const ReaderVerdict& as_is = readings.as_is;
  if (as_is.status == ReaderStatus::kTooLarge) {
    Decision d = evidence;
    d.reason = "too large for the reader: the way is the evidence's";
    return d;
  }
  const std::vector<Candidate>& candidates = readings.candidates;
  bool judged = as_is.judged();
  int best = -1;
  for (size_t k = 0; k < candidates.size(); ++k) {
    const Candidate& c = candidates[k];
    judged = judged || c.reading.judged();
    if (!c.reading.read()) continue;
    const Candidate* held = best < 0 ? nullptr : &candidates[static_cast<size_t>(best)];
    if (held == nullptr || c.reading.words > held->reading.words ||
        (c.reading.words == held->reading.words && Rank(evidence, c) < Rank(evidence, *held))) {
      best = static_cast<int>(k);
    }
  }
  if (evidence.recommendation == Recommendation::kNone && as_is.status != ReaderStatus::kUnreadable &&
      as_is.status != ReaderStatus::kCrashed && as_is.status != ReaderStatus::kTimedOut) {
    return evidence;  // no damage found, and the reader agrees (or was not to be had)
  }
  if (!judged) {
    Decision d = evidence;
    d.reason = "the reader gave no verdict: the way is the evidence's";
    return d;
  }
  const int64_t from_prefix = readings.words_from_prefix;
  const int64_t input_words = as_is.read() ? std::max<int64_t>(0, as_is.words - from_prefix) : 0;
  std::string as_is_text =
      as_is.read() ? "the file as it is gives " + Words(input_words) : "the file as it is is unreadable";
  if (from_prefix > 0) as_is_text += " (and " + Words(from_prefix) + " from its prefix)";
  if (best < 0 || candidates[static_cast<size_t>(best)].reading.words == 0) {
    return Keep(evidence, input_words > 0 ? Recommendation::kKeep : Recommendation::kCannot,
                "no repair gives the reader a word; " + as_is_text);
  }
  const Candidate& chosen = candidates[static_cast<size_t>(best)];
  // Where the prefix is sound, the file as it is reads its text from the
  // right place: a repair must give more words to be worth a copy. Where it
  // is in doubt, the file as it is reads from a misplaced start, and what it
  // gives beyond the repair is what damaged bytes look like as text (a
  // token or two); only a clear surplus keeps it.
  const int64_t kept_above =
      PrefixInDoubt(findings, evidence, as_is) ? std::max<int64_t>(2, chosen.reading.words / 100) : -1;
  if (input_words > chosen.reading.words + kept_above) {
    return Keep(evidence, Recommendation::kKeep,
                std::string(input_words > chosen.reading.words ? "repair would lose words: "
                                                               : "repair would gain no words: ") +
                    as_is_text + ", the best repair (" + PlanName(chosen.plan) + ") " + Words(chosen.reading.words));
  }
  Decision d;
  d.recommendation = Recommendation::kRepair;
  d.plan = chosen.plan;
  d.chosen = best;
  d.hint = evidence.hint;
  d.reason = "the reader gets the most words from " + PlanName(chosen.plan) + ": " + Words(chosen.reading.words) +
             "; " + as_is_text;
  return d;
}

}  // namespace tova::scan
