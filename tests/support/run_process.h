#pragma once

// Runs a program with pipes for its standard streams (so it sees no
// terminal) and collects what it printed and its exit code.

#include <string>
#include <vector>

namespace tova::test {

struct ProcessResult {
  int exit_code = -1;  // 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// argv[0] is the program's path. input is written to its standard input,
// which is then closed. Extra environment entries are "NAME=value".
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& environment = {});

// text as one word for /bin/sh, in single quotes.
std::string ShellQuote(const std::string& text);

// The tova binary with arguments, keys on its standard input.
ProcessResult RunTova(const std::vector<std::string>& arguments, const std::string& keys = "");

// The process running program with first_argument as its first argument,
// found through /proc; -1 when there is none.
int ProcessRunning(const std::string& program, const std::string& first_argument);

}  // namespace tova::test
