#pragma once

#include <string>

#include "util/file.h"

namespace tova::scan {

// An output that keeps nothing: a scan runs the Ordinary Way into it to
// learn what the repair would change, writing nothing anywhere.
class DiscardFile : public File {
 public:
  const std::string& Name() const override { return name_; }
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void*, size_t count) override {
    position_ += static_cast<int64_t>(count);
    if (position_ > size_) size_ = position_;
  }
  void Seek(int64_t offset) override { position_ = offset; }
  int64_t Size() override { return size_; }

 private:
  std::string name_ = "(no output)";
  int64_t position_ = 0;
  int64_t size_ = 0;
};

}  // namespace tova::scan
