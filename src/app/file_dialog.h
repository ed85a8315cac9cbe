#pragma once

#include "app/program_state.h"

namespace tova::app {

// The run settings asked for in the message window, for a start without
// file names: the input file (a pick list for a name with a wildcard), the
// output file (a proposed name that names no file yet), the repair way,
// and for Drastic Surgery another file's prefix. Returns with the input
// open for reading (and, for Drastic Surgery, the start of text chosen).
// N to a give-up question ends the program with exit code 0 (ProgramEnd)
// and creates nothing; a refused input ends through FatalError.
void FileAndModeDialog(ProgramState& state);

}  // namespace tova::app
