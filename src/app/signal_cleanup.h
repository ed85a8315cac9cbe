#pragma once

#include <string>

#include "util/output_file.h"

namespace tova::app {

// A signal that ends the run ends the output as a failed run ends it: bytes
// written take the output's name where no file had it, or are kept beside
// the file that had it (named on stderr); an untouched temporary file is
// removed. Called before the output's Create, which makes and records its
// temporary file with the deadly signals held: no signal finds the file
// unwatched or half recorded.
void WatchOutputForSignals(OutputFile& output);
// Called, with the deadly signals held, as the output is finished or
// abandoned, so that the handler never looks at a descriptor another file
// may have taken over, nor at an output half ended.
void StopWatchingOutput();

// The stderr line that names a partial repair kept beside an existing file,
// "" when there is none.
std::string KeptBesideLine(const OutputFile& output);

}  // namespace tova::app
