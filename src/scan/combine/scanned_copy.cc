/*
 * Scans a copy's bytes and derives from the findings where its text starts, held within the bytes
 * so that the prefix and text can be cut there.
 */
#include "scan/combine/scanned_copy.h"

#include <algorithm>

#include "scan/analysis/triage.h"
#include "wp5/prefix.h"

namespace tova::scan {

int64_t TextStartOf(const Findings& f, int64_t size) {
  int64_t start = std::min<int64_t>(wp5::kHeaderSize, size);
  // A doubted prefix_size gives way to the first of the starts found, but still serves where there
  // are none.
  if (f.prefix_size && f.pointer_doubt.empty()) {
    start = *f.prefix_size;
  } else if (!f.starts.empty()) {
    start = f.starts.front().offset;
  } else if (f.prefix_size) {
    start = *f.prefix_size;
  }
  return std::clamp<int64_t>(start, 0, size);
}

Findings ScanKeepingRepairs(std::span<const uint8_t> bytes, repair::StreamBuffers& buffers) {
  TriageOptions options;
  options.keep_repairs = true;
  options.max_kept_repairs = SIZE_MAX;
  return TriageBytes(bytes, options, buffers);
}

ScannedCopy ScanAsCopy(std::vector<uint8_t> bytes, repair::StreamBuffers& buffers) {
  ScannedCopy copy;
  copy.bytes = std::move(bytes);
  // Scans copy.bytes, since the parameter has been moved from by now.
  copy.findings = ScanKeepingRepairs(copy.bytes, buffers);
  copy.text_start = TextStartOf(copy.findings, static_cast<int64_t>(copy.bytes.size()));
  return copy;
}

}  // namespace tova::scan
