#pragma once

// --copies in a run: each WP5 file is signed by the thread that scans it;
// once every file is scanned, the groups of copies of one document are
// found among them (copy_groups.h) and, with --repair-into, each group is
// combined (combine.h) into the copies folder, as tova-scan combine writes
// it, with its map beside it and its record in the manifest. A run of one
// shard groups the files of its shard.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan/analysis/file_report.h"
#include "scan/combine/copy_groups.h"
#include "scan/copies/copy_guard.h"
#include "scan/report/copy_group_lines.h"
#include "scan/report/manifest.h"
#include "scan/report/recorded_copies.h"
#include "scan/run/scan_command_line.h"
#include "scan/run/scan_worker.h"

namespace tova::scan {

// The files signed, in the order scanned: each by its place in the run's
// list of files.
struct SignedFiles {
  std::vector<size_t> index;
  std::vector<CopySignature> signatures;
  void Add(size_t file, const CopySignature& signature) {
    index.push_back(file);
    signatures.push_back(signature);
  }
};

// The signature of a file the scan judged, its bytes held whole; nullopt
// where it is not signed.
std::optional<CopySignature> SignScanned(const FileReport& report, const HeldBytes& held);

// The name a group's combined document gets under the copies folder: that
// of its first file with ".combined" before its extension
// ("1991/memo.wp": "1991/memo.combined.wp").
std::string CombinedName(const std::string& relative);

// What the run lends the groups' combines.
struct GroupingRun {
  const ScanOptions& options;
  std::function<Listing(size_t file)> listing;  // of the file at a place of the run's list
  std::vector<std::unique_ptr<Worker>>& workers;  // one a thread, its reader where the run has one
  CopyGuard& guard;
  Manifests* manifests = nullptr;
  const RecordedCopies* resumed = nullptr;  // with --resume
};

// A group's combined document as the manifest records it, for the fixity
// check at the end: its sources.
struct GroupSource {
  InputPlace place;
  std::string sha256;
  int64_t size = -1;
};

struct GroupsFound {
  std::vector<CopyGroupReport> groups;
  std::vector<GroupSource> sources;  // of the combined documents written
};

// The groups of the files signed (in the order scanned) and, with
// --repair-into, what became of each one's combined document.
GroupsFound GroupAndCombine(const SignedFiles& files, const GroupingRun& run);

}  // namespace tova::scan
