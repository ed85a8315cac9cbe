#include "ui/terminal_io.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace tova::ui::terminal {

namespace {

// Read by the signal handler: plain data set before the handlers go in.
struct RestoreData {
  volatile sig_atomic_t raw_active = 0;
  volatile sig_atomic_t handlers_active = 0;
  int key_fd = -1;
  termios saved{};
  int out_fd = -1;
  char bytes[128] = {};
  size_t length = 0;
};
RestoreData g_restore;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
bool g_installed[sizeof kSignals / sizeof kSignals[0]] = {};
std::terminate_handler g_previous_terminate = nullptr;
bool g_atexit_registered = false;

// Async-signal-safe: write and tcsetattr only.
void RestoreNow() {
  if (g_restore.handlers_active && g_restore.out_fd >= 0 && g_restore.length > 0) {
    ssize_t ignored = write(g_restore.out_fd, g_restore.bytes, g_restore.length);
    (void)ignored;
  }
  if (g_restore.raw_active) {
    tcsetattr(g_restore.key_fd, TCSANOW, &g_restore.saved);
    g_restore.raw_active = 0;
  }
  g_restore.handlers_active = 0;
}

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  RestoreNow();
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    if (kSignals[i] == signal_number && g_installed[i]) sigaction(signal_number, &g_previous[i], nullptr);
  }
  errno = saved_errno;
  // Blocked while the handler runs: delivered with the previous action on return.
  raise(signal_number);
}

void OnTerminate() {
  RestoreNow();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

void OnExit() { RestoreNow(); }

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
  g_restore.saved = settings;
  g_restore.key_fd = fd;
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~(CSIZE | PARENB);
  settings.c_cflag |= CS8;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  g_restore.raw_active = 1;
  return true;
}

void LeaveRawMode() {
  if (!g_restore.raw_active) return;
  tcsetattr(g_restore.key_fd, TCSANOW, &g_restore.saved);
  g_restore.raw_active = 0;
}

void InstallRestoreHandlers(int out_fd, std::string_view restore_bytes) {
  g_restore.out_fd = out_fd;
  g_restore.length = std::min(restore_bytes.size(), sizeof g_restore.bytes);
  std::memcpy(g_restore.bytes, restore_bytes.data(), g_restore.length);
  g_restore.handlers_active = 1;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    if (g_installed[i]) continue;
    struct sigaction previous {};
    if (sigaction(kSignals[i], nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us (nohup)
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    if (sigaction(kSignals[i], &action, &g_previous[i]) == 0) g_installed[i] = true;
  }
  if (!g_previous_terminate) g_previous_terminate = std::set_terminate(OnTerminate);
  if (!g_atexit_registered) g_atexit_registered = std::atexit(OnExit) == 0;
}

void RemoveRestoreHandlers() {
  g_restore.handlers_active = 0;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    if (g_installed[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
  if (g_previous_terminate) {
    std::set_terminate(g_previous_terminate);
    g_previous_terminate = nullptr;
  }
}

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
