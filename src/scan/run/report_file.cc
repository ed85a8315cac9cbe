/*
 * Swaps a stream's buffer for one that leads to a file, so code that writes to the stream needs no
 * change. Open claims the path through the guard and installs the buffer; Finish flushes and
 * settles the file; the destructor gives the stream its old buffer back. Failed writes show up as
 * the stream's state, which Finish looks at after its flush.
 */
#include "scan/run/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "util/fatal.h"
#include "util/shell_words.h"

namespace tova::scan {

// Gathers the report into large writes to the file; a write the system
// refuses fails the stream, as a full disk fails standard output.
class ReportFile::Buffer : public std::streambuf {
 public:
  // write writes all it is given or throws IoFailure.
  explicit Buffer(std::function<void(const char*, size_t)> write) : write_(std::move(write)), bytes_(1 << 16) {
    setp(bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  // The buffer was full, so c has no place until Drain has emptied it. An eof for c asks only for
  // the draining.
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  // The count is taken before setp resets the pointers. After one failure later bytes are dropped
  // unwritten and each call reports failure, so nothing lands behind a gap.
  bool Drain() {
    const size_t count = static_cast<size_t>(pptr() - pbase());
    setp(bytes_.data(), bytes_.data() + bytes_.size());
    if (failed_) return false;
    try {
      if (count > 0) write_(bytes_.data(), count);
    } catch (const IoFailure&) {
      failed_ = true;
    }
    return !failed_;
  }

  std::function<void(const char*, size_t)> write_;
  std::vector<char> bytes_;
  bool failed_ = false;
};

ReportFile::ReportFile(std::ostream& stream, CopyGuard& guard) : stream_(stream), guard_(guard) {}

ReportFile::~ReportFile() {
  if (open_ && append_fd_ < 0) guard_.Discard(file_);
  if (append_fd_ >= 0) ::close(append_fd_);
  if (own_buffer_ != nullptr) {
    // rdbuf clears the stream's state, so a failure would be forgotten unless it is put back.
    const std::ios::iostate state = stream_.rdstate();
    stream_.rdbuf(own_buffer_);
    stream_.setstate(state);
  }
}

std::string ReportFile::Open(const std::string& path, bool append) {
  path_ = path;
  if (const std::string refused = guard_.Claim(path); !refused.empty()) {
    return "the report cannot go to " + QuotedName(path) + ": " + refused;
  }
  if (append) {
    // O_APPEND puts each write at the file's end as it then is; O_NOFOLLOW refuses a path whose
    // last part is a symbolic link.
    append_fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (append_fd_ < 0) return "cannot open " + QuotedName(path) + ": " + std::strerror(errno);
    buffer_ = std::make_unique<Buffer>([fd = append_fd_, path](const char* data, size_t size) {
      // write may take only part: of 65536 bytes with 40000 taken, the next round offers the other
      // 25536.
      for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw IoFailure("write", path, n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
      }
    });
  } else {
    if (const Status created = guard_.Create(file_, path); !created.ok()) return created.failure().message;
    buffer_ = std::make_unique<Buffer>([this](const char* data, size_t size) { file_.Write(data, size); });
  }
  open_ = true;
  own_buffer_ = stream_.rdbuf(buffer_.get());
  return "";
}

std::string ReportFile::Finish() {
  if (!open_) return "";
  stream_.flush();
  open_ = false;
  if (append_fd_ >= 0) {
    // What went in stays: a run resumed again goes on after it.
    const bool closed = ::close(append_fd_) == 0;
    append_fd_ = -1;
    return closed || !stream_ ? "" : "cannot write " + QuotedName(path_) + ": " + std::strerror(errno);
  }
  if (!stream_) {
    guard_.Discard(file_);
    return "";
  }
  try {
    std::string why;
    guard_.Finish(file_, /*replace=*/true, nullptr, why);
  } catch (const IoFailure& failure) {
    return failure.Report();
  }
  return "";
}

}  // namespace tova::scan
