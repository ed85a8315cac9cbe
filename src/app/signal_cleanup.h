#pragma once

#include "util/file.h"

namespace tova::app {

// A fatal signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) removes the output
// file by the same rule as a fatal error: only while it is still an empty
// regular file and the very file this run created.
void WatchOutputForSignals(const PosixFile& output);
// Called before the output is closed, so the handler never looks at a file
// descriptor that another file may have taken over.
void StopWatchingOutput();

}  // namespace tova::app
