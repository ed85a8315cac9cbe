#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/outcome.h"

namespace tova {

// A file opened for block transfers. The engine reads and writes through
// this interface only, so tests and fuzzers run it on memory.
//
// Read returns fewer bytes than asked only at the end of the file. Write
// stores every byte or throws IoFailure. Any refused operation throws
// IoFailure; no error code travels upward.
class File {
 public:
  virtual ~File() = default;
  virtual const std::string& Name() const = 0;
  virtual size_t Read(void* into, size_t count) = 0;
  virtual void Write(const void* from, size_t count) = 0;
  virtual void Seek(int64_t offset) = 0;
  virtual int64_t Size() = 0;
};

// The format counts offsets in 32 signed bits: of a larger file only the
// first kReadableBytes bytes are ever read.
inline constexpr int64_t kReadableBytes = 0x7FFFFFFF;

// The file's size as the 32-bit signed offsets of the format count it: a
// file beyond 2 GiB is read as far as that.
int32_t FileSize32(File& file);

// Where an input is opened: by its name as given, or, for a file a walk
// found, as its path beneath the folder the walk started in (open already),
// with no symbolic link followed on the way to its folder: a folder swapped
// for a link meanwhile cannot lead a read out of the tree. The file itself
// may be a link, as a walk takes links to files.
struct InputPlace {
  std::string name;     // as given or found: for messages, and to open where root is -1
  int root = -1;        // the walk's folder
  std::string beneath;  // the path below it
};

// A folder beneath root (an open folder's descriptor), with no symbolic
// link followed on the way to it nor at its end ("" is root itself): a new
// descriptor, or -1 with errno (ELOOP or EXDEV where a link, or "..", was
// on the way).
int OpenFolderBeneath(int root, const std::string& folder);

// Opens the folders of a walk's files beneath their root, one after
// another, keeping the last open for the next file in it (files of one
// folder come together). Not for use by two threads at once.
class InputOpener {
 public:
  InputOpener() = default;
  ~InputOpener();
  InputOpener(const InputOpener&) = delete;
  InputOpener& operator=(const InputOpener&) = delete;
  // The file read-only and non-blocking (a FIFO is refused by the caller,
  // not waited for): its descriptor, or the system's reason.
  Result<int> Open(const InputPlace& place);

 private:
  int root_ = -1;
  std::string folder_;
  int folder_fd_ = -1;
};

// A file on disk, reached through POSIX calls.
class PosixFile : public File {
 public:
  PosixFile() = default;
  ~PosixFile() override;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Opens an existing regular file read-only (a salvage tool never writes
  // its input). A missing name, a directory, no access, or anything that is
  // not a regular file (a FIFO or device has no size to scan by) are
  // refused (kRefused, the reason in its message). Reads end at
  // kReadableBytes, as at the end of the file; Size() is the size on disk.
  Status OpenForReading(const std::string& name);
  // The same of a descriptor opened already (an InputOpener's); name is for
  // messages. The file takes it over, refused or not.
  Status Adopt(int fd, const std::string& name);

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The name as the caller gave it.
  const std::string& Name() const override { return name_; }

  size_t Read(void* into, size_t count) override;
  void Write(const void* from, size_t count) override;
  void Seek(int64_t offset) override;
  int64_t Size() override;
  void Close();

 private:
  int fd_ = -1;
  int64_t position_ = 0;  // where the next Read starts
  std::string name_;
};

// A file read whole into memory, at the cost a small file must have: open,
// one size query, one read (or as many as a short read needs), close; the
// name is taken as it is spelled. into keeps its capacity from file to
// file. kTooLarge (nothing read) for a file of more than limit bytes, to be
// read through PosixFile instead. A file that cannot be read is refused
// (kRefused), as PosixFile refuses it.
enum class WholeRead { kRead, kTooLarge };
struct FileFacts {
  int64_t size = 0;      // on disk
  int64_t modified = 0;  // seconds since 1970
};
Result<WholeRead> ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& into,
                                FileFacts& facts);
// The same of a descriptor opened already, which it closes.
Result<WholeRead> ReadWholeFile(int fd, size_t limit, std::vector<uint8_t>& into, FileFacts& facts);

// Writes count bytes to fd, going on after EINTR and short writes; a refused
// write throws IoFailure naming name (101 when nothing more is taken).
void WriteWhole(int fd, const void* from, size_t count, const std::string& name);

// Bytes held elsewhere, read as a file (a write is refused): a document in
// memory read again and again with no copy of it made.
class ByteViewFile : public File {
 public:
  explicit ByteViewFile(std::span<const uint8_t> bytes, std::string name = "memory")
      : bytes_(bytes), name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }
  size_t Read(void* into, size_t count) override;
  void Write(const void* from, size_t count) override;
  void Seek(int64_t offset) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::span<const uint8_t> bytes_;
  std::string name_;
  int64_t position_ = 0;
};

// A file held in memory, for tests and fuzzing.
class MemoryFile : public File {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes = {}, std::string name = "memory")
      : bytes_(std::move(bytes)), name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }
  size_t Read(void* into, size_t count) override;
  void Write(const void* from, size_t count) override;
  void Seek(int64_t offset) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  int64_t position() const { return position_; }
  // Counts of the block transfers made, for tests of the buffering rules.
  int reads() const { return reads_; }
  int writes() const { return writes_; }
  const std::vector<size_t>& write_sizes() const { return write_sizes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::string name_;
  int64_t position_ = 0;
  int reads_ = 0;
  int writes_ = 0;
  std::vector<size_t> write_sizes_;
};

}  // namespace tova
