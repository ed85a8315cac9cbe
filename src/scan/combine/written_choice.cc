/*
 * Gathers the settled document and the written rivals as candidates for Choose and turns its
 * answer back into the caller's numbering; a second function puts a settled document into words.
 * The settled document goes in first, because the fallback and the starting decision both rest on
 * the first candidate.
 */
#include "scan/combine/written_choice.h"

#include "scan/analysis/candidates.h"
#include "scan/analysis/choice.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::string Words(int64_t n) { return GroupedNumberText(n) + (n == 1 ? " word" : " words"); }

}  // namespace

size_t ChooseWritten(const Settled& settled, const Findings& findings, const std::vector<const Settled*>& rivals) {
  Readings readings;
  // Maps a candidate's position to the value returned. With settled not written and rivals
  // {nullptr, copy 1}, the one candidate has index 2, so chosen 0 returns 2.
  std::vector<size_t> index;
  auto add = [&](const Settled& s, size_t k) {
    Candidate c;
    c.plan = s.decision.plan.value_or(RepairPlan{});
    c.reading = s.reading;
    c.scan = s.scan;
    // A rival is aligned with the settled text just where both were read; the settled document
    // itself (k = 0) has nothing to be compared with.
    if (k > 0 && settled.reading.read() && s.reading.read()) Align(c, settled.text, s.text);
    readings.candidates.push_back(std::move(c));
    index.push_back(k);
  };
  if (settled.written()) {
    readings.as_is = settled.reading;
    add(settled, 0);
  }
  for (size_t k = 0; k < rivals.size(); ++k) {
    if (rivals[k] != nullptr && rivals[k]->written()) add(*rivals[k], k + 1);
  }
  // With nothing written on either side the answer is still 0, the settled document.
  if (index.empty()) return 0;
  Decision first;
  first.recommendation = Recommendation::kRepair;
  first.plan = readings.candidates.front().plan;
  first.chosen = 0;
  const Decision d = Choose(findings, first, readings);
  // When Choose settles on no repair, the first candidate stands: settled if it is written, else
  // the first written rival.
  return d.repairs() && d.chosen >= 0 ? index[static_cast<size_t>(d.chosen)] : index.front();
}

std::string ContenderText(const Settled& s) {
  std::string text;
  switch (s.decision.recommendation) {
    case Recommendation::kRepair:
      text = "repaired by " + PlanName(*s.decision.plan);
      break;
    case Recommendation::kNone:
      text = "as it is, no damage found";
      break;
    case Recommendation::kKeep:
      text = "kept as it is";
      break;
    case Recommendation::kCannot:
      // Returns at once, as no word counts follow for a document that cannot be helped.
      return "beyond help";
  }
  text += ": ";
  if (s.reading.read()) {
    text += Words(s.reading.words);
    text += s.scan.sound ? ", all of them to a strict reader"
                         : ", " + GroupedNumberText(s.scan.strict_words) + " to a strict reader (it scans damaged)";
    return text;
  }
  text += s.reading.status == ReaderStatus::kNotRead
              ? std::string("not read")
              : "the reader finds it " + std::string(ReaderStatusName(s.reading.status));
  text += "; " + Words(s.scan.strict_words) + " to a strict reader";
  if (!s.scan.sound) text += " (it scans damaged)";
  return text;
}

}  // namespace tova::scan
