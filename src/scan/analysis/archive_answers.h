#pragma once

#include "scan/analysis/repair_plan.h"
#include "wp5/prefix.h"

namespace tova::scan {

// The answers a scan and a batch repair give to the prefix questions, where
// nobody is there to ask, from what the file says of itself (a scan that
// only looks always answers yes to "a WP5 doc file?", to learn what the
// Ordinary Way would do with the file). Remembers which were asked.
class ArchiveAnswers : public wp5::PrefixQuestions {
 public:
  explicit ArchiveAnswers(const PrefixAnswers& answers) : answers_(answers) {}
  bool ConfirmWp5File() override {
    asked_wp5_ = true;
    return answers_.wp5;
  }
  int AskVersion() override { return answers_.version; }
  bool ConfirmLocked() override {
    asked_locked_ = true;
    return answers_.locked;
  }

  bool asked_wp5() const { return asked_wp5_; }
  bool asked_locked() const { return asked_locked_; }

 private:
  PrefixAnswers answers_;
  bool asked_wp5_ = false;
  bool asked_locked_ = false;
};

}  // namespace tova::scan
