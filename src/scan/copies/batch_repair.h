#pragma once

#include <functional>
#include <string>

#include "repair/stream_buffers.h"
#include "scan/copies/copy_guard.h"
#include "scan/analysis/file_report.h"

namespace tova::scan {

struct BatchRepairOptions {
  std::string into;          // the folder the repaired copies go to
  bool force = false;        // replace a file that is there already
  bool assume_wp5 = false;   // repair a file whose header is not a WP5 header as one
  int version = -1;          // the version a made-up header gets (-1: the file's own)
  // The run's places and copies in progress (nullptr: this copy alone).
  CopyGuard* guard = nullptr;
};

// What became of a file to be placed into a folder.
struct Placed {
  RepairOutcome outcome = RepairOutcome::kNotAsked;
  std::string reason;  // why skipped or failed
  std::string sha256;  // of the file written
  int64_t size = -1;
};

// Writes a file to target the way a repaired copy is written (under a
// temporary name beside it, given its name at the end), by write, which
// returns "" or the failure's message: never over input_path, another file
// of the run or an earlier copy of it (shared, when given, knows them), over
// a file that is there only with force; a failure leaves nothing new and
// the old file as it was.
Placed PlaceFile(const std::string& target, const std::string& input_path, bool force, CopyGuard* shared,
                 const std::function<std::string(File& output)>& write);

// Where the repaired copy of report's file goes: its relative name under
// the folder.
std::string RepairTarget(const FileReport& report, const BatchRepairOptions& options);

// Repairs the scanned file by its recommended way into its target, as tova
// would for the same answers, and records the outcome in report. The input
// is only read. The copy is written as tova writes its output (beside the
// target under a temporary name, put in place at the end); a file already
// there is never touched without force, and never at all when it is the
// input itself, another file of the run, or an earlier copy of the run. A
// repair that fails leaves no new file and the old one as it was. Files
// that need no repair are left alone; those TOVA cannot help, or whose
// header would have to be vouched for without assume_wp5, are skipped with
// the reason.
void RepairInto(FileReport& report, const BatchRepairOptions& options, repair::StreamBuffers& buffers);

}  // namespace tova::scan
