#include "scan/run/report_file.h"

#include <vector>

#include "util/fatal.h"
#include "util/shell_words.h"

namespace tova::scan {

// Gathers the report into large writes to the file; a write the system
// refuses fails the stream, as a full disk fails standard output.
class ReportFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(OutputFile& file) : file_(file), bytes_(1 << 16) { setp(bytes_.data(), bytes_.data() + bytes_.size()); }

 protected:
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
  bool Drain() {
    const size_t count = static_cast<size_t>(pptr() - pbase());
    setp(bytes_.data(), bytes_.data() + bytes_.size());
    if (failed_) return false;
    try {
      if (count > 0) file_.Write(bytes_.data(), count);
    } catch (const IoFailure&) {
      failed_ = true;
    }
    return !failed_;
  }

  OutputFile& file_;
  std::vector<char> bytes_;
  bool failed_ = false;
};

ReportFile::ReportFile(std::ostream& stream, CopyGuard& guard) : stream_(stream), guard_(guard) {}

ReportFile::~ReportFile() {
  if (open_) guard_.Discard(file_);
  if (own_buffer_ != nullptr) {
    const std::ios::iostate state = stream_.rdstate();
    stream_.rdbuf(own_buffer_);
    stream_.setstate(state);
  }
}

std::string ReportFile::Open(const std::string& path) {
  if (const std::string refused = guard_.Claim(path); !refused.empty()) {
    return "the report cannot go to " + QuotedName(path) + ": " + refused;
  }
  if (const Status created = guard_.Create(file_, path); !created.ok()) return created.failure().message;
  open_ = true;
  buffer_ = std::make_unique<Buffer>(file_);
  own_buffer_ = stream_.rdbuf(buffer_.get());
  return "";
}

std::string ReportFile::Finish() {
  if (!open_) return "";
  stream_.flush();
  open_ = false;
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
