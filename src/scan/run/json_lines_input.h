#pragma once

// The saved JSON Lines files that tova-scan's subcommands read (report,
// merge): each read whole, and told apart by its name and by the file
// itself, so that one named twice, by one name or two, is refused.

#include <sys/types.h>

#include <istream>
#include <string>
#include <vector>

namespace tova::scan {

struct JsonLinesInput {
  std::string name;  // as given; "-" for standard input
  std::string text;
  dev_t device = 0;
  ino_t inode = 0;
  bool on_disk = false;  // device and inode are known
};

// "standard input" for "-", else the name in quotes, for messages.
std::string InputName(const std::string& name);

// Reads every file named, in order (any file that reads: a FIFO too, a
// shard from a pipe; "-" reads standard_input, nullptr: none): "" or why
// not (a name given twice, two names of one file, a file that cannot be
// read or is a folder).
std::string ReadJsonLinesInputs(const std::vector<std::string>& names, std::istream* standard_input,
                                std::vector<JsonLinesInput>& inputs);

// Why output must not be written where it would go: over one of the
// inputs (links followed). "" when it may; what names the output in the
// message ("the page").
std::string ReplacesInput(const std::string& output, const std::string& what,
                          const std::vector<JsonLinesInput>& inputs);

}  // namespace tova::scan
