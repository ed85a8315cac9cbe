#pragma once

#include <cstddef>
#include <functional>

namespace tova::scan {

// Runs work(index, worker) for every index below count on jobs threads
// (worker numbers 0 .. jobs - 1, so each may keep its own buffers), and
// calls deliver(index) on the calling thread for each index in order, as
// soon as it and all before it are done. At most ahead items run ahead of
// delivery, so results do not pile up. While it waits the calling thread
// calls idle(done) every tenth of a second. work must not throw.
void RunInOrder(size_t count, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
                const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle);

}  // namespace tova::scan
