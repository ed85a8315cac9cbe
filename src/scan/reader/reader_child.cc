#include "scan/reader/reader_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "scan/reader/wp5_reader.h"

#include "util/little_endian.h"

extern char** environ;

namespace tova::scan {

namespace {

// The reader's memory is limited, so that a file that makes it allocate
// without end costs it its life and not the machine its memory. Under the
// sanitizers, whose shadow memory is reserved address space, there is none.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif
#else
constexpr bool kLimitMemory = true;
#endif
constexpr rlim_t kReaderMemory = rlim_t{2} << 30;

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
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
    const ssize_t n = sending ? send(fd, bytes + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                              : recv(fd, bytes + done, count - done, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Blocking, for the child.
bool TransferAll(int fd, uint8_t* bytes, size_t count, bool sending) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = sending ? send(fd, bytes + done, count - done, MSG_NOSIGNAL) : recv(fd, bytes + done, count - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}


}  // namespace

ReaderChild::ReaderChild(std::string program, std::chrono::milliseconds timeout)
    : program_(std::move(program)), timeout_(timeout) {}

ReaderChild::~ReaderChild() { End(false); }

bool ReaderChild::Start() {
  int ends[2];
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
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(kReaderChildArgument), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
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
  request[0] = static_cast<uint8_t>(made != nullptr ? wants : ReaderWants::kWords);
  WriteQuad(request + 1, document.size());
  uint8_t answer[17];
  bool answered = Transfer(socket_, request, sizeof request, true, deadline) &&
                  Transfer(socket_, const_cast<uint8_t*>(document.data()), document.size(), true, deadline) &&
                  Transfer(socket_, answer, sizeof answer, false, deadline);
  const uint64_t made_size = answered ? ReadQuad(answer + 9) : 0;
  if (answered && made_size > 0) {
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
  if (verdict.status > ReaderStatus::kNotRead) verdict = {ReaderStatus::kCrashed, 0};
  return verdict;
}

int ServeReaderRequests(int fd) {
  std::string made;
  // Ends with the scan that asks.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (kLimitMemory) {
    const rlimit memory{kReaderMemory, kReaderMemory};
    setrlimit(RLIMIT_AS, &memory);
  }
  std::vector<uint8_t> document;
  while (true) {
    uint8_t request[9];
    if (!TransferAll(fd, request, sizeof request, false)) return 0;
    const uint64_t size = ReadQuad(request + 1);
    if (size > kLargestReadDocument || request[0] > static_cast<uint8_t>(ReaderWants::kOdt)) return 1;
    document.resize(size);
    if (!TransferAll(fd, document.data(), document.size(), false)) return 0;
    const auto wants = static_cast<ReaderWants>(request[0]);
    // A document the reader cannot read makes nothing: what the one before
    // made must not go back as its text.
    made.clear();
    const ReaderVerdict verdict =
        ReadWithLibwpd(document.data(), document.size(), wants, wants == ReaderWants::kWords ? nullptr : &made);
    if (wants == ReaderWants::kWords) made.clear();
    uint8_t answer[17];
    answer[0] = static_cast<uint8_t>(verdict.status);
    WriteQuad(answer + 1, static_cast<uint64_t>(verdict.words));
    WriteQuad(answer + 9, made.size());
    if (!TransferAll(fd, answer, sizeof answer, true)) return 0;
    if (!made.empty() && !TransferAll(fd, reinterpret_cast<uint8_t*>(made.data()), made.size(), true)) return 0;
  }
}

}  // namespace tova::scan
