#pragma once

#include <string>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The output a command suggests for a file: beside it, its extension FIX.
std::string SuggestedOutput(const std::string& path);

// The tova command line that makes the decision's repair of the file: into
// the copy written, or else into the suggested output. Empty where there is
// nothing to run.
std::string RepeatCommand(const FileReport& report);

}  // namespace tova::scan
