#pragma once

#include <string>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The command line that makes the recommended repair of the file with tova
// into output: `tova IN OUT`, the answers piped in front where the
// Ordinary Way asks questions, or `tova IN OUT -dHEX` for Drastic Surgery at
// the header's pointer. Empty when there is nothing to run.
std::string TovaCommand(const FileReport& report, const std::string& output);

}  // namespace tova::scan
