#include "app/signal_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "ui/terminal_io.h"

namespace tova::app {

namespace {

// The output of the run, or nullptr; the handler only reads what it points
// to, which is set up before it is armed.
std::atomic<PendingOutput*> watched{nullptr};
static_assert(std::atomic<PendingOutput*>::is_always_lock_free, "the signal handler reads it");

void WriteError(const char* text) {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void EndOutputOnSignal() {
  PendingOutput* output = watched.exchange(nullptr);
  if (output == nullptr) return;
  if (EndFailedOutput(*output) == FailedOutputEnd::kKeptBeside) {
    for (const char* part : {"tova: the partial repair is kept as '", static_cast<const char*>(output->kept_path),
                             "'; '", static_cast<const char*>(output->final_path), "' is as it was\n"}) {
      WriteError(part);
    }
  }
}

}  // namespace

std::string KeptBesideLine(const OutputFile& output) {
  if (output.KeptAs().empty()) return "";
  return "tova: the partial repair is kept as '" + output.KeptAs() + "'; '" + output.FinalPath() + "' is as it was";
}

void WatchOutputForSignals(OutputFile& output) {
  watched.store(&output.pending());
  ui::terminal::SetSignalCleanup(&EndOutputOnSignal);
}

void StopWatchingOutput() { watched.store(nullptr); }

}  // namespace tova::app
