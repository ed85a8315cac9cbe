#include "app/signal_cleanup.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "ui/toolkit.h"

namespace tova::app {

namespace {

// Written before the handler is armed; the handler only reads them and uses
// async-signal-safe calls (fstat, lstat, unlink) alone.
char output_path[PATH_MAX];
std::atomic<int> output_fd{-1};

void RemoveEmptyOutputOnSignal() {
  const int fd = output_fd.load();
  if (fd < 0) return;
  struct stat open_st;
  struct stat name_st;
  if (::fstat(fd, &open_st) == 0 && ::lstat(output_path, &name_st) == 0 && S_ISREG(name_st.st_mode) &&
      name_st.st_size == 0 && name_st.st_dev == open_st.st_dev && name_st.st_ino == open_st.st_ino) {
    ::unlink(output_path);
  }
}

}  // namespace

void WatchOutputForSignals(const PosixFile& output) {
  const std::string& path = output.ResolvedPath();
  if (!output.IsOpen() || path.size() >= sizeof output_path) return;
  output_fd.store(-1);
  std::memcpy(output_path, path.c_str(), path.size() + 1);
  output_fd.store(output.fd());
  ui::SetSignalCleanup(&RemoveEmptyOutputOnSignal);
}

void StopWatchingOutput() { output_fd.store(-1); }

}  // namespace tova::app
