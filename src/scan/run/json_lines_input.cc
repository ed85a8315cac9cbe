/*
 * Loads whole inputs into memory and compares files by device and inode, which sees through
 * different spellings and links. ReadJsonLinesInputs appends an input once it has passed both
 * duplicate checks, and ReplacesInput compares the output's target with the identities kept there,
 * so it has to run after the reading.
 */
#include "scan/run/json_lines_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "util/output_file.h"
#include "util/shell_words.h"

namespace tova::scan {

namespace {

// Reads any file that reads; "" or why not.
std::string ReadInput(JsonLinesInput& input, std::istream* standard_input) {
  if (input.name == "-") {
    if (standard_input == nullptr) return "there is no standard input to read";
    input.text.assign(std::istreambuf_iterator<char>(*standard_input), std::istreambuf_iterator<char>());
    return standard_input->bad() ? "standard input could not be read" : "";
  }
  const int fd = ::open(input.name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + InputName(input.name) + ": " + std::strerror(errno);
  struct stat facts {};
  // When fstat fails the bytes are still read, but on_disk stays false and the file is matched by
  // name alone.
  if (::fstat(fd, &facts) == 0) {
    if (S_ISDIR(facts.st_mode)) {
      ::close(fd);
      return InputName(input.name) + " is a folder, not JSON Lines";
    }
    input.device = facts.st_dev;
    input.inode = facts.st_ino;
    input.on_disk = true;
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so the read's error is kept first.
      const int error = errno;
      ::close(fd);
      return "cannot read " + InputName(input.name) + ": " + std::strerror(error);
    }
    if (n == 0) break;
    input.text.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return "";
}

}  // namespace

std::string InputName(const std::string& name) { return name == "-" ? "standard input" : QuotedName(name); }

std::string ReadJsonLinesInputs(const std::vector<std::string>& names, std::istream* standard_input,
                                std::vector<JsonLinesInput>& inputs) {
  for (const std::string& name : names) {
    // Names are compared before reading: a second "-" would find the stream already drained, and
    // standard input gets no device and inode here to catch it later.
    for (const JsonLinesInput& before : inputs) {
      if (before.name == name) return InputName(name) + " is named twice";
    }
    JsonLinesInput input{name, "", 0, 0, false};
    if (const std::string problem = ReadInput(input, standard_input); !problem.empty()) return problem;
    // Catches two names of one file, such as a.jsonl and ./a.jsonl or a hard link, which the name
    // check lets through.
    for (const JsonLinesInput& before : inputs) {
      if (input.on_disk && before.on_disk && before.device == input.device && before.inode == input.inode) {
        return InputName(before.name) + " and " + InputName(name) + " are the same file";
      }
    }
    inputs.push_back(std::move(input));
  }
  return "";
}

std::string ReplacesInput(const std::string& output, const std::string& what,
                          const std::vector<JsonLinesInput>& inputs) {
  std::string target;
  int error = 0;
  if (!OutputTarget(output, target, error)) return "";  // its creation says why
  struct stat facts {};
  // An output that does not exist yet cannot be one of the inputs.
  if (::stat(target.c_str(), &facts) != 0) return "";
  for (const JsonLinesInput& input : inputs) {
    if (input.on_disk && input.device == facts.st_dev && input.inode == facts.st_ino) {
      return what + " " + QuotedName(output) + " would replace its input " + InputName(input.name);
    }
  }
  return "";
}

}  // namespace tova::scan
