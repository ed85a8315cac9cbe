/*
 * Draws the progress line in place: a draw starts at the left edge with a carriage return and
 * writes over the one before. Update limits how often that happens, and Clear has work only while
 * a bar is shown.
 */
#include "scan/run/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tova::scan {

namespace {

int TerminalWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void Put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

ProgressBar::ProgressBar(bool enabled, size_t total) : enabled_(enabled), total_(total) {}

ProgressBar::~ProgressBar() { Clear(); }

std::string ProgressBar::Text(size_t done, size_t total, int width) {
  std::string count = " ";
  count += std::to_string(done);
  count += '/';
  count += std::to_string(total);
  count += " files";
  // The 3 is the two brackets and a spare column. With 412 of 1000 at width 80 the count takes 15
  // columns, 62 are left, the bar is capped at 50 and 20 of it are filled.
  const int bar = std::max(10, std::min(50, width - 3 - static_cast<int>(count.size())));
  const int filled = total == 0 ? bar : static_cast<int>(static_cast<double>(bar) * static_cast<double>(done) /
                                                         static_cast<double>(total));
  std::string text = "[";
  text.append(static_cast<size_t>(filled), '=');
  if (filled < bar) {
    text += '>';
    text.append(static_cast<size_t>(bar - filled - 1), ' ');
  }
  text += ']';
  return text + count;
}

void ProgressBar::Update(size_t done) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // The last update skips the time limit, so the bar ends full.
  if (now - last_ < std::chrono::milliseconds(100) && done < total_) return;
  last_ = now;
  std::string line(1, '\r');
  line += Text(done, total_, TerminalWidth());
  line += "\033[K";  // the rest of a longer line before
  Put(line);
  shown_ = true;
}

void ProgressBar::Clear() {
  if (!enabled_ || !shown_) return;
  Put("\r\033[K");
  shown_ = false;
}

}  // namespace tova::scan
