/*
 * Opens a pseudo-terminal pair, forks the program onto its slave side and lets a thread collect
 * whatever arrives at the master. That thread appends to one output string under a mutex, and the
 * waiting and reading methods look at the string under the same mutex. The destructor ends the
 * child first, then the thread, and closes the descriptors last, since the thread polls the master
 * until it is joined.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "support/spawned.h"

extern char** environ;

namespace tova::test {

PtyProcess::PtyProcess(const std::vector<std::string>& argv, int width, int height,
                       const std::vector<std::string>& environment) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
  const std::string slave_name = ::ptsname(master_);
  slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("no pty slave");
  winsize size{};
  size.ws_col = static_cast<unsigned short>(width);
  size.ws_row = static_cast<unsigned short>(height);
  ::ioctl(master_, TIOCSWINSZ, &size);
  ::tcgetattr(slave_, &initial_);

  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
  for (const std::string& e : environment) env.push_back(e);
  std::vector<char*> envp;
  // The pointers lead into the strings of env, which must not change before the exec. The arrays
  // are built before the fork, as allocating in the child can deadlock when the test process has
  // other threads.
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    // setsid has left the child without a controlling terminal, as it must be before TIOCSCTTY can
    // give it this one.
    const int tty = ::open(slave_name.c_str(), O_RDWR);
    // 126 tells a terminal that would not open from 127, a program that would not start.
    if (tty < 0) ::_exit(126);
    ::ioctl(tty, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
    PrepareChildForExec();
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  reader_ = std::thread([this] { Drain(); });
}

PtyProcess::~PtyProcess() {
  EndChild(pid_, status_);
  // Undoes a stop of the output that a test left in force.
  FlowOn(true);
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  ::close(master_);
  ::close(slave_);
}

void PtyProcess::Drain() {
  char buffer[65536];
  while (!stop_) {
    pollfd in{master_, POLLIN, 0};
    // The timeout of 20 ms lets the loop look at stop_ even when the program is silent.
    if (::poll(&in, 1, 20) <= 0) continue;
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      // The last holder of the terminal closed it; the test still holds
      // the slave, so this is only a pause.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    std::lock_guard lock(mutex_);
    output_.append(buffer, static_cast<size_t>(n));
  }
}

void PtyProcess::Type(const std::string& keys) {
  for (size_t done = 0; done < keys.size();) {
    const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool PtyProcess::WaitForOutput(const std::string& text, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard lock(mutex_);
      // Searches all output since the start, so a text shown earlier matches at once.
      if (output_.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string PtyProcess::Output() {
  std::lock_guard lock(mutex_);
  return output_;
}

termios PtyProcess::Settings() const {
  termios settings{};
  ::tcgetattr(slave_, &settings);
  return settings;
}

void PtyProcess::FlowOn(bool on) { ::tcflow(slave_, on ? TCOON : TCOOFF); }

int PtyProcess::Wait(int timeout_ms) { return WaitForChild(pid_, status_, timeout_ms); }

bool SameSettings(const termios& a, const termios& b) {
  // Goes field by field, as a memcmp of the whole struct could also compare padding.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace tova::test
