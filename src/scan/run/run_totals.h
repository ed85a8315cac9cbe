#pragma once

// What the summary of a run counts, and its line: of the reports a scan
// makes, or of the records a saved run holds (tova-scan merge), counted by
// one rule.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "scan/analysis/file_report.h"
#include "scan/report/html_records.h"
#include "scan/run/scan_command_line.h"

namespace tova::scan {

// What the summary counts of one file, taken from its report by the thread
// that scanned it, so that the report goes with that thread.
struct Tally {
  bool unreadable = false;
  Recommendation recommendation = Recommendation::kCannot;
  std::optional<RepairWay> way;
  RepairOutcome outcome = RepairOutcome::kNotAsked;
  int texts = 0;
  int odts = 0;
  int exports_failed = 0;
  int64_t bytes_dropped = 0;
  bool copy_damaged = false;

  explicit Tally(const FileReport& r);
  // The same of a saved record.
  explicit Tally(const PageRecord& r);
};

// Which parts the summary line has: those of what the run wrote.
struct SummaryParts {
  bool copies = false;  // --repair-into
  bool texts = false;   // --text-into
  bool odts = false;    // --odt-into
};
SummaryParts PartsOf(const ScanOptions& o);

struct Totals {
  size_t files = 0;
  size_t sound = 0;
  size_t ordinary = 0;
  size_t drastic = 0;
  size_t keep = 0;
  size_t cannot = 0;
  size_t unreadable = 0;
  size_t repaired = 0;
  size_t skipped = 0;
  size_t failed = 0;
  size_t texts = 0;
  size_t odts = 0;
  size_t exports_failed = 0;
  size_t copies_damaged = 0;
  int64_t bytes_dropped = 0;

  void Add(const Tally& r);
  int ExitStatus() const;
  // "6 files: 1 with no damage found, 3 to repair (...)...".
  std::string Line(const SummaryParts& parts) const;
  std::string Line(const ScanOptions& o) const { return Line(PartsOf(o)); }
};

}  // namespace tova::scan
