#pragma once

// The line a finished run prints after DONE: the name of the repaired copy
// and what went into it, so that a person (and a script reading the
// console) knows what was made without opening it.

#include <cstdint>
#include <string>

#include "repair/repair_report.h"

namespace tova::app {

// Counts the repairs the Ordinary Way reports, and of them the **FIX**
// markers written.
class RepairTally : public repair::RepairReport {
 public:
  void Record(const repair::Repair& repair) override;
  int64_t repairs() const { return repairs_; }
  int64_t markers() const { return markers_; }

 private:
  int64_t repairs_ = 0;
  int64_t markers_ = 0;
};

// "Repaired copy: OUT (108 repairs, 32 **FIX** markers)"; "1 repair",
// "no repairs". The name is shown as util/shell_words.h shows names.
std::string OrdinaryWaySummary(const std::string& output_name, const RepairTally& tally);

// What Drastic Surgery put together.
struct SurgerySummary {
  std::string donor_name;     // "" for the default prefix
  int32_t copied_from = 0;    // where the copy of the input started
  bool searched_backward = false;
  int32_t search_from = 0;    // where the backward search started
  bool copied_nothing = false;  // the start lay at or past the input's end
};

// "Repaired copy: OUT (Drastic Surgery from offset 000036B5)", with ",
// where the backward search from 000036E0 ended" after the offset a
// backward search gave and ", the prefix of DONOR.WP" for a borrowed
// prefix. Offsets in eight hex digits, as -d takes them, so that a script
// can repeat the run.
std::string DrasticSurgerySummary(const std::string& output_name, const SurgerySummary& surgery);

}  // namespace tova::app
