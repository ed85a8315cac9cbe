#pragma once

// A copy of a document as the combine weighs it: its bytes, what the scan
// finds in them (every repair kept, so that its damage has places), and
// where its text starts.

#include <cstdint>
#include <span>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"

namespace tova::scan {

struct ScannedCopy {
  std::vector<uint8_t> bytes;
  Findings findings;
  // The pointer where the scan trusts it, else the likeliest start the
  // evidence finds, else where the Ordinary Way would start.
  int64_t text_start = 0;

  std::span<const uint8_t> prefix() const { return std::span(bytes).first(static_cast<size_t>(text_start)); }
  std::span<const uint8_t> text() const { return std::span(bytes).subspan(static_cast<size_t>(text_start)); }
};

// The copies weighed together, in the order they were given.
using CopySet = std::span<const ScannedCopy* const>;

// Where the text of a file of size bytes starts, as its findings have it:
// the pointer where the scan trusts it, else the likeliest start the
// evidence finds, else where the Ordinary Way would start.
int64_t TextStartOf(const Findings& findings, int64_t size);

// Scans the bytes of a copy.
ScannedCopy ScanAsCopy(std::vector<uint8_t> bytes, repair::StreamBuffers& buffers);

// The scan of a document with every repair kept.
Findings ScanKeepingRepairs(std::span<const uint8_t> bytes, repair::StreamBuffers& buffers);

}  // namespace tova::scan
