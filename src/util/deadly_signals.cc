/*
 * Gives the program one last step before a signal ends it: the installed function runs a
 * replaceable callback, restores the default action and raises the signal again, so the parent
 * sees a death by that signal. One list feeds both the installation and the scope that holds
 * signals back, so the two cover the same set.
 */
#include "util/deadly_signals.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace tova {

const std::vector<int>& DeadlySignals() {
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

namespace {

using Handler = void (*)(int signal_number);
std::atomic<Handler> g_handler{nullptr};
static_assert(std::atomic<Handler>::is_always_lock_free, "the handler reads it");
std::atomic<bool> g_installed{false};

extern "C" void OnDeadlySignal(int signal_number) {
  const int saved_errno = errno;
  if (const Handler handler = g_handler.load()) handler(signal_number);
  struct sigaction action {};
  // Reset before the raise: with this function still installed, the raised signal would come back
  // here instead of ending the process.
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  errno = saved_errno;
  // Held while the handler runs: delivered, by its default action, on return.
  raise(signal_number);
}

}  // namespace

// The callback is stored before any action is installed, so a signal arriving straight afterwards
// finds it. Later calls stop at the exchange, so their also_blocked has no effect.
void HandleDeadlySignals(Handler handler, const sigset_t* also_blocked) {
  g_handler.store(handler);
  if (g_installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnDeadlySignal;
  if (also_blocked != nullptr) {
    action.sa_mask = *also_blocked;
  } else {
    sigemptyset(&action.sa_mask);
  }
  for (const int s : DeadlySignals()) sigaddset(&action.sa_mask, s);
  for (const int s : DeadlySignals()) {
    // One call a signal: the action it replaced comes back where that was
    // to ignore it (nohup; SIGPIPE and SIGXFSZ, refused writes here).
    struct sigaction previous {};
    if (sigaction(s, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) sigaction(s, &previous, nullptr);
  }
}

// Keeps the thread's earlier mask, so that of two nested scopes the inner one, on ending, leaves
// the signals held for the outer.
DeadlySignalsHeld::DeadlySignalsHeld() {
  sigset_t deadly;
  sigemptyset(&deadly);
  for (const int s : DeadlySignals()) sigaddset(&deadly, s);
  pthread_sigmask(SIG_BLOCK, &deadly, &previous_);
}

DeadlySignalsHeld::~DeadlySignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

// For a signal without an abbreviation the pointer leads into a per-thread string, good until the
// thread's next such call.
const char* SignalName(int signal_number) {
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
