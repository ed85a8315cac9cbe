/*
 * Runs a child program by fork and exec over three pipes, with one poll loop in the parent that
 * feeds its input and drains both outputs, so that a child filling one output is not stuck while
 * the parent waits on the other. The remaining helpers supply what callers need around that: a
 * shell-quoted word, a run of the tested binary, and a search of /proc for a live process.
 * RunProcess leaves SIGPIPE ignored in the calling process after it returns.
 */
#include "support/run_process.h"

#include "support/test_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace tova::test {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment) {
  int in[2], out[2], err[2];
  if (::pipe(in) || ::pipe(out) || ::pipe(err)) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child must drop its own copy of in[1], or it would never read end of file on its
    // standard input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // putenv keeps the pointer rather than a copy; the strings live in environment, which outlasts
    // the exec. Being after the fork, this leaves the parent's environment alone.
    for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  if (input.empty()) {
    ::close(in[1]);
    // -1 marks the write end as closed, for the loop's condition and for the poll set.
    in[1] = -1;
  }
  ProcessResult result;
  bool out_open = true, err_open = true;
  // The end is both outputs at end of file, not the child's exit, so a descendant that inherited
  // them keeps the loop going.
  while (out_open || err_open || in[1] >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    // The minute starts anew at each poll, so it limits silence and not the whole run.
    int ready = ::poll(fds, static_cast<nfds_t>(n), 60000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ::kill(pid, SIGKILL);  // a hung program fails its test instead of hanging the suite
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A hang-up or an error also sets revents; the read or write that follows then reports it.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in[1]) {
        ssize_t w = ::write(in[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // A child that closes its input early makes the write fail with EPIPE. That only ends the
        // feeding; its output is still collected.
        if (w < 0 || written == input.size()) {
          ::close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
      bool is_out = fds[i].fd == out[0];
      if (r <= 0) {
        (is_out ? out_open : err_open) = false;
      } else {
        (is_out ? result.out : result.err).append(buf, static_cast<size_t>(r));
      }
    }
  }
  if (in[1] >= 0) ::close(in[1]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGKILL gives 128 + 9 = 137, and one whose exec failed gives 127.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
  // added and the word reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ProcessResult RunTova(const std::vector<std::string>& arguments, const std::string& keys) {
  std::vector<std::string> argv = {TovaBinary()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(argv, keys);
}

int ProcessRunning(const std::string& program, const std::string& first_argument) {
  DIR* proc = ::opendir("/proc");
  int found = -1;
  while (dirent* e = proc ? ::readdir(proc) : nullptr) {
    const int pid = std::atoi(e->d_name);
    // atoi gives 0 for names that are not process numbers, such as "self".
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(e->d_name) + "/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Arguments in cmdline each end in a NUL. Matching the last one too makes first_argument match
    // whole: "a" does not find "ab". With several matches, the last one read wins.
    if (cmdline.rfind(program + '\0' + first_argument + '\0', 0) == 0) found = pid;
  }
  if (proc) ::closedir(proc);
  return found;
}

}  // namespace tova::test
