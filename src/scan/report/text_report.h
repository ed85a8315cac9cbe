#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The file's lines of the report: one short line (the name, what the file
// is, what tova-scan does with it and what became of its copy), then,
// indented, why (doubts, warnings, the reason for the choice, a hint) and
// the tova command that makes the repair, each where there is one:
//   letters/a.wp: WP5 document; repair the Ordinary Way (2 repairs, 7 bytes to drop)
//       the Ordinary Way 71 words, all of them to a strict reader; the file as it is gives 73 words
//       tova letters/a.wp letters/a.FIX
// Offsets are in hex, as the hex view and -d take them. No line end at the
// end.
std::string SummaryLine(const FileReport& report);

// For --detail: where the text lies, then each run of repairs, one line
// each, indented.
std::vector<std::string> DetailLines(const FileReport& report);

// Repairs of one kind at input offsets that follow one another (a wiped
// sector's zero bytes dropped one by one): repairs[first] and the count-1
// after it, over the input bytes [start, end).
struct RepairRun {
  size_t first = 0;
  size_t count = 1;
  int64_t start = 0;
  int64_t end = 0;
};
std::vector<RepairRun> RepairRuns(const std::vector<repair::Repair>& repairs);
// A run in words: "488 stray bytes 00 dropped, 1200-13E7 hex"; one repair
// as RepairMessage says it.
std::string RunMessage(const std::vector<repair::Repair>& repairs, const RepairRun& run);
// The same as a line of --detail: "input 1200-13E7 hex: 488 stray bytes 00
// dropped", or DescribeRepair for a run of one.
std::string RunLine(const std::vector<repair::Repair>& repairs, const RepairRun& run);

// One repair in words with its offsets: "input FAC, output FAC hex: **FIX**
// written".
std::string DescribeRepair(const repair::Repair& repair);
// The same without the offsets: "**FIX** written".
std::string RepairMessage(const repair::Repair& repair);

}  // namespace tova::scan
