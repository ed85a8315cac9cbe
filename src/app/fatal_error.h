#pragma once

#include <string>

#include "app/program_state.h"
#include "ui/session.h"

namespace tova::app {

// What a fatal error shows and cleans up before the run ends: "FATAL
// ERROR" and the message in the message window for 1.5 seconds (one line
// "FATAL ERROR: message" on stderr in line mode), and the end of the
// output of a failed run.
void ShowFatalError(ui::Session& session, ProgramState& state, const std::string& message);

// A failed run's output: what was written takes the output's name; with
// nothing written, an existing file stays as it was and no new one remains.
void EndOutputOfFailedRun(ProgramState& state);

}  // namespace tova::app
