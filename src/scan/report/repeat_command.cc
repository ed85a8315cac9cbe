/*
 * Builds the command line that repeats a file's repair: empty when the decision makes none, and
 * naming the copy's own path only when that copy's outcome is kRepaired.
 */
#include "scan/report/repeat_command.h"

#include "util/file_names.h"

namespace tova::scan {

std::string SuggestedOutput(const std::string& path) { return ForceExtension(path, "FIX"); }

std::string RepeatCommand(const FileReport& report) {
  const Decision& d = report.decision;
  if (!d.repairs()) return "";
  const bool written = report.copy.outcome == RepairOutcome::kRepaired;
  return TovaCommand(*d.plan, report.path(), written ? report.copy.path : SuggestedOutput(report.path()));
}

}  // namespace tova::scan
