#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"
#include "scan/reader/reader_child.h"

namespace tova::scan {

// Files up to this size are read whole into memory.
inline constexpr size_t kReadWhole = 16 << 20;

struct TriageOptions {
  int version = -1;            // the answer to "Is it 5.0, or 5.1?" (-1: the file's own)
  bool keep_repairs = false;   // keep each repair, not just the counts
  size_t max_kept_repairs = 100000;
  // The reader that weighs the repairs of a damaged file (nullptr: none;
  // the evidence alone chooses), and whether a file with no WP5 evidence is
  // repaired as one.
  ReaderChild* reader = nullptr;
  bool assume_wp5 = false;
  bool read_sound = false;  // ask the reader about files with no damage found too
  bool checksums = false;   // the file's SHA-256
  // Where a small file is read whole (the caller's, kept from file to file;
  // nullptr: every file is read through PosixFile).
  std::vector<uint8_t>* memory = nullptr;
};

// Scans one file without writing anything: opens it read-only, judges its
// header with the Ordinary Way's own check (answering its questions as
// ArchiveAnswers does), runs the Ordinary Way into nothing to count the
// repairs it would make, judges the index chain and recommends a repair.
// buffers is the caller's, reused from file to file.
FileReport TriageFile(const std::string& path, const TriageOptions& options, repair::StreamBuffers& buffers);

// The recommendation for what a scan found (set by TriageFile; exposed for
// its tests).
void Recommend(FileReport& report);

}  // namespace tova::scan
