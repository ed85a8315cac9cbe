#pragma once

#include <memory>

#include "repair/scanner.h"
#include "repair/stream_buffers.h"
#include "util/file.h"
#include "util/output_file.h"

namespace tova::app {

// Everything one run of the program holds, in one place. A run makes one
// pass: the request, one repair, end. Tests make a fresh state per case.
struct ProgramState {
  PosixFile input;  // opened once, by the command line or the dialog
  // Written under a temporary name until the run ends; a failed run keeps
  // what it wrote and never costs an existing file before its first byte.
  OutputFile output;
  std::unique_ptr<repair::StreamBuffers> buffers = std::make_unique<repair::StreamBuffers>();
  repair::ScanState scan;
};

}  // namespace tova::app
