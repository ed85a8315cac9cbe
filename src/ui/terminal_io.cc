#include "ui/terminal_io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "util/deadly_signals.h"

namespace tova::ui::terminal {

bool InForeground(int fd);

namespace {

// Read by the signal handlers: plain data set before the handlers go in.
struct RestoreData {
  volatile sig_atomic_t raw_active = 0;
  volatile sig_atomic_t handlers_active = 0;
  volatile sig_atomic_t signal_keys = 1;
  int key_fd = -1;
  termios saved{};  // the settings raw mode replaced
  termios raw{};    // the raw settings, applied again after a stop
  int out_fd = -1;
  char bytes[128] = {};
  size_t length = 0;
};
RestoreData g_restore;
volatile sig_atomic_t g_continued = 0;

using Cleanup = void (*)(int signal_number);
std::atomic<Cleanup> g_cleanup{nullptr};
// Line mode: the last line written to standard output (1) and error (2) is
// still open.
constexpr int kStdoutFd = 1;
constexpr int kStderrFd = 2;
std::atomic<bool> g_line_open[3] = {};
static_assert(std::atomic<Cleanup>::is_always_lock_free, "the signal handler reads the cleanup hook");

// Job control: a stop gives the terminal back, a continue takes it again.
// The handlers, like those of the deadly signals, are set once for the
// process and stay: with no terminal to give back they do what the
// default would.
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT};
bool g_job_installed = false;
std::terminate_handler g_previous_terminate = nullptr;
bool g_atexit_registered = false;

// tcsetattr from a background process raises SIGTTOU, whose default action
// stops the process; with the signal blocked the change simply happens.
// Async-signal-safe.
int SetAttributesQuietly(int fd, const termios& settings) {
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &previous);
  const int result = tcsetattr(fd, TCSANOW, &settings);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

// How long the restore bytes may wait for a terminal whose output is
// stopped (Ctrl-S) or full: after that the settings are restored without
// them and the run ends anyway.
constexpr int kRestoreWriteMilliseconds = 200;

// Writes bytes without ever blocking for longer than the wait above: the
// descriptor is made non-blocking for the moment of the write. fcntl,
// write and poll only: async-signal-safe.
void WriteWithoutBlocking(int fd, const char* bytes, size_t length) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int waited = 0;
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    if (waited >= kRestoreWriteMilliseconds) break;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, 20);
    waited += 20;
  }
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
}

// The end screen in two stores: the handler reads the one named current
// while the next is written into the other.
struct EndScreen {
  char bytes[kEndScreenBytes];
  size_t length = 0;
};
EndScreen g_end_screens[2];
std::atomic<int> g_end_screen{-1};  // the current store, -1 for none
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

// Async-signal-safe: write, tcsetattr and the signal mask only. The state
// is kept, so that a stop can take the terminal again when continued.
void GiveTerminalBack() {
  const int end = g_end_screen.load();
  if (g_restore.handlers_active && g_restore.out_fd >= 0 && end >= 0) {
    WriteWithoutBlocking(g_restore.out_fd, g_end_screens[end].bytes, g_end_screens[end].length);
  } else if (g_restore.handlers_active && g_restore.out_fd >= 0 && g_restore.length > 0) {
    WriteWithoutBlocking(g_restore.out_fd, g_restore.bytes, g_restore.length);
  }
  if (g_restore.raw_active) SetAttributesQuietly(g_restore.key_fd, g_restore.saved);
}

// The job-control signals held back, async-signal-safe: a continue in the
// middle of a change could otherwise apply the raw settings again after
// they were taken back.
void HoldJobSignals(sigset_t& previous) {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &held, &previous);
}

