/*
 * Feeds one command line to getopt_long and turns a refusal into a message. The constructor builds
 * a writable argv and resets getopt's globals, Next takes one option at a time, and Refusal reads
 * optind and optopt as the last Next left them. That state belongs to the process, not to the
 * object, so one parse has to finish before another begins.
 */
#include "scan/run/getopt_line.h"

#include <cstdlib>
#include <cstring>

namespace tova::scan {

bool ParseCount(const std::string& text, int low, int high, int& value) {
  // Six digits at most, 999999, fit an int, so atoi cannot overflow; leading zeros count towards
  // the six, so 0000007 is refused.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

namespace {

// The option an argument names: "--name" of "--name=value", or "-c".
std::string OptionNamed(const char* argument, int short_option) {
  if (argument != nullptr && std::strncmp(argument, "--", 2) == 0) {
    const char* equals = std::strchr(argument, '=');
    return equals == nullptr ? std::string(argument) : std::string(argument, equals);
  }
  return std::string("-") + static_cast<char>(short_option);
}

}  // namespace

GetoptLine::GetoptLine(const std::string& program, const std::vector<std::string>& arguments) {
  words_.push_back(program);
  words_.insert(words_.end(), arguments.begin(), arguments.end());
  // Pointers are taken once words_ is full: a later growth would move the strings and leave argv_
  // pointing at freed memory.
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
  // In glibc an optind of 0, not 1, makes getopt start afresh, forgetting a half-read cluster of
  // short options.
  optind = 0;
  opterr = 0;
}

int GetoptLine::Next(const char* short_options, const option* long_options) {
  const int code = getopt_long(static_cast<int>(words_.size()), argv_.data(), short_options, long_options, nullptr);
  value_ = optarg != nullptr ? optarg : "";
  return code;
}

std::vector<std::string> GetoptLine::Rest() const {
  return std::vector<std::string>(
      words_.begin() + std::min<std::ptrdiff_t>(optind, static_cast<std::ptrdiff_t>(words_.size())), words_.end());
}

std::string GetoptLine::Refusal(int code, const option* long_options) const {
  // getopt has moved past the argument only once it has taken it whole.
  const char* argument = argv_[static_cast<size_t>(optind - 1)];
  const int short_option = optopt;
  const bool long_one = argument != nullptr && std::strncmp(argument, "--", 2) == 0;
  if (code == ':') return "option '" + OptionNamed(long_one ? argument : nullptr, short_option) + "' needs a value";
  // glibc sets optopt to the option's val for an unwanted value, and to 0 for an unknown or
  // ambiguous name.
  if (long_one && short_option != 0) return "option '" + OptionNamed(argument, 0) + "' takes no value";
  if (long_one) {
    const std::string name = OptionNamed(argument, 0).substr(2);
    int matches = 0;
    for (const option* o = long_options; o->name != nullptr; ++o) {
      matches += std::strncmp(o->name, name.c_str(), name.size()) == 0;
    }
    if (matches > 1) return "option '--" + name + "' is ambiguous";
    return "unknown option '" + std::string(argument) + "'";
  }
  return "unknown option '-" + std::string(1, static_cast<char>(short_option)) + "'";
}

}  // namespace tova::scan
