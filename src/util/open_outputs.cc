#include "util/open_outputs.h"

#include <atomic>
#include <cstddef>

namespace tova {

namespace {

// Enough for a scan on thousands of threads, each with a copy, an export
// and the report open; zero-filled, untouched until used.
constexpr int kSlots = 16384;
std::atomic<PendingOutput*> g_slots[kSlots];
std::atomic<int> g_used{0};  // no slot at or past it was ever taken
static_assert(std::atomic<PendingOutput*>::is_always_lock_free, "a signal's handler reads the slots");

}  // namespace

int JoinOpenOutputs(PendingOutput* output) {
  for (int slot = 0; slot < kSlots; ++slot) {
    PendingOutput* empty = nullptr;
    if (!g_slots[slot].compare_exchange_strong(empty, output)) continue;
    int used = g_used.load();
    while (used <= slot && !g_used.compare_exchange_weak(used, slot + 1)) {
    }
    return slot;
  }
  return -1;
}

void LeaveOpenOutputs(int slot, PendingOutput* output) {
  if (slot < 0 || slot >= kSlots) return;
  // Ended by a signal meanwhile, the slot may hold another output by now.
  g_slots[slot].compare_exchange_strong(output, nullptr);
}

void EndOpenOutputs(OpenOutputsEnd how, void (*each)(const PendingOutput& output, FailedOutputEnd end)) {
  const int used = g_used.load();
  for (int slot = 0; slot < used; ++slot) {
    PendingOutput* output = g_slots[slot].exchange(nullptr);
    if (output == nullptr) continue;
    FailedOutputEnd end = FailedOutputEnd::kRemoved;
    if (how == OpenOutputsEnd::kKeepWhatWasWritten) {
      end = EndFailedOutput(*output);
    } else {
      RemoveTemporaryOutput(*output);
    }
    if (each != nullptr) each(*output, end);
  }
}

}  // namespace tova
