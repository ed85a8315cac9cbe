#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"
#include "scan/analysis/made_repairs.h"
#include "scan/copies/copy_guard.h"
#include "scan/report/manifest.h"
#include "scan/report/recorded_copies.h"

namespace tova::scan {

// Whether the open file is still the one the scan judged: its size, time
// and (where the scan took it) checksum.
bool SameAsScanned(const Facts& facts, PosixFile& input);

// Records a file placed, once it has its name: "" or why it could not.
using Recorder = std::function<std::string(const Written& placed)>;

struct CopyOptions {
  std::string into;          // the folder the repaired copies go to
  bool force = false;        // replace a file that is there already
  bool assume_wp5 = false;   // repair a file whose header is not a WP5 header as one
  Manifests* manifests = nullptr;  // where each copy is recorded (nullptr: nowhere)
  std::string manifest_in;   // the folder whose manifest records them ("": into)
  const RecordedCopies* resumed = nullptr;  // what the run this one resumes recorded
};

// What a file placed holds: bytes in memory, or, where write is given, what
// it writes into the output (returning "" or the failure's message).
struct Content {
  std::span<const uint8_t> bytes;
  std::function<std::string(File& output)> write;
};

// Writes a file to target the way a repaired copy is written (under a
// temporary name beside it, given its name at the end): never over
// input_path, another file of the run or an earlier copy of it (shared,
// when given, knows them), and over a file that is there only with force,
// also where another program puts one there meanwhile (the name is given
// without replacing). A file there with the very bytes is "unchanged". A
// failure leaves nothing new and the old file as it was. The outcome, and
// the checksum and size of the bytes written. record (where given) records
// the file as it takes its name; a file whose record fails is not kept.

Written PlaceFile(const std::string& target, const std::string& input_path, bool force, CopyGuard* shared,
                  const Content& content, const Recorder& record = nullptr);

// A run that resumes another: the file at target that resumed records as
// made of report's file (as kind) from the bytes the scan found now, while
// it holds the bytes recorded, is this run's copy: as placed. nullopt
// otherwise.
std::optional<Written> ResumedCopy(const RecordedCopies* resumed, ManifestKind kind, const FileReport& report,
                                   const std::string& target);
// The same of a file made of the source path whose bytes had source_sha256.
std::optional<Written> ResumedCopy(const RecordedCopies* resumed, ManifestKind kind, const std::string& source,
                                   const std::string& source_sha256, const std::string& target);
// A run that resumes another: a file placed "unchanged" (the very bytes
// this run would write) is the copy the run resumed made and was stopped
// before it recorded: recorded now, it is this run's.
void TakeOverUnchanged(const RecordedCopies* resumed, const std::string& target, Written& placed,
                       std::span<const uint8_t> bytes, const Recorder& record);

// Where the repaired copy of report's file goes: its relative name under
// the folder.
std::string RepairTarget(const FileReport& report, const CopyOptions& options);

// Writes the decision's repair of the scanned file into its target, as tova
// would for the same answers and start, and records what became of it in
// report.copy. The bytes are those made (made), or made now from the file
// read again where it was too large to hold. The input is only read; a
// file already there is never touched without force, and never at all when
// it is the input itself, another file of the run, or an earlier copy of
// the run. Files that need no repair are left alone; those best kept as
// they are, those TOVA cannot help, or whose header would have to be
// vouched for without assume_wp5, are skipped with the reason.
void RepairInto(FileReport& report, const CopyOptions& options, CopyGuard& guard, MadeRepairs& made,
                repair::StreamBuffers& buffers);

}  // namespace tova::scan
