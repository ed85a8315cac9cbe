/*
 * Words the reason for a getopt_long refusal from the state its caller hands in, reading none of
 * getopt's globals itself. next has to be at least 1, as the argument is looked up at next - 1. A
 * missing value is settled by code; the other cases are told apart by the leading "--" and by
 * short_option.
 */
#include "scan/run/option_refusal.h"

#include <cstring>

namespace tova::scan {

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

std::string OptionRefusal(int code, char* const* argv, int next, int short_option, const option* long_options) {
  // getopt has moved past the argument only once it has taken it whole.
  const char* argument = argv[next - 1];
  const bool long_one = argument != nullptr && std::strncmp(argument, "--", 2) == 0;
  if (code == ':') return "option '" + OptionNamed(long_one ? argument : nullptr, short_option) + "' needs a value";
  if (long_one && short_option != 0) return "option '" + OptionNamed(argument, 0) + "' takes no value";
  if (long_one) {
    const std::string name = OptionNamed(argument, 0).substr(2);
    int matches = 0;
    for (const option* o = long_options; o->name != nullptr; ++o) {
      // The typed name is tried as a prefix of each table entry: --re against repair and report
      // gives 2, so it is ambiguous; a name that begins none gives 0 and is unknown.
      matches += std::strncmp(o->name, name.c_str(), name.size()) == 0;
    }
    if (matches > 1) return "option '--" + name + "' is ambiguous";
    return "unknown option '" + std::string(argument) + "'";
  }
  return "unknown option '-" + std::string(1, static_cast<char>(short_option)) + "'";
}

}  // namespace tova::scan
