#include "scan/analysis/evidence_decision.h"

namespace tova::scan {

namespace {

Decision Repair(RepairPlan plan) {
  Decision d;
  d.recommendation = Recommendation::kRepair;
  d.plan = std::move(plan);
  return d;
}

Decision Plainly(Recommendation recommendation, std::string hint = "") {
  Decision d;
  d.recommendation = recommendation;
  d.hint = std::move(hint);
  return d;
}

}  // namespace

RepairPlan OrdinaryPlan(const Findings& f, bool assume_wp5) {
  RepairPlan plan;
  plan.way = RepairWay::kOrdinary;
  plan.answers = f.prefix_answers;
  plan.answers.wp5 = assume_wp5 || f.header_kind != HeaderKind::kNone;
  plan.keys = f.answer_keys;
  return plan;
}

RepairPlan DrasticPlan(const TextStart& start) {
  RepairPlan plan;
  plan.way = RepairWay::kDrastic;
  plan.start = start.offset;
  plan.basis = start.basis;
  return plan;
}

Decision EvidenceDecision(const Findings& f, bool assume_wp5) {
  const bool pointer_trusted = f.pointer_doubt.empty() && f.prefix_size.has_value();
  if (f.unreadable() || f.header == HeaderVerdict::kLocked) return Plainly(Recommendation::kCannot);
  if (f.header_kind == HeaderKind::kNone) {
    // Nothing says WP5: what the Ordinary Way would make of the file, for
    // --assume-wp5 to vouch for.
    if (!f.prefix_size.has_value() || !f.message.empty()) return Plainly(Recommendation::kCannot);
    return f.repair_count > 0 ? Repair(OrdinaryPlan(f, assume_wp5)) : Plainly(Recommendation::kNone);
  }
  if (pointer_trusted) {
    if (f.index_chain && !f.index_chain->sound) {
      // A new prefix for the broken chain; where the text needs repairs too,
      // the Ordinary Way on the result.
      RepairPlan plan = DrasticPlan({*f.pointer, StartBasis::kPointer});
      if (f.repair_count > 0) plan.way = RepairWay::kDrasticThenOrdinary;
      return Repair(plan);
    }
    if (!f.message.empty()) return Plainly(Recommendation::kCannot);  // the Ordinary Way itself gives up
    return f.repair_count > 0 ? Repair(OrdinaryPlan(f, assume_wp5)) : Plainly(Recommendation::kNone);
  }
  if (!f.starts.empty()) return Repair(DrasticPlan(f.starts.front()));
  return Plainly(Recommendation::kCannot,
                 "the text start is unknown: tova FILE OUT -d lets you pick it in a view of the file");
}

}  // namespace tova::scan
