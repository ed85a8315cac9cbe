#pragma once

#include <string>

#include "util/output_file.h"

namespace tova::app {

// From now on a signal that ends the run (and std::terminate) says on
// stderr what the run leaves: "tova: interrupted; nothing written" for
// Ctrl-C before the output holds a byte, or the name under which the
// partial repair is kept ("stopped by SIGTERM" and so on for the other
// signals). Called once the terminal's restoring is installed.
void ReportWhatASignalLeaves();

// A signal that ends the run ends the output (the open outputs of
// open_outputs.h) as a failed run ends it: bytes written take the output's
// name where no file had it, or are kept beside the file that had it
// (named on stderr); an untouched temporary file is removed. Called before
// the output's Create, which makes and joins its temporary file with the
// deadly signals held: no signal finds the file half recorded. name: the
// output's name as given, for the report.
void WatchOutputForSignals(const std::string& name);
// Called, with the deadly signals held, as the output is finished or
// abandoned, so that the handler never looks at an output half ended. A
// signal after it says nothing: the run has ended its output.
void StopWatchingOutput();

// The stderr line that names a partial repair kept beside an existing file,
// "" when there is none.
std::string KeptBesideLine(const OutputFile& output);

}  // namespace tova::app
