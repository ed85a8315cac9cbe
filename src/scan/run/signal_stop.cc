#include "scan/run/signal_stop.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "util/deadly_signals.h"
#include "util/open_outputs.h"

namespace tova::scan {

void DieBySignal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  // Sent to this thread and unblocked here: taken at once, and its default
  // action ends the whole process.
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  pthread_kill(pthread_self(), signal_number);
  // A signal whose default is ignored or that could not be sent.
  std::_Exit(128 + signal_number);
}

SignalStop::SignalStop() {
  sigset_t waited;
  sigemptyset(&waited);
  for (int s : DeadlySignals()) {
    struct sigaction previous {};
    if (sigaction(s, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us (nohup)
    if (s == SIGPIPE) {
      // A closed pipe raises SIGPIPE in the writing thread itself, where a
      // waiting thread never sees it: the write's EPIPE ends the run instead.
      pipe_ends_run_ = true;
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGPIPE, &ignore, nullptr);
      continue;
    }
    // A file size limit is a refused write: the copy fails, the scan goes on.
    if (s == SIGXFSZ) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGXFSZ, &ignore, nullptr);
      continue;
    }
    sigaddset(&waited, s);
  }
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &waited, &previous);
  // The thread takes the signals until one comes; the process ends with it.
  try {
    std::thread([waited, routine = routine_] {
      while (true) {
        int signal_number = 0;
        if (sigwait(&waited, &signal_number) == 0) End(*routine, signal_number);
      }
    }).detach();
  } catch (const std::system_error& e) {
    // Nobody would take them: they act as they did.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    refused_ = e.code().message();
  }
}

SignalStop::~SignalStop() { SetRoutine(nullptr); }

void SignalStop::SetRoutine(std::function<void(int)> routine) {
  std::lock_guard lock(routine_->mutex);
  routine_->run = std::move(routine);
}

void SignalStop::EndBy(int signal_number) { End(*routine_, signal_number); }

void SignalStop::End(Routine& routine, int signal_number) {
  // Held to the end: no second signal runs the routine again meanwhile.
  routine.mutex.lock();
  if (routine.run) routine.run(signal_number);
  // Whatever the routine left open (a merge's or a page's file) goes too.
  EndOpenOutputs(OpenOutputsEnd::kRemove);
  DieBySignal(signal_number);
}

}  // namespace tova::scan
