/*
 * Block reads and writes on descriptors and on memory, behind one interface. A descriptor comes
 * from a plain open or from a walk's folder, and is then checked by fstat to be a regular file
 * before anything is read. Opening reports a refusal as a result, while later transfers throw
 * IoFailure. Each file object counts its own position, which reads, writes and seeks must keep in
 * step with the bytes moved.
 */
#include "util/file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "util/fatal.h"
#include "util/file_names.h"

namespace tova {

// Capped, not cast: a file of 3 GiB gives 2147483647, where a bare cast would turn negative.
int32_t FileSize32(File& file) {
  return static_cast<int32_t>(std::min<int64_t>(file.Size(), std::numeric_limits<int32_t>::max()));
}

// A destructor must not throw, so a refused close goes unreported here; call Close() first to hear
// of it.
PosixFile::~PosixFile() {
  if (fd_ >= 0) ::close(fd_);
}

// openat2 where the kernel has it, else a folder at a time with O_NOFOLLOW.
int OpenFolderBeneath(int root, const std::string& folder) {
  // A duplicate, so that the caller may close the result and keep root open.
  if (folder.empty()) return ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  struct open_how how {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, root, folder.c_str(), &how, sizeof how);
  // Only a missing call or a forbidden one leads to the walk below; any other error is already the
  // answer about the folder.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  int at = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  // For "a/b" this opens a beneath root, then b beneath a, closing each parent once its child has
  // been tried. A failure leaves at at -1, which ends the loop.
  for (size_t from = 0; at >= 0 && from < folder.size();) {
    size_t end = folder.find('/', from);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(from, end - from);
    const int next = part == ".." ? -1 : ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved because close may change errno, which the caller reads when the result is -1.
    const int error = part == ".." ? EXDEV : errno;
    ::close(at);
    at = next;
    errno = error;
    from = end + 1;
  }
  return at;
}

InputOpener::~InputOpener() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

Result<int> InputOpener::Open(const InputPlace& place) {
  if (place.root < 0) {
    const int fd = ::open(place.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Refused(std::strerror(errno));
    return fd;
  }
  // "a/b/c.doc" splits into folder "a/b" and base "c.doc"; a path without a slash has the empty
  // folder, which is root itself.
  const size_t slash = place.beneath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : place.beneath.substr(0, slash);
  const std::string base = slash == std::string::npos ? place.beneath : place.beneath.substr(slash + 1);
  // The open folder is reused while root and folder both match. After a failed open folder_fd_ is
  // negative, so the next file tries again.
  if (folder_fd_ < 0 || root_ != place.root || folder_ != folder) {
    if (folder_fd_ >= 0) ::close(folder_fd_);
    folder_fd_ = OpenFolderBeneath(place.root, folder);
    root_ = place.root;
    folder_ = folder;
    if (folder_fd_ < 0) {
      const int error = errno;
      return Refused(error == ELOOP || error == EXDEV ? "a folder on its way became a link" : std::strerror(error));
    }
  }
  const int fd = ::openat(folder_fd_, base.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Refused(std::strerror(errno));
  return fd;
}

Status PosixFile::OpenForReading(const std::string& name) {
  // Only the open uses the resolved spelling; messages keep the name as the caller gave it.
  std::string path = ResolveName(name);
  // Non-blocking, so that a FIFO is refused instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Refused(std::strerror(errno));
  return Adopt(fd, name);
}

Status PosixFile::Adopt(int fd, const std::string& name) {
  if (fd_ >= 0) Close();
  // Zeroed, so that after a failed fstat the S_ISDIR test below reads a mode of 0 and the reason
  // is "not a regular file".
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refused(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  position_ = 0;
  name_ = name;
  return {};
}

size_t PosixFile::Read(void* into, size_t count) {
  auto* at = static_cast<char*>(into);
  // Ten bytes short of kReadableBytes, a request for 4096 becomes 10; at or past it the request
  // becomes 0, which callers see as the end of the file.
  count = static_cast<size_t>(std::clamp<int64_t>(kReadableBytes - position_, 0, static_cast<int64_t>(count)));
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(fd_, at + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoFailure("read", name_, errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  position_ += static_cast<int64_t>(got);
  return got;
}

Result<WholeRead> ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& into,
                                FileFacts& facts) {
  // Non-blocking, so that a FIFO is refused instead of waiting for a
  // writer; to a regular file's reads it makes no difference.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Refused(std::strerror(errno));
  return ReadWholeFile(fd, limit, into, facts);
}

Result<WholeRead> ReadWholeFile(int fd, size_t limit, std::vector<uint8_t>& into, FileFacts& facts) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refused(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  facts.size = static_cast<int64_t>(st.st_size);
  facts.modified = static_cast<int64_t>(st.st_mtime);
  // Only the amount to read is capped; facts.size keeps the full size on disk.
  const auto readable = static_cast<size_t>(std::min<int64_t>(facts.size, kReadableBytes));
  // Tested before the resize, so a file that is too large leaves into as it was, though facts is
  // filled in.
  if (readable > limit) {
    ::close(fd);
    return WholeRead::kTooLarge;
  }
  into.resize(readable);
  size_t got = 0;
  while (got < readable) {
    const ssize_t n = ::read(fd, into.data() + got, readable - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Refused(std::strerror(error));
    }
    if (n == 0) break;  // shorter than it was a moment ago
    got += static_cast<size_t>(n);
  }
  // Cuts off the zeros left by the resize if the file shrank. Bytes added since the size query are
  // not read.
  into.resize(got);
  ::close(fd);
  return WholeRead::kRead;
}

// When this throws, earlier rounds of the loop may already have stored part of the bytes.
void WriteWhole(int fd, const void* from, size_t count, const std::string& name) {
  const auto* at = static_cast<const char*>(from);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, at + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoFailure("write", name, errno);
    }
    if (n == 0) throw IoFailure("write", name, kShortWriteError);
    done += static_cast<size_t>(n);
  }
}

void PosixFile::Write(const void* from, size_t count) {
  WriteWhole(fd_, from, count, name_);
  position_ += static_cast<int64_t>(count);
}

void PosixFile::Seek(int64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw IoFailure("seek", name_, errno);
  position_ = offset;
}

int64_t PosixFile::Size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw IoFailure("size", name_, errno);
  return static_cast<int64_t>(st.st_size);
}

void PosixFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  // Cleared before the close, so that if it throws the destructor does not close the same number
  // again, which might by then belong to another file. On Linux the descriptor is released even
  // after EINTR.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw IoFailure("close", name_, errno);
}

size_t MemoryFile::Read(void* into, size_t count) {
  ++reads_;
  // A seek past the end is allowed: with 10 bytes and position 25 nothing is left, and the read
  // returns 0.
  int64_t left = std::max<int64_t>(0, Size() - position_);
  size_t got = std::min<size_t>(count, static_cast<size_t>(left));
  if (got > 0) std::memcpy(into, bytes_.data() + position_, got);
  position_ += static_cast<int64_t>(got);
  return got;
}

// An empty write is counted and its size recorded, but it does not extend the file, even when the
// position lies past the end.
void MemoryFile::Write(const void* from, size_t count) {
  ++writes_;
  write_sizes_.push_back(count);
  if (count == 0) return;
  size_t end = static_cast<size_t>(position_) + count;
  // Resizing fills any gap with zeros: 4 bytes held, position 6 and 3 bytes written give 9 bytes,
  // of which those at 4 and 5 are zero.
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + position_, from, count);
  position_ = static_cast<int64_t>(end);
}

size_t ByteViewFile::Read(void* into, size_t count) {
  const auto left = static_cast<size_t>(std::max<int64_t>(0, Size() - position_));
  const size_t got = std::min(count, left);
  if (got > 0) std::memcpy(into, bytes_.data() + position_, got);
  position_ += static_cast<int64_t>(got);
  return got;
}

// Fails even for a count of 0, with the error the system gives for writing to a descriptor opened
// read-only.
void ByteViewFile::Write(const void*, size_t) { throw IoFailure("write", name_, EBADF); }

void ByteViewFile::Seek(int64_t offset) {
  if (offset < 0) throw IoFailure("seek", name_, EINVAL);
  position_ = offset;
}

void MemoryFile::Seek(int64_t offset) {
  if (offset < 0) throw IoFailure("seek", name_, EINVAL);
  position_ = offset;
}

}  // namespace tova
