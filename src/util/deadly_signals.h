#pragma once

#include <vector>

namespace tova {

// The signals whose default action ends the process and that another
// process (or a limit, a timer, a closed pipe) may send: the hang-up,
// interrupt, quit and termination signals, the user, timer and limit
// signals, SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals.
// Not the faults of the program's own code (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGSYS, SIGTRAP) nor SIGABRT, which abort() raises on the way
// out of std::terminate.
const std::vector<int>& DeadlySignals();

// The signal's name without "SIG": "TERM", "RTMIN+3".
const char* SignalName(int signal_number);

}  // namespace tova
