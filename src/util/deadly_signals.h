#pragma once

#include <signal.h>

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

// Holds the deadly signals back in this thread while it lives: a step
// that makes or ends a file and records it for the signal handler is done
// whole before a handler can look. A signal sent meanwhile waits and comes
// at the end of the scope.
class DeadlySignalsHeld {
 public:
  DeadlySignalsHeld();
  ~DeadlySignalsHeld();
  DeadlySignalsHeld(const DeadlySignalsHeld&) = delete;
  DeadlySignalsHeld& operator=(const DeadlySignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The process's one handler of the deadly signals (all but those ignored
// by whoever started the process, and SIGPIPE and SIGXFSZ once the program
// ignores them), set at the first call and never taken away: a later call
// only changes what it runs. handler (nullptr: nothing) runs with every
// deadly signal and those of also_blocked held; when it returns, the
// signal ends the process by its default action.
void HandleDeadlySignals(void (*handler)(int signal_number), const sigset_t* also_blocked = nullptr);

// The signal's name without "SIG": "TERM", "RTMIN+3".
const char* SignalName(int signal_number);

}  // namespace tova
