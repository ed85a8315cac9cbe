#pragma once

#include "app/run_request.h"
#include "ui/session.h"
#include "util/file.h"

namespace tova::app {

// The run asked for in the message window, for a start without file
// names: the input file (a pick list for a name with a wildcard), the
// output file (a proposed name that names no file yet), the repair way,
// and for Drastic Surgery another file's prefix. Returns with the input
// open for reading in input. N to a give-up question ends the program with
// exit code 0 (ProgramEnd) and creates nothing; a refused input ends
// through FatalError.
RunRequest FileAndModeDialog(ui::Session& session, PosixFile& input);

}  // namespace tova::app
