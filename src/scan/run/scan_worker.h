#pragma once

// What one thread of a scan keeps from file to file.

#include <memory>

#include "repair/stream_buffers.h"
#include "scan/analysis/triage.h"
#include "scan/reader/reader_child.h"
#include "util/file.h"

namespace tova::scan {

struct Worker {
  repair::StreamBuffers buffers;
  std::unique_ptr<ReaderChild> reader;  // nullptr: no reader
  HeldBytes held;                       // the file being scanned, read whole when small
  InputOpener opener;                   // its folder, open beneath the walk's
};

}  // namespace tova::scan
