/*
 * Runs a command under a private tmux server and reads back what its terminal shows. The
 * constructor wraps the command in a shell line that leaves the terminal settings and the exit
 * code as files in dir_, which the exit and settings checks read later. Every other request is a
 * short-lived tmux client, started by Run and tied to the server by the socket name that Tmux
 * adds. Sending keys or resizing does not wait for the program to react, so follow it with
 * WaitForText or WaitForExit, which poll.
 */
#include "support/tmux_session.h"

#include "support/run_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tova::test {

namespace {

// Runs a program with arguments (no shell), with its output in output.
int Run(const std::vector<std::string>& argv, std::string* output) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    // Error messages are dropped, so the captured text is standard output alone.
    dup2(null_fd, 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // capture-pane writes UTF-8 only under a UTF-8 locale.
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails, as when tmux is not installed; Available then sees 127 and
    // answers false. _exit leaves the parent's buffered output and exit handlers alone.
    _exit(127);
  }
  // The parent's copy of the write end must go, or the read loop would never meet the end of the
  // pipe.
  close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  // Waits only after the pipe is drained: a child blocked on a full pipe would never end.
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A missing file reads as "", unlike ReadFile, which throws.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process id parts test programs running at once, the counter parts sessions within one, and
// the clock digits make a clash with a server left under a reused process id unlikely.
std::string UniqueSocketName() {
  static std::atomic<int> counter{0};
  return "tova-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

std::string Row(const std::string& screen, int row) {
  std::istringstream lines(screen);
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return "";
}

bool TmuxSession::Available() { return Run({"tmux", "-V"}, nullptr) == 0; }

TmuxSession::TmuxSession(const std::string& command, int width, int height,
                         const std::vector<std::string>& environment)
    : socket_(UniqueSocketName()) {
  const std::string config = dir_ / "tmux.conf";
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // tmux reads them.
  std::ofstream(config) << "set -g remain-on-exit on\n"
                           "set -g remain-on-exit-format ''\n"
                           "set -g status off\n"
                           "set -g escape-time 0\n"
                           "set -g default-shell /bin/sh\n"
                           "set -g default-terminal xterm-256color\n";
  const std::string exit_file = dir_ / "exit-code";
  // The exit code is written last, under a temporary name, and then renamed. Once exit-code exists
  // it is therefore complete, and so is stty-after. The line break after the command ends its
  // text, so $? is the command's own status.
  const std::string inner = "stty -g > " + ShellQuote(dir_ / "stty-before") + "; " + command +
                            "\ncode=$?; stty -g > " + ShellQuote(dir_ / "stty-after") + "; echo $code > " +
                            ShellQuote(exit_file + ".tmp") + "; mv " + ShellQuote(exit_file + ".tmp") + " " +
                            ShellQuote(exit_file);
  // env -i drops whatever the tmux server inherited. The caller's entries follow the fixed ones,
  // so an entry for HOME or PATH replaces the value given here.
  std::string env = "exec env -i TERM=xterm-256color PATH=/usr/local/bin:/usr/bin:/bin HOME=" +
                    ShellQuote(dir_.path()) + " LANG=C.UTF-8";
  for (const std::string& entry : environment) env += " " + ShellQuote(entry);
  // inner already holds quoted paths and is quoted once more, because the shell that tmux starts
  // strips one level before /bin/sh -c sees it.
  env += " /bin/sh -c " + ShellQuote(inner);
  // With -d the client returns once the session exists, so started_ says that tmux accepted it,
  // not that the command succeeded.
  started_ = Tmux({"-f", config, "new-session", "-d", "-s", "main", "-x", std::to_string(width), "-y",
                   std::to_string(height), env}) == 0;
}

TmuxSession::~TmuxSession() {
  // Runs before dir_ is destroyed, so the server is told to stop before its folder is removed.
  if (started_) Tmux({"kill-server"});
}

int TmuxSession::Tmux(const std::vector<std::string>& arguments, std::string* output) {
  std::vector<std::string> argv = {"tmux", "-L", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv, output);
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "main"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

// With -l the word "Enter" is typed as five letters instead of pressing the key.
void TmuxSession::SendText(const std::string& text) { Tmux({"send-keys", "-t", "main", "-l", text}); }

void TmuxSession::WipeScreen() { Tmux({"send-keys", "-t", "main", "-R"}); }

void TmuxSession::Resize(int width, int height) {
  Tmux({"resize-window", "-t", "main", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string TmuxSession::Capture() {
  std::string screen;
  Tmux({"capture-pane", "-p", "-t", "main"}, &screen);
  last_capture_ = screen;
  return screen;
}

std::string TmuxSession::CaptureWithAttributes() {
  std::string screen;
  Tmux({"capture-pane", "-p", "-e", "-t", "main"}, &screen);
  last_capture_ = screen;
  return screen;
}

bool TmuxSession::WaitForText(const std::string& text, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // The screen is read before the deadline is checked, so even a timeout of 0 gets one look.
    if (Capture().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(20);
  }
}

int TmuxSession::WaitForExit(int timeout_ms) {
  const std::string exit_file = dir_ / "exit-code";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!PathExists(exit_file)) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    Sleep(20);
  }
  return std::atoi(ReadWhole(exit_file).c_str());
}

bool TmuxSession::TerminalSettingsRestored() {
  const std::string before = ReadWhole(dir_ / "stty-before");
  // The empty check matters: if neither file were written, two empty strings would compare equal.
  return !before.empty() && before == ReadWhole(dir_ / "stty-after");
}

bool TmuxSession::BellRang() {
  std::string flag;
  // With -p tmux prints the expanded format to standard output, where Run collects it; atoi then
  // ignores the line end.
  Tmux({"display-message", "-p", "-t", "main", "#{window_bell_flag}"}, &flag);
  return std::atoi(flag.c_str()) == 1;
}

int TmuxSession::CursorColumn() {
  std::string text;
  Tmux({"display-message", "-p", "-t", "main", "#{cursor_x}"}, &text);
  return std::atoi(text.c_str());
}

int TmuxSession::CursorRow() {
  std::string text;
  Tmux({"display-message", "-p", "-t", "main", "#{cursor_y}"}, &text);
  return std::atoi(text.c_str());
}

}  // namespace tova::test
