#pragma once

// The summary of a run on standard error: what was found in how many files,
// what was written, and what to do next; and the exit status it makes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan/analysis/file_report.h"
#include "scan/report/copy_group_lines.h"
#include "scan/report/html_records.h"
#include "scan/run/scan_command_line.h"

namespace tova::scan {

inline constexpr int kExitAllSound = 0;
inline constexpr int kExitSomeNotSound = 1;
inline constexpr int kExitTrouble = 2;  // unreadable, not written, or a wrong command line

// What the summary counts of one file, taken from its report by the thread
// that scanned it, or from a saved record of it (tova-scan merge): counted
// by one rule.
struct Tally {
  enum class Found { kNoDamage, kRepair, kKeep, kCannot, kNotWp5, kUnreadable };
  Found found = Found::kUnreadable;
  std::optional<RepairWay> way;  // with kRepair
  RepairOutcome outcome = RepairOutcome::kNotAsked;
  SkipReason skip = SkipReason::kNone;
  int64_t bytes_dropped = 0;  // by the Ordinary Way's repairs
  bool copy_damaged = false;
  int texts = 0;
  int odts = 0;
  int exports_failed = 0;
};
Tally TallyOf(const FileReport& report);
Tally TallyOf(const PageRecord& record);

// Which parts the summary has: those of what the run wrote.
struct SummaryParts {
  bool copies = false;  // --repair-into
  bool texts = false;   // --text-into
  bool odts = false;    // --odt-into
  bool groups = false;  // --copies
};
SummaryParts PartsOf(const ScanOptions& options);

struct Totals {
  size_t files = 0;
  size_t resumed = 0;  // of them, done by the run resumed (--resume)
  size_t no_damage = 0;
  size_t ordinary = 0;  // the Ordinary Way and the ways built on it
  size_t drastic = 0;
  size_t keep = 0;
  size_t cannot = 0;
  size_t not_wp5 = 0;
  size_t unreadable = 0;
  size_t written = 0;
  size_t unchanged = 0;  // copies there already with the very bytes
  size_t exist = 0;      // other files where copies would go
  size_t taken = 0;      // copies that would go where a file of the run is
  size_t failed = 0;
  size_t copies_damaged = 0;
  size_t texts = 0;
  size_t odts = 0;
  size_t exports_failed = 0;
  int64_t would_drop = 0;  // what the Ordinary Way would drop of the files it is to repair
  int64_t dropped = 0;     // ... and of the copies written
  // --copies: the groups of copies of one document, their files, and what
  // became of their combined documents.
  size_t groups = 0;
  size_t grouped = 0;
  size_t combined = 0;
  size_t combined_failed = 0;

  void Add(const Tally& t);
  void AddGroup(size_t files, GroupCombineOutcome outcome);
  void AddGroups(const std::vector<CopyGroupReport>& found);
  // A group saved (tova-scan merge).
  void AddGroup(const RecordedGroup& group);
  int ExitStatus() const;
};

// The summary's line of counts, no line end.
std::string SummaryLine(const Totals& totals, const SummaryParts& parts);
// The summary's lines, each with its line end: the counts, then, for a run
// that ended, what to do next (after a triage the command that writes the
// repairs, after a batch where the manifest is). arguments are the run's
// own, for that command.
std::string SummaryText(const Totals& totals, const ScanOptions& options, const std::vector<std::string>& arguments,
                        bool ended = true);

}  // namespace tova::scan
