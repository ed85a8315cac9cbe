#pragma once

// Runs the Ordinary Way on documents held in memory and reports what a
// test looks at: the repaired text, the progress dots, the loads the
// OutputBuffer wrote out and the output's block writes.

#include <cstdint>
#include <string>
#include <vector>

#include "repair/scan_state.h"
#include "support/wp5_builder.h"
#include "wp5/prefix.h"

namespace tova::test {

// Answers the prefix questions from fixed replies.
struct ScriptedQuestions : wp5::FixedPrefixAnswers {
  explicit ScriptedQuestions(bool wp5_file = true, int version = 0, bool locked = false)
      : FixedPrefixAnswers(wp5_file, version, locked) {}
};

struct RepairRun {
  Bytes output;                    // the whole output file
  Bytes text;                      // what follows the output's prefix
  int dots = 0;                    // refills of the window
  std::vector<size_t> loads;        // loads of the repaired text the OutputBuffer wrote out
  std::vector<size_t> text_writes;  // block writes of the repaired text to the file
  std::string failure;              // the message of a run that gave up, or ""
};

// Checks how the loads reached the file: in blocks of at least the batch
// size, the last excepted, each ending where a load ends.
void ExpectBatchedWrites(const std::vector<size_t>& loads, const std::vector<size_t>& writes);

// The whole document through the Ordinary Way (locked documents answered
// as not locked unless told otherwise).
RepairRun RunOrdinaryWay(const Bytes& document, repair::ScanState* state = nullptr,
                         bool answer_locked = false);
// Document text behind a 16-byte header.
RepairRun RepairTextOf(const Bytes& text, repair::ScanState* state = nullptr);

// One row of a table of repairs: the document text, the repaired text it
// must give and, when dots is not -1, how many refills that takes.
struct RepairCase {
  const char* name;
  Bytes text;
  Bytes expected;
  int dots = -1;
};
void ExpectRepairs(const std::vector<RepairCase>& cases);

// "**FIX**" as bytes.
Bytes Fix();

std::string Printable(const Bytes& bytes);

}  // namespace tova::test
