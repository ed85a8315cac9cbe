#pragma once

// --resume: the run goes on where an earlier run of the same command was
// stopped. A file the earlier report records, found again with the same
// size, time of last change and sha256, and with every copy and export its
// record names in the manifests, is not done again: its line stays as it
// is and the summary counts it from its record.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "scan/copies/copy_guard.h"

#include "scan/analysis/file_report.h"
#include "scan/report/recorded_copies.h"
#include "scan/run/summary.h"

namespace tova::scan {

// A file the earlier run did.
struct EarlierFile {
  Tally tally;
  std::string line;                  // its record, for the HTML page (kept only when asked)
  std::vector<ManifestKind> copies;  // the copies and exports its record names
};

class EarlierRun {
 public:
  // Reads the report at report_path ("" for none: every file is done
  // again) and the copies recorded; a last line cut short is taken off
  // the report. "" or why the earlier run cannot be read.
  std::string Load(const std::string& report_path, const RecordedCopies& copies, bool keep_lines);

  // The earlier run's file at path, when the file found now is the one it
  // did; else nullptr.
  const EarlierFile* Done(const std::string& path, const Facts& facts) const;
  // The earlier line of path stays in the report (a file Done).
  void Keep(const std::string& path);

  // Once the run is over: the earlier lines of files done again, or no
  // longer there, are taken out of the report at path, so that it holds
  // each file once. "" or why they could not be.
  std::string DropStaleLines(const std::string& path, CopyGuard& guard) const;

 private:
  struct Found {
    int64_t size = -1;
    std::string modified;  // in JSON, as the record has it
    std::string sha256;
    size_t line = 0;       // in the earlier report, from 1
    EarlierFile file;
  };
  std::unordered_map<std::string, Found> files_;
  std::vector<bool> kept_;  // by line of the earlier report, from 1
  size_t stale_ = 0;        // the earlier lines not (yet) kept
};

}  // namespace tova::scan
