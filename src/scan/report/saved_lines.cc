/*
 * Loads a file of lines into memory and cuts whatever follows the last line feed, from the text
 * and from the file itself. After opening, a failure in a later step is kept in why, so that the
 * descriptor is closed in one place and the text emptied before the message is returned.
 */
#include "scan/report/saved_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/shell_words.h"

namespace tova::scan {

std::string ReadSavedLines(const std::string& path, std::string& text) {
  text.clear();
  // Opened for writing as well because of the cut below. O_NOFOLLOW makes the open fail when the
  // last part of the path is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return "";
    return "cannot open " + QuotedName(path) + ": " + std::strerror(errno);
  }
  struct stat st;
  std::string why;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISREG(st.st_mode) ? std::strerror(errno) : "not a regular file";
  } else {
    text.resize(static_cast<size_t>(st.st_size));
    for (size_t done = 0; done < text.size() && why.empty();) {
      const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      // Reading nothing before the expected size means the file shrank after fstat; without this
      // case the loop would not end.
      if (n <= 0) {
        why = n < 0 ? std::strerror(errno) : "it grew shorter while it was read";
        break;
      }
      done += static_cast<size_t>(n);
    }
  }
  if (why.empty()) {
    const size_t end = text.rfind('\n');
    // The number of bytes kept: "a\nbc" has its last line end at 1, so 2 bytes stay. A text with
    // no line end is cut to nothing.
    const size_t whole = end == std::string::npos ? 0 : end + 1;
    if (whole < text.size()) {
      text.resize(whole);
      if (::ftruncate(fd, static_cast<off_t>(whole)) != 0) why = std::strerror(errno);
    }
  }
  ::close(fd);
  if (!why.empty()) {
    text.clear();
    return "cannot read " + QuotedName(path) + ": " + why;
  }
  return "";
}

}  // namespace tova::scan
