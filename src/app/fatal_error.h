#pragma once

#include <string>

#include "app/program_state.h"

namespace tova::app {

// What a fatal error shows and cleans up before the run ends: "FATAL
// ERROR" and the message in the message window for 1.5 seconds (one line
// "FATAL ERROR: message" on stderr in line mode), and the removal of an
// output file that this run created and that is still empty.
void ShowFatalError(ProgramState& state, const std::string& message);

// Removes the output file if this run created it and it is still an empty
// regular file; anything else named as the output is left alone.
void RemoveOutputIfEmpty(ProgramState& state);

}  // namespace tova::app
