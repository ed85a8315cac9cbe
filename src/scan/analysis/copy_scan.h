#pragma once

// A document judged by structure: whether the scan finds damage in it, and
// what a strict reader gets from it (one that walks its text as WordPerfect
// does and stops where a code stops making sense). A repaired copy is
// judged so before it is chosen, and again once written.

#include <cstdint>
#include <span>

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"

namespace tova::scan {

// The words a strict reader gets from a document whose findings these are
// (bytes: the whole file): none where its header is not a sound WP5
// header with a trusted pointer and no key, else the words of its text up
// to where the scan first finds damage or a zero byte stands outside a code
// (all of them where neither is found). The text inside codes is not read.
int64_t StrictWords(std::span<const uint8_t> bytes, const Findings& findings);

// Scans a document in memory as the triage scans a file.
CopyVerdict ScanCopy(std::span<const uint8_t> bytes, repair::StreamBuffers& buffers);
// The same for a file written (a strict reader's words only where it is
// small enough to be read whole).
CopyVerdict ScanCopy(const std::string& path, repair::StreamBuffers& buffers);

}  // namespace tova::scan
