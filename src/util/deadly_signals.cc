/*
 * Lists the signals that end a process by default, blocks them for the length of a scope, and
 * names them for messages.
 */
#include "util/deadly_signals.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <string>

namespace tova {

const std::vector<int>& DeadlySignals() {
  // Built at the first call, since SIGRTMIN and SIGRTMAX may be known only at run time.
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGPWR
    list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    list.push_back(SIGSTKFLT);
#endif
    // The C library keeps a few real-time signals below SIGRTMIN for itself.
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) list.push_back(s);
    return list;
  }();
  return signals;
}

DeadlySignalsHeld::DeadlySignalsHeld() {
  sigset_t deadly;
  sigemptyset(&deadly);
  for (const int s : DeadlySignals()) sigaddset(&deadly, s);
  pthread_sigmask(SIG_BLOCK, &deadly, &previous_);
}

// Puts back the mask found at the start instead of unblocking, so an inner scope leaves the
// signals held for the outer one.
DeadlySignalsHeld::~DeadlySignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

const char* SignalName(int signal_number) {
  // Keeps a name made here alive after the return; the next name made in the same thread
  // overwrites it.
  static thread_local std::string name;
  if (const char* abbreviation = sigabbrev_np(signal_number)) return abbreviation;
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) {
    name = signal_number == SIGRTMIN ? "RTMIN" : "RTMIN+" + std::to_string(signal_number - SIGRTMIN);
  } else {
    name = std::to_string(signal_number);
  }
  return name.c_str();
}

}  // namespace tova
