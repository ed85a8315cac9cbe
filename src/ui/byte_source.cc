/*
 * Serves bytes by position, from a POSIX file or from a vector in memory, behind one interface.
 * The functions at the end build either kind and hand it out as a ByteSource. A file's size is
 * taken while its source is built, and later reads are cut to that size; an IoFailure at that
 * point becomes a refusal or a null pointer with a reason.
 */
#include "ui/byte_source.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "util/fatal.h"
#include "util/file.h"

namespace tova::ui {

namespace {

class FileSource : public ByteSource {
 public:
  // Only the bytes the format can address are shown. owned may be empty:
  // the file then belongs to the caller.
  FileSource(PosixFile& file, std::unique_ptr<PosixFile> owned)
      : owned_(std::move(owned)), file_(&file), size_(std::min(file_->Size(), kReadableBytes)) {}
  int64_t Size() const override { return size_; }
  ssize_t ReadAt(int64_t offset, uint8_t* into, size_t count) override {
    if (offset < 0) return -1;
    // Past the end the difference is negative and becomes 0. With size 100, offset 90 and count
    // 32, 10 bytes are asked for.
    count = static_cast<size_t>(std::clamp<int64_t>(size_ - offset, 0, static_cast<int64_t>(count)));
    size_t got = 0;
    // pread may return less than asked before the end, so it is repeated until count is reached.
    while (got < count) {
      const ssize_t n = ::pread(file_->fd(), into + got, count - got, static_cast<off_t>(offset) + got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      // The file is now shorter than size_; the caller gets a short count.
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
  }

 private:
  std::unique_ptr<PosixFile> owned_;
  PosixFile* file_;
  int64_t size_;
};

class BytesSource : public ByteSource {
 public:
  explicit BytesSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  ssize_t ReadAt(int64_t offset, uint8_t* into, size_t count) override {
    if (offset < 0) return -1;
    // Must come before the subtraction below, which is unsigned and would wrap.
    if (offset >= Size()) return 0;
    const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(into, bytes_.data() + offset, n);
    return static_cast<ssize_t>(n);
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& name) {
  auto file = std::make_unique<PosixFile>();
  if (const Status opened = file->OpenForReading(name); !opened.ok()) return opened.failure();
  try {
    // Taken before file is moved from; the PosixFile itself stays where it is.
    PosixFile& opened = *file;
    return std::unique_ptr<ByteSource>(std::make_unique<FileSource>(opened, std::move(file)));
  } catch (const IoFailure& failure) {
    return Refused(std::strerror(failure.error_number()));  // its size cannot be had
  }
}

std::unique_ptr<ByteSource> OpenedFileSource(PosixFile& file, std::string& reason) {
  try {
    return std::make_unique<FileSource>(file, nullptr);
  } catch (const IoFailure& failure) {
    reason = std::strerror(failure.error_number());  // its size cannot be had
    return nullptr;
  }
}

std::unique_ptr<ByteSource> MemorySource(std::vector<uint8_t> bytes) {
  return std::make_unique<BytesSource>(std::move(bytes));
}

}  // namespace tova::ui
