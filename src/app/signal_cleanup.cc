#include "app/signal_cleanup.h"

#include <atomic>

#include "ui/toolkit.h"

namespace tova::app {

namespace {

// The output of the run, or nullptr; the handler only reads what it points
// to, which is set up before it is armed.
std::atomic<const PendingOutput*> watched{nullptr};
static_assert(std::atomic<const PendingOutput*>::is_always_lock_free, "the signal handler reads it");

void EndOutputOnSignal() {
  if (const PendingOutput* output = watched.load()) EndFailedOutput(*output);
}

}  // namespace

void WatchOutputForSignals(const OutputFile& output) {
  if (!output.IsOpen()) return;
  watched.store(&output.pending());
  ui::SetSignalCleanup(&EndOutputOnSignal);
}

void StopWatchingOutput() { watched.store(nullptr); }

}  // namespace tova::app
