#include "util/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "util/deadly_signals.h"
#include "util/open_outputs.h"
#include "util/fatal.h"
#include "util/file_names.h"

namespace tova {

namespace {

constexpr int kMostLinks = 40;

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// Where a chain of symbolic links ends (a name that does not exist yet
// included). through_descriptor: the chain reached /proc or /dev/fd, so the
// name stands for a file some descriptor holds open (/dev/stdout); its
// links are no paths and are left to open.
bool FollowLinks(std::string path, std::string& target, bool& through_descriptor, int& error) {
  for (int hops = 0; hops < kMostLinks; ++hops) {
    through_descriptor = StartsWith(path, "/proc/") || StartsWith(path, "/dev/fd/");
    struct stat st;
    if (through_descriptor || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0) {
      error = n < 0 ? errno : ENOENT;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    if (link[0] != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
    }
    path = link;
  }
  error = ELOOP;
  return false;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CopyPath(char (&into)[PATH_MAX], const std::string& from) {
  if (from.size() >= PATH_MAX) return false;
  std::memcpy(into, from.c_str(), from.size() + 1);
  return true;
}

// Creates a new file "prefix" + six letters, as mkstemp does, but with mode
// 0666 less the umask that the system applies itself: asking for the umask
// would change it for a moment, under the feet of other threads. It is open
// for reading too, so that what was written can be hashed before it takes
// its name.
int CreateTemporary(int folder_fd, char (&path)[PATH_MAX], size_t prefix_length) {
  static std::atomic<uint64_t> counter{0};
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t seed = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
                    static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (counter.fetch_add(1) << 40);
    for (size_t i = 0; i < 6; ++i) {
      path[prefix_length + i] = kLetters[seed % (sizeof kLetters - 1)];
      seed /= sizeof kLetters - 1;
    }
    const int fd = ::openat(folder_fd, path, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The replacement keeps the owner and permissions of the file it replaces,
// as far as this process may give them.
void TakeOwnerAndMode(int fd, const struct stat& old) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Another owner cannot be given; the file is ours then.
    }
  }
  ::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

namespace {

// The temporary file is still the very file this run made (no one put
// another in its place).
bool TemporaryIsOurs(const PendingOutput& output, struct stat& open_st) {
  struct stat name_st;
  if (output.fd < 0 || !output.in_temporary) return false;
  if (::fstat(output.fd, &open_st) != 0 ||
      ::fstatat(output.folder_fd, output.temporary_path, &name_st, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  return name_st.st_dev == open_st.st_dev && name_st.st_ino == open_st.st_ino;
}

// into = base + suffix + (n > 0 ? "." + n : ""), async-signal-safe; false
// when it does not fit.
bool NumberedName(char (&into)[PATH_MAX], const char* base, const char* suffix, int n) {
  size_t at = 0;
  for (const char* part : {base, suffix}) {
    for (; *part != '\0'; ++part) {
      if (at + 1 >= PATH_MAX) return false;
      into[at++] = *part;
    }
  }
  if (n > 0) {
    char digits[12];
    int count = 0;
    for (; n > 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
    if (at + 2 + static_cast<size_t>(count) >= PATH_MAX) return false;
    into[at++] = '.';
    while (count > 0) into[at++] = digits[--count];
  }
  into[at] = '\0';
  return true;
}

// Moves from to a new name in the same folder, never replacing a file that
// is there: renameat2's no-replace where the file system has it, else a
// hard link, else a rename after a look (the last is not atomic, but
// nothing else is left to a file system without either).
// Async-signal-safe.
bool MoveToFreeName(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  if (::linkat(folder, from, folder, to, 0) == 0) {
    ::unlinkat(folder, from, 0);
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat st;
  if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return ::renameat(folder, from, folder, to) == 0;
}

constexpr int kMostPartialNames = 100;

}  // namespace

FailedOutputEnd EndFailedOutput(PendingOutput& output) {
  output.kept_path[0] = '\0';
  struct stat open_st;
  if (!TemporaryIsOurs(output, open_st)) return FailedOutputEnd::kNothing;
  const int folder = output.folder_fd;
  if (open_st.st_size == 0) {
    ::unlinkat(folder, output.temporary_path, 0);
    return FailedOutputEnd::kRemoved;
  }
  if (!output.replaces_file) {
    // Renamed over nothing; a file that came meanwhile is kept as below.
    if (::renameat2(folder, output.temporary_path, folder, output.final_path, RENAME_NOREPLACE) == 0)
      return FailedOutputEnd::kTookName;
    if (errno != EEXIST && ::renameat(folder, output.temporary_path, folder, output.final_path) == 0) {
      return FailedOutputEnd::kTookName;
    }
  }
  for (int n = 0; n < kMostPartialNames; ++n) {
    if (!NumberedName(output.kept_path, output.final_path, ".partial", n)) break;
    if (MoveToFreeName(folder, output.temporary_path, output.kept_path)) return FailedOutputEnd::kKeptBeside;
  }
  // No free name: the bytes stay under the temporary name rather than cost
  // the existing file.
  NumberedName(output.kept_path, output.temporary_path, "", 0);
  return FailedOutputEnd::kKeptBeside;
}

void RemoveTemporaryOutput(PendingOutput& output) {
  struct stat open_st;
  if (TemporaryIsOurs(output, open_st)) ::unlinkat(output.folder_fd, output.temporary_path, 0);
  output.in_temporary = false;
}

bool OutputTarget(const std::string& name, std::string& target, int& error) {
  bool through_descriptor = false;
  return FollowLinks(ResolveName(name), target, through_descriptor, error);
}

OutputFile::~OutputFile() {
  Abandon();
  ForgetFolder();
}

void OutputFile::Reset(const std::string& name) {
  Abandon();
  ForgetFolder();
  pending_ = PendingOutput{};
  empty_when_written_ = false;
  name_ = name;
  kept_as_.clear();
}

int OutputFile::MakeTemporary(const std::string& final, const std::string& prefix, bool exists,
                              const struct stat& st) {
  if (!CopyPath(pending_.final_path, final) || !CopyPath(pending_.temporary_path, prefix + "XXXXXX")) {
    return ENAMETOOLONG;
  }
  {
    // A signal handler that ends this output sees the temporary file with
    // its record or neither.
    DeadlySignalsHeld held;
    const int fd = CreateTemporary(pending_.folder_fd, pending_.temporary_path, prefix.size());
    if (fd < 0) return errno;
    pending_.replaces_file = exists;
    pending_.in_temporary = true;
    Opened(fd);
  }
  if (exists) TakeOwnerAndMode(pending_.fd, st);
  return 0;
}

Status OutputFile::Create(const std::string& name, Places places) {
  Reset(name);
  if (name.empty()) return Refused(std::strerror(ENOENT));

  std::string target;
  bool through_descriptor = false;
  int error = 0;
  if (!FollowLinks(ResolveName(name), target, through_descriptor, error)) return Refused(std::strerror(error));
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Refused(std::strerror(EISDIR));
  if (exists && places == Places::kRegularFileOnly && (!S_ISREG(st.st_mode) || through_descriptor)) {
    return Refused("it is not a regular file");
  }

  // A FIFO, a device, or a descriptor's file (/dev/stdout): written as it is.
  if (exists && (!S_ISREG(st.st_mode) || through_descriptor)) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Refused(std::strerror(errno));
    if (::isatty(fd)) {
      ::close(fd);
      return Refused("it is a terminal");
    }
    Opened(fd);
    return {};
  }

  // A write-protected file is not replaced behind its protection.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Refused(std::strerror(errno));
  const std::string base = BaseName(target).substr(0, NAME_MAX - 16);
  const int temporary_error = MakeTemporary(target, Folder(target) + "/." + base + ".tova-", exists, st);
  if (temporary_error == 0) return {};
  if (!exists || places == Places::kRegularFileOnly || temporary_error == ENAMETOOLONG) {
    return Refused(std::strerror(temporary_error));
  }
  // The folder takes no new file, but the file itself may be written.
  const int in_place = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (in_place < 0) return Refused(std::strerror(errno));
  Opened(in_place);
  empty_when_written_ = true;
  return {};
}

size_t OutputFile::Read(void*, size_t) { throw IoFailure("read", name_, EBADF); }

void OutputFile::Write(const void* from, size_t count) {
  if (empty_when_written_ && count > 0) {
    if (::ftruncate(pending_.fd, 0) != 0) throw IoFailure("write", name_, errno);
    empty_when_written_ = false;
  }
  WriteWhole(pending_.fd, from, count, name_);
}

void OutputFile::Seek(int64_t offset) {
  if (::lseek(pending_.fd, static_cast<off_t>(offset), SEEK_SET) < 0) throw IoFailure("seek", name_, errno);
}

int64_t OutputFile::Size() {
  struct stat st;
  if (::fstat(pending_.fd, &st) != 0) throw IoFailure("size", name_, errno);
  return static_cast<int64_t>(st.st_size);
}

void OutputFile::Finish() {
  if (pending_.fd < 0) return;
  if (empty_when_written_ && ::ftruncate(pending_.fd, 0) != 0) throw IoFailure("write", name_, errno);
  empty_when_written_ = false;
  // Renamed while still open: a signal meanwhile finds the bytes under one
  // name or the other, never lost.
  if (pending_.in_temporary) {
    if (::renameat(pending_.folder_fd, pending_.temporary_path, pending_.folder_fd, pending_.final_path) != 0) {
      const int rename_error = errno;
      ::unlinkat(pending_.folder_fd, pending_.temporary_path, 0);
      pending_.in_temporary = false;
      Closed();
      throw IoFailure("rename to", name_, rename_error);
    }
    pending_.in_temporary = false;
  }
  if (Closed() != 0 && errno != EINTR) throw IoFailure("close", name_, errno);
}

bool OutputFile::FinishWithoutReplacing() {
  if (pending_.fd >= 0 && pending_.in_temporary && pending_.replaces_file) return false;
  if (pending_.fd < 0 || !pending_.in_temporary) {
    Finish();
    return true;
  }
  if (!MoveToFreeName(pending_.folder_fd, pending_.temporary_path, pending_.final_path)) {
    if (errno == EEXIST) return false;
    const int move_error = errno;
    Discard();
    throw IoFailure("rename to", name_, move_error);
  }
  pending_.in_temporary = false;
  if (Closed() != 0 && errno != EINTR) throw IoFailure("close", name_, errno);
  return true;
}

void OutputFile::Abandon() {
  if (pending_.fd < 0) return;
  if (EndFailedOutput(pending_) == FailedOutputEnd::kKeptBeside) kept_as_ = pending_.kept_path;
  pending_.in_temporary = false;
  Closed();
  empty_when_written_ = false;
}

void OutputFile::Discard() {
  if (pending_.fd < 0) return;
  RemoveTemporaryOutput(pending_);
  Closed();
  empty_when_written_ = false;
}

void OutputFile::Opened(int fd) {
  pending_.fd = fd;
  open_slot_ = JoinOpenOutputs(&pending_);
}

// Leaves the open outputs before the descriptor goes: a signal never ends
// an output through a descriptor that is closed, or reused.
int OutputFile::Closed() {
  LeaveOpenOutputs(std::exchange(open_slot_, -1), &pending_);
  return ::close(std::exchange(pending_.fd, -1));
}

void OutputFile::ForgetFolder() {
  if (pending_.folder_fd != AT_FDCWD) ::close(pending_.folder_fd);
  pending_.folder_fd = AT_FDCWD;
}

bool OutputFile::StatFinal(struct stat& st) const {
  return pending_.final_path[0] != '\0' && ::fstatat(pending_.folder_fd, pending_.final_path, &st, 0) == 0;
}

void OutputFile::RemoveFinal() const {
  if (pending_.final_path[0] != '\0') ::unlinkat(pending_.folder_fd, pending_.final_path, 0);
}

Status OutputFile::CreateIn(int folder_fd, const std::string& name, const std::string& shown_name) {
  struct stat st;
  const bool exists = ::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  // A link keeps its meaning: it leads where Create leads (a copy never
  // lands on a file of the run: the caller has looked where).
  if (exists && S_ISLNK(st.st_mode)) return Create(shown_name, Places::kRegularFileOnly);
  Reset(shown_name);
  if (exists && S_ISDIR(st.st_mode)) return Refused(std::strerror(EISDIR));
  if (exists && !S_ISREG(st.st_mode)) return Refused("it is not a regular file");
  if (exists && ::faccessat(folder_fd, name.c_str(), W_OK, AT_EACCESS) != 0) return Refused(std::strerror(errno));
  if (name.find('/') != std::string::npos) return Refused(std::strerror(ENAMETOOLONG));
  const int folder = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (folder < 0) return Refused(std::strerror(errno));
  pending_.folder_fd = folder;
  const int temporary_error = MakeTemporary(name, "." + name.substr(0, NAME_MAX - 16) + ".tova-", exists, st);
  return temporary_error == 0 ? Status() : Status(Refused(std::strerror(temporary_error)));
}

}  // namespace tova
