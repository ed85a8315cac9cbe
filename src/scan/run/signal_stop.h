#pragma once

// Turns the signals that would end tova-scan into an orderly end. They are
// blocked in the thread that makes this object, before any other thread
// starts (threads inherit the mask), and one thread of its own waits for
// them: on one it runs the stop routine (which removes the temporary files
// of the copies in progress and reports what was done), and then the
// process ends by that very signal, as it would have without the routine.

#include <signal.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tova::scan {

class SignalStop {
 public:
  SignalStop();
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // The routine a signal runs, nullptr for none (the process then ends at
  // once). Setting it waits for a routine that is running.
  void SetRoutine(std::function<void(int signal_number)> routine);

  // Runs the routine for signal_number on the calling thread (a closed pipe
  // is noticed by the thread that writes), then ends the process by it.
  [[noreturn]] void EndBy(int signal_number);

  // SIGPIPE ends the process by default here: it was not ignored by
  // whoever started it.
  bool pipe_ends_run() const { return pipe_ends_run_; }

  // Why the thread that takes the signals could not be started ("": it
  // was): the process cannot stop in order then.
  const std::string& refused() const { return refused_; }

 private:
  // Shared with the waiting thread, which may outlive this object until
  // the process ends.
  struct Routine {
    std::mutex mutex;
    std::function<void(int)> run;
  };
  [[noreturn]] static void End(Routine& routine, int signal_number);

  bool pipe_ends_run_ = false;
  std::string refused_;
  std::shared_ptr<Routine> routine_ = std::make_shared<Routine>();
};

// Ends the process by signal_number with its default action, from any
// thread.
[[noreturn]] void DieBySignal(int signal_number);

}  // namespace tova::scan
