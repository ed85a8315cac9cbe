#pragma once

// The outputs open in the process, for the one place that ends them when a
// signal ends the process. An OutputFile joins when it is created and
// leaves when it is finished, abandoned or discarded; a signal's handler
// (tova) or the thread that takes the signals (tova-scan) ends all that
// are open, the way its program ends a failed run's output.
//
// Lock-free and async-signal-safe: a fixed table of slots. Whoever
// finishes an output on one thread while another may end them all holds
// its own lock across the two (tova-scan's CopyGuard), or holds the
// signals back (tova, DeadlySignalsHeld).

#include "util/output_file.h"

namespace tova {

// The output's slot, or -1 when the table is full (a signal then leaves
// its temporary file).
int JoinOpenOutputs(PendingOutput* output);
// output leaves its slot, unless it was ended (and left) meanwhile.
void LeaveOpenOutputs(int slot, PendingOutput* output);

enum class OpenOutputsEnd {
  kKeepWhatWasWritten,  // as a failed run ends its output: EndFailedOutput
  kRemove,              // the temporary files go: RemoveTemporaryOutput
};
// Ends every output that is open, each once (it leaves the table), and
// tells each (where given) of every one and how it ended. Async-signal-safe
// when each is.
void EndOpenOutputs(OpenOutputsEnd how, void (*each)(const PendingOutput& output, FailedOutputEnd end) = nullptr);

}  // namespace tova
