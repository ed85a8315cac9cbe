#pragma once

#include <string>

#include "repair/stream_buffers.h"
#include "scan/copy_guard.h"
#include "scan/file_report.h"

namespace tova::scan {

struct BatchRepairOptions {
  std::string into;          // the folder the repaired copies go to
  bool force = false;        // replace a file that is there already
  bool assume_wp5 = false;   // repair a file whose header is not a WP5 header as one
  int version = -1;          // the version a made-up header gets (-1: the file's own)
  // The run's places and copies in progress (nullptr: this copy alone).
  CopyGuard* guard = nullptr;
};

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
