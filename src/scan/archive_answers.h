#pragma once

#include "wp5/prefix.h"

namespace tova::scan {

// The answers a scan and a batch repair give to the prefix questions, where
// nobody is there to ask:
//   - "a WP5 doc file?": as the options say (a scan always answers yes, to
//     learn what the Ordinary Way would do with the file);
//   - the version: as the options say;
//   - "locked?": yes for a sound WP5 header, whose key is a password's; no
//     for a header that had to be made up, whose key is damage like the rest.
class ArchiveAnswers : public wp5::PrefixQuestions {
 public:
  ArchiveAnswers(bool wp5_file, int version) : wp5_file_(wp5_file), version_(version) {}
  bool ConfirmWp5File() override {
    asked_wp5_ = true;
    return wp5_file_;
  }
  int AskVersion() override { return version_; }
  bool ConfirmLocked() override {
    asked_locked_ = true;
    return !asked_wp5_;
  }

  bool asked_wp5() const { return asked_wp5_; }
  bool asked_locked() const { return asked_locked_; }

 private:
  bool wp5_file_;
  int version_;
  bool asked_wp5_ = false;
  bool asked_locked_ = false;
};

}  // namespace tova::scan
