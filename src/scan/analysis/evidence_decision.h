#pragma once

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The repair the findings call for, by the evidence alone: the Ordinary Way
// where the pointer is trusted and the text needs repairs, Drastic Surgery
// from the likeliest start where the prefix is in doubt or its chain broken
// (and then the Ordinary Way on its result where the chain is broken and the
// text needs repairs too), nothing where no damage is found, and "cannot
// help" where nothing can be done. assume_wp5 vouches for a file whose header says nothing of
// WP5 (the Ordinary Way then answers yes to its question).
Decision EvidenceDecision(const Findings& findings, bool assume_wp5);

// The Ordinary Way with the answers found.
RepairPlan OrdinaryPlan(const Findings& findings, bool assume_wp5);
// Drastic Surgery from start.
RepairPlan DrasticPlan(const TextStart& start);

}  // namespace tova::scan
