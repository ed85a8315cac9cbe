#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tova::scan {

// "[=========>          ]  412/1000 files" on one line of standard error,
// redrawn in place at most ten times a second. Only for a terminal: the
// caller enables it when standard error is one.
class ProgressBar {
 public:
  ProgressBar(bool enabled, size_t total);
  ~ProgressBar();
  void Update(size_t done);
  // Erases the bar, so that other lines can be written; the next Update
  // draws it again.
  void Clear();

  // The bar's text for a terminal of width columns (at least 20).
  static std::string Text(size_t done, size_t total, int width);

 private:
  bool enabled_;
  size_t total_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace tova::scan
