#pragma once

#include <string>
#include <vector>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The file's line of the report:
//   letters/a.wp: WP5 document; prefix 3950, index chain sound, text 1145; 2 repairs (7 bytes dropped, 14 added); repair the Ordinary Way: tova letters/a.wp REPAIRED.WP
std::string SummaryLine(const FileReport& report);

// Each repair in words, one line each, indented (for --detail).
std::vector<std::string> DetailLines(const FileReport& report);

// One repair in words: "input 4012, output 4012: **FIX** written".
std::string DescribeRepair(const repair::Repair& repair);
// The same without the offsets: "**FIX** written".
std::string RepairMessage(const repair::Repair& repair);

}  // namespace tova::scan
