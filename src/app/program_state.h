#pragma once

#include <memory>

#include "repair/scanner.h"
#include "repair/stream_buffers.h"
#include "util/file.h"
#include "util/run_settings.h"

namespace tova::app {

// Everything one run of the program holds, in one place. A run makes one
// pass: settings, one repair, end. Tests make a fresh state per case.
struct ProgramState {
  RunSettings settings;
  PosixFile input;
  PosixFile output;
  // Set once the output file exists; a fatal error may then remove it
  // while it is still empty.
  bool output_created = false;
  std::unique_ptr<repair::StreamBuffers> buffers = std::make_unique<repair::StreamBuffers>();
  repair::ScanState scan;
};

}  // namespace tova::app
