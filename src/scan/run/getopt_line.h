#pragma once

// A command line as getopt_long wants it, read option by option, and why it
// refused an argument in the words tova-scan's command lines use: "option
// '--x' needs a value", "takes no value", "is ambiguous", "unknown option
// '...'". For short options that begin "-:" (every argument back in its
// place, a name as code 1; a missing value told apart; getopt silent).

#include <getopt.h>

#include <string>
#include <vector>

namespace tova::scan {

// An option's value read as a count from low to high: digits only, no sign
// or blank.
bool ParseCount(const std::string& text, int low, int high, int& value);

class GetoptLine {
 public:
  // program: what getopt takes for argv[0]. Its state is reset for a parse
  // of its own.
  GetoptLine(const std::string& program, const std::vector<std::string>& arguments);

  // The next option as getopt_long returns it (-1 at the end); its value,
  // "" for none.
  int Next(const char* short_options, const option* long_options);
  const std::string& value() const { return value_; }
  // The arguments after the options ("--" and what follows it).
  std::vector<std::string> Rest() const;

  // Why getopt_long refused the argument it last looked at: code is what
  // Next returned.
  std::string Refusal(int code, const option* long_options) const;

 private:
  std::vector<std::string> words_;  // getopt_long wants writable strings
  std::vector<char*> argv_;
  std::string value_;
};

}  // namespace tova::scan
