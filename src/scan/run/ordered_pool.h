#pragma once

#include <cstddef>
#include <functional>

namespace tova::scan {

// Runs work(index, worker) for every index below count on jobs threads
// (worker numbers 0 .. jobs - 1, so each may keep its own buffers), and
// calls deliver(index) on the calling thread for each index in order, as
// soon as it and all before it are done. At most ahead items run ahead of
// delivery, so results do not pile up. While it waits the calling thread
// calls idle(done) every tenth of a second. work must not throw. Threads
// the system will not start are done without: the work goes to those that
// started, or, where none did, is done on the calling thread, each index
// delivered as soon as it is done. Returns how many threads worked (0: the
// calling thread alone).
int RunInOrder(size_t count, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
               const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle);

}  // namespace tova::scan
