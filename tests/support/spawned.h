#pragma once

// A program started in the background, for tests that signal it while it
// runs. Its standard streams are files (or /dev/null); every signal has its
// default action in it, whatever the test process ignores, and it dumps no
// core.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tova::test {

struct SpawnStreams {
  std::string in = "/dev/null";
  std::string out = "/dev/null";
  std::string err = "/dev/null";
  // >= 0: this descriptor of the test becomes the program's standard output
  // instead (the write end of a pipe).
  int out_fd = -1;
};

// For a child between fork and exec: every descriptor past the standard
// streams closed, every signal at its default action and none blocked, no
// core dump.
void PrepareChildForExec();
// Reaps the child pid once it has ended, within timeout_ms; status keeps
// what waitpid gave (-1 until then). The exit code, 128 + the signal's
// number when a signal ended it, or -1 when it has not ended in time.
int WaitForChild(pid_t pid, int& status, int timeout_ms);
// Kills and reaps the child pid unless status says it was reaped.
void EndChild(pid_t pid, int status);

class Spawned {
 public:
  // argv[0] is the program's path.
  explicit Spawned(const std::vector<std::string>& argv, const SpawnStreams& streams = {});
  ~Spawned();  // kills the program if it still runs
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  pid_t pid() const { return pid_; }
  // True while the program has not ended (a zombie has ended).
  bool Running();
  void Signal(int signal_number);
  // The exit code, 128 + the signal's number when a signal ended it, or -1
  // when it has not ended within timeout_ms.
  int Wait(int timeout_ms = 30000);

 private:
  pid_t pid_ = -1;
  int status_ = -1;  // once reaped
};

}  // namespace tova::test
