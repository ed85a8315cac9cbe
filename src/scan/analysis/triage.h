#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"

namespace tova::scan {

// Files up to this size are read whole into memory.
inline constexpr size_t kReadWhole = 16 << 20;

struct TriageOptions {
  int version = -1;            // the answer to "Is it 5.0, or 5.1?" (-1: the file's own)
  bool keep_repairs = false;   // keep each repair, not just the counts
  size_t max_kept_repairs = 100000;
  bool checksums = false;      // the file's SHA-256
};

// Where a triage leaves the file's bytes: read whole (a file of up to
// kReadWhole bytes), or not held (a larger one, read through a file).
struct HeldBytes {
  std::vector<uint8_t> bytes;
  bool whole = false;
};

// Scans one file without writing anything: opens it read-only, judges its
// header with the Ordinary Way's own check (answering its questions as
// ArchiveAnswers does), runs the Ordinary Way into nothing to count the
// repairs it would make, judges the index chain and gathers what the file
// says of itself. Fills report's facts and findings (report.listing names
// the file and where it is opened). held is the caller's, reused from file
// to file; buffers and opener too.
void TriageFile(FileReport& report, const TriageOptions& options, repair::StreamBuffers& buffers, HeldBytes& held,
                InputOpener& opener);

// The same for bytes in memory: a repair made of a file, scanned again.
Findings TriageBytes(std::span<const uint8_t> bytes, const TriageOptions& options, repair::StreamBuffers& buffers);

// The findings of a file that cannot be read at all.
Findings UnreadableFindings(std::string why);

}  // namespace tova::scan
