/*
 * Starts a program with fork and exec without waiting for it, then lets the caller poll, signal or
 * wait for it through its pid. The raw waitpid status is the shared state: it stays -1 until the
 * child is reaped, and from then on the waiting and killing paths leave the pid alone, since the
 * system may give that number to another process. The free functions take pid and status as
 * arguments, so code that forks by itself can use them too.
 */
#include "support/spawned.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace tova::test {

namespace {

// Runs in the child, where a failure can only be told by the exit code: 126 for a stream that did
// not open, against 127 for a failed exec.
void OpenAs(const std::string& path, int fd, int flags) {
  const int opened = ::open(path.c_str(), flags, 0644);
  if (opened < 0) ::_exit(126);
  // open may return fd itself when that number was free; closing it then would lose the stream.
  if (opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace

Spawned::Spawned(const std::vector<std::string>& argv, const SpawnStreams& streams) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ > 0) return;
  // This must come before PrepareChildForExec, which closes the original descriptor if it is 3 or
  // higher.
  if (streams.out_fd >= 0) ::dup2(streams.out_fd, 1);
  OpenAs(streams.in, 0, O_RDONLY);
  if (streams.out_fd < 0) OpenAs(streams.out, 1, O_WRONLY | O_CREAT | O_TRUNC);
  OpenAs(streams.err, 2, O_WRONLY | O_CREAT | O_TRUNC);
  PrepareChildForExec();
  ::execv(args[0], args.data());
  ::_exit(127);
}

Spawned::~Spawned() { EndChild(pid_, status_); }

bool Spawned::Running() {
  if (status_ >= 0) return false;
  int status = 0;
  // WNOHANG gives 0 while the child runs. Once it has ended, this call reaps it, so the status has
  // to be kept for Wait and the destructor.
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == pid_) status_ = status;
  return done == 0;
}

void Spawned::Signal(int signal_number) { ::kill(pid_, signal_number); }

int Spawned::Wait(int timeout_ms) { return WaitForChild(pid_, status_, timeout_ms); }

void PrepareChildForExec() {
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  // An ignored signal stays ignored across exec, so a SIGPIPE ignored by the test process would
  // otherwise carry over.
  for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
}

int WaitForChild(pid_t pid, int& status, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (status < 0) {
    int got = 0;
    // The child is looked at before the clock, so a timeout of 0 still reaps one that has already
    // ended.
    if (::waitpid(pid, &got, WNOHANG) == pid) {
      status = got;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void EndChild(pid_t pid, int status) {
  // The test on pid matters as well: kill with 0 or -1 signals a whole group of processes.
  if (status >= 0 || pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace tova::test