// The last restore: nothing takes raw mode again after it.
void RestoreNow() {
  sigset_t previous;
  HoldJobSignals(previous);
  GiveTerminalBack();
  g_restore.raw_active = 0;
  g_restore.handlers_active = 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

termios RawSettings(termios settings, bool signal_keys) {
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  settings.c_lflag |= ISIG;
  if (!signal_keys) {
    // A view that binds Ctrl-C and Ctrl-Z gets them as keys; Ctrl-\ still
    // quits.
    settings.c_cc[VINTR] = _POSIX_VDISABLE;
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  settings.c_cflag &= ~(CSIZE | PARENB);
  settings.c_cflag |= CS8;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// Holds back the job-control signals while the raw settings change, so that
// a handler never applies half-written settings.
class JobSignalsHeld {
 public:
  JobSignalsHeld() { HoldJobSignals(previous_); }
  ~JobSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

// SIGTTIN would stop this process: its default action, not blocked.
bool StopsOnTerminalInput() {
  struct sigaction action {};
  sigset_t blocked;
  if (sigaction(SIGTTIN, nullptr, &action) != 0 || pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0)
    return false;
  return action.sa_handler == SIG_DFL && sigismember(&blocked, SIGTTIN) == 0;
}

// Then the signal ends the process (HandleDeadlySignals).
void OnSignal(int signal_number) {
  RestoreNow();
  if (const Cleanup cleanup = g_cleanup.load()) cleanup(signal_number);
}

void OnTerminate() {
  RestoreNow();
  if (const Cleanup cleanup = g_cleanup.load()) cleanup(0);
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

void OnExit() { RestoreNow(); }

void OnContinue(int) {
  const int saved_errno = errno;
  g_continued = 1;
  // The shell may have set its own modes while the process was stopped.
  if (g_restore.raw_active && InForeground(g_restore.key_fd)) SetAttributesQuietly(g_restore.key_fd, g_restore.raw);
  errno = saved_errno;
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  const bool was_raw = g_restore.raw_active;
  GiveTerminalBack();
  g_restore.raw_active = 0;
  // Stop with the default action, here and now.
  struct sigaction stop {};
  struct sigaction ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, &ours);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, signal_number);
  raise(signal_number);
  pthread_sigmask(SIG_UNBLOCK, &pending, nullptr);
  // Continued. From the background (bg) the terminal is left to the shell;
  // the next key wanted takes it again.
  pthread_sigmask(SIG_BLOCK, &pending, nullptr);
  sigaction(signal_number, &ours, nullptr);
  if (was_raw && InForeground(g_restore.key_fd) && SetAttributesQuietly(g_restore.key_fd, g_restore.raw) == 0)
    g_restore.raw_active = 1;
  g_continued = 1;
  errno = saved_errno;
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool TerminalSize(int fd, int& width, int& height) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  width = size.ws_col;
  height = size.ws_row;
  return true;
}

bool EnterRawMode(int fd) {
  if (g_restore.raw_active) return true;
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  JobSignalsHeld held;
  g_restore.saved = settings;
  g_restore.raw = RawSettings(settings, g_restore.signal_keys);
  g_restore.key_fd = fd;
  if (SetAttributesQuietly(fd, g_restore.raw) != 0) return false;
  g_restore.raw_active = 1;
  return true;
}

void LeaveRawMode() {
  JobSignalsHeld held;
  if (!g_restore.raw_active) return;
  SetAttributesQuietly(g_restore.key_fd, g_restore.saved);
  g_restore.raw_active = 0;
}

void SetSignalKeys(bool on) {
  JobSignalsHeld held;
  if (g_restore.signal_keys == static_cast<sig_atomic_t>(on)) return;
  g_restore.signal_keys = on;
  if (!g_restore.raw_active) return;
  g_restore.raw = RawSettings(g_restore.saved, on);
  SetAttributesQuietly(g_restore.key_fd, g_restore.raw);
}

void DiscardTypedKeys(int fd) {
  if (!IsTerminal(fd) || !InForeground(fd)) return;
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &previous);
  tcflush(fd, TCIFLUSH);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}


bool InForeground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground < 0 || foreground == getpgrp();
}

bool TakeRawKeys(int fd) {
  if (g_restore.raw_active) return true;
  // Stopped and continued by the shell's fg, the process is in the
  // foreground now; continued by bg, it leaves the stop to the read.
  if (!InForeground(fd) && StopsOnTerminalInput()) kill(0, SIGTTIN);
  return InForeground(fd) && EnterRawMode(fd);
}

void InstallRestoreHandlers(int out_fd, std::string_view restore_bytes) {
  g_restore.out_fd = out_fd;
  g_restore.length = std::min(restore_bytes.size(), sizeof g_restore.bytes);
  std::memcpy(g_restore.bytes, restore_bytes.data(), g_restore.length);
  g_restore.handlers_active = 1;
  // While one handler runs, every other one waits: a continue never comes
  // between a restore and the state that records it.
  sigset_t all_ours;
  sigemptyset(&all_ours);
  for (int s : DeadlySignals()) sigaddset(&all_ours, s);
  for (int s : kJobSignals) sigaddset(&all_ours, s);
  HandleDeadlySignals(OnSignal, &all_ours);
  if (!g_job_installed) {
    g_job_installed = true;
    for (const int s : kJobSignals) {
      struct sigaction action {};
      action.sa_handler = s == SIGTSTP ? OnStop : OnContinue;
      action.sa_mask = all_ours;
      action.sa_flags = SA_RESTART;
      struct sigaction previous {};
      // Ignored: no job control wanted.
      if (sigaction(s, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) sigaction(s, &previous, nullptr);
    }
  }
  if (!g_previous_terminate) g_previous_terminate = std::set_terminate(OnTerminate);
  if (!g_atexit_registered) g_atexit_registered = std::atexit(OnExit) == 0;
}

void SetEndScreen(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kEndScreenBytes) {
    g_end_screen.store(-1);
    return;
  }
  const int next = g_end_screen.load() == 0 ? 1 : 0;
  std::memcpy(g_end_screens[next].bytes, bytes.data(), bytes.size());
  g_end_screens[next].length = bytes.size();
  g_end_screen.store(next);
}

void RemoveRestoreHandlers() {
  // The handlers stay (set once for the process); with nothing to give
  // back they end or stop the process as the default actions do.
  g_restore.handlers_active = 0;
  g_end_screen.store(-1);
  if (g_previous_terminate) {
    std::set_terminate(g_previous_terminate);
    g_previous_terminate = nullptr;
  }
}

namespace {

std::atomic<bool> g_resized{false};
extern "C" void NoteResize(int) { g_resized.store(true); }

}  // namespace

void WatchResizes(bool on) {
  struct sigaction action {};
  action.sa_handler = on ? NoteResize : SIG_DFL;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  g_resized.store(false);
}

bool TakeResized() { return g_resized.exchange(false); }

bool TakeContinued() {
  const bool continued = g_continued != 0;
  g_continued = 0;
  return continued;
}

void SetSignalCleanup(void (*cleanup)(int signal_number)) { g_cleanup.store(cleanup); }

void NoteLineWritten(int fd, std::string_view bytes) {
  if ((fd == kStdoutFd || fd == kStderrFd) && !bytes.empty()) g_line_open[fd].store(bytes.back() != '\n');
}

bool StderrLineOpen() {
  if (g_line_open[kStderrFd].load()) return true;
  if (!g_line_open[kStdoutFd].load()) return false;
  struct stat out {};
  struct stat err {};
  return fstat(kStdoutFd, &out) == 0 && fstat(kStderrFd, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
}

void WriteFromHandler(int fd, std::string_view bytes) { WriteWithoutBlocking(fd, bytes.data(), bytes.size()); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace tova::ui::terminal
