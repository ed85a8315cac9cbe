/*
 * Runs the reader as a child process and turns its failures into verdicts. Read starts a child
 * when none is held, sends the request and the document, and takes the answer, all under one
 * deadline. If any part fails it ends the child, because a half-finished exchange leaves the
 * socket out of step, and the next Read starts a new one. Start sets pid_ and socket_ together and
 * End clears them; no lock guards them, so one thread at a time may use an object.
 */
#include "scan/reader/reader_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "util/little_endian.h"

extern char** environ;

namespace tova::scan {

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, which poll would take as no limit, and capped so that it fits an int.
  return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Sends or receives all count bytes by the deadline; false on a closed
// peer, an error or the deadline.
bool Transfer(int fd, uint8_t* bytes, size_t count, bool sending, Clock::time_point deadline) {
  size_t done = 0;
  while (done < count) {
    pollfd waiting{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
    const int ready = poll(&waiting, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // MSG_NOSIGNAL turns a write to a dead child into an error instead of a SIGPIPE that could end
    // the scan. Without MSG_DONTWAIT, sending more than the socket's buffer holds could block past
    // the deadline.
    const ssize_t n = sending ? send(fd, bytes + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                              : recv(fd, bytes + done, count - done, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ReaderChild::ReaderChild(std::string program, std::chrono::milliseconds timeout)
    : program_(std::move(program)), timeout_(timeout) {}

// No kill: End closes the socket, which an idle child sees as the end of its input, and then waits
// for it to exit.
ReaderChild::~ReaderChild() { End(false); }

bool ReaderChild::Start() {
  int ends[2];
  // Close-on-exec keeps both ends out of children started by other threads, where a stray copy
  // would hold the socket open. The dup2 below gives this child a copy without that flag.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    start_error_ = errno;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The scan holds its deadly signals back for its own thread to take; the
  // child takes them as any program does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A signal that is ignored stays ignored across exec, so emptying the mask alone would not be
  // enough.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(kReaderChildArgument), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // If this copy stayed open, the child's death would not show as a closed peer and Read would
  // wait out its deadline.
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    // posix_spawn returns its error and need not set errno.
    start_error_ = spawned;
    return false;
  }
  start_error_ = 0;
  pid_ = pid;
  socket_ = ends[0];
  return true;
}

void ReaderChild::End(bool kill) {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (pid_ <= 0) return;
  if (kill) ::kill(pid_, SIGKILL);
  int status = 0;
  // Reaps the child, which would otherwise remain a zombie, and collects the status that tells
  // Read how it ended.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  last_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  pid_ = -1;
}

ReaderVerdict ReaderChild::Read(std::span<const uint8_t> document, ReaderWants wants, std::string* made) {
  if (made != nullptr) made->clear();
  ReaderVerdict verdict;
  if (document.size() > kLargestReadDocument) {
    verdict.status = ReaderStatus::kTooLarge;
    return verdict;
  }
  if (pid_ <= 0 && !Start()) return {ReaderStatus::kUnavailable, 0};
  const Clock::time_point deadline = Clock::now() + timeout_;
  uint8_t request[9];
  // With nowhere to put a result, only the words are asked for.
  request[0] = static_cast<uint8_t>(made != nullptr ? wants : ReaderWants::kWords);
  WriteQuad(request + 1, document.size());
  uint8_t answer[17];
  bool answered = Transfer(socket_, request, sizeof request, true, deadline) &&
                  Transfer(socket_, const_cast<uint8_t*>(document.data()), document.size(), true, deadline) &&
                  Transfer(socket_, answer, sizeof answer, false, deadline);
  const uint64_t made_size = answered ? ReadQuad(answer + 9) : 0;
  if (answered && made_size > 0) {
    // The length is the child's claim: min bounds the allocation at 4 GiB, and a larger claim then
    // counts as no answer.
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(made_size, uint64_t{1} << 32)), '\0');
    answered = made_size <= (uint64_t{1} << 32) &&
               Transfer(socket_, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), false, deadline);
    if (answered && made != nullptr) *made = std::move(bytes);
  }
  if (!answered) {
    // Ended, or still busy: then it is killed.
    const bool timed_out = RemainingMs(deadline) == 0;
    End(true);
    verdict.status = timed_out && last_signal_ == SIGKILL ? ReaderStatus::kTimedOut : ReaderStatus::kCrashed;
    return verdict;
  }
  verdict.status = static_cast<ReaderStatus>(answer[0]);
  verdict.words = static_cast<int64_t>(ReadQuad(answer + 1));
  // The byte comes from the child: kNotRead is 6, so 7 or more becomes kCrashed with no words.
  if (verdict.status > ReaderStatus::kNotRead) verdict = {ReaderStatus::kCrashed, 0};
  return verdict;
}

}  // namespace tova::scan
