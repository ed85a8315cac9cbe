#pragma once

#include "util/output_file.h"

namespace tova::app {

// A fatal signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) ends the output as a
// failed run ends it: bytes written take the output's name, an untouched
// temporary file is removed.
void WatchOutputForSignals(const OutputFile& output);
// Called before the output is finished or abandoned, so that the handler
// never looks at a descriptor another file may have taken over.
void StopWatchingOutput();

}  // namespace tova::app
