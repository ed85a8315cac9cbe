#pragma once

// A program on a pseudo-terminal of its own: the terminal is its
// controlling terminal and its three standard streams, of any size the
// test sets. Everything it writes is read at once (the test can stop the
// terminal's output, but never blocks it by not reading), and the
// terminal's settings can be read from outside.

#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tova::test {

class PtyProcess {
 public:
  // argv[0] is the program's path; environment entries are "NAME=value"
  // (TERM=xterm-256color and a UTF-8 locale unless given).
  PtyProcess(const std::vector<std::string>& argv, int width, int height,
             const std::vector<std::string>& environment = {});
  ~PtyProcess();  // kills the program if it still runs
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Keys typed at the terminal.
  void Type(const std::string& keys);
  // Waits until the program's output holds text; false after timeout_ms.
  bool WaitForOutput(const std::string& text, int timeout_ms = 5000);
  std::string Output();
  // The terminal's settings now, and before the program started.
  termios Settings() const;
  const termios& initial_settings() const { return initial_; }
  // Stops (false) or resumes (true) the terminal's output, as Ctrl-S and
  // Ctrl-Q do.
  void FlowOn(bool on);
  // The exit code, 128 + the signal's number, or -1 after timeout_ms.
  int Wait(int timeout_ms = 10000);

 private:
  void Drain();

  int master_ = -1;
  int slave_ = -1;  // kept open, so that its settings can be read after the end
  pid_t pid_ = -1;
  int status_ = -1;
  termios initial_{};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

// The settings a program must give back as it found them.
bool SameSettings(const termios& a, const termios& b);

}  // namespace tova::test
