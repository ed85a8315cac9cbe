/*
 * Turns the arguments of tova-scan into ScanOptions in one pass from left to right, then checks
 * the combinations that only the whole line can show. Nothing is thrown or printed here: the
 * result carries options, an error text, or a wish for help or the version, and the caller must
 * look at those before it uses the options. The pass stops at the first error, help or version, so
 * whichever comes first wins. The usage and version texts are handed out from here as well.
 */
#include "scan/scan_command_line.h"

#include <cstdlib>

namespace tova::scan {

namespace {

// Reads a plain decimal number from low to high, both included. Signs, spaces and an empty text
// are refused and leave value alone, but a number out of range has been stored by the time false
// is returned, so callers must turn false into an error.
bool ParseCount(const std::string& text, int low, int high, int& value) {
  // Six digits at most keep std::atoi far from overflow: the largest number it can meet is 999999.
  // Leading zeros count as digits, so "007" is 7 and "0000007" is refused.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

}  // namespace

const std::string& ScanUsage() {
  // Built once, on the first call, and kept until the program ends, so the reference returned
  // stays good. An option added to the parser below needs its line here too.
  static const std::string usage =
      "Usage: tova-scan [OPTION]... FILE|FOLDER...\n"
      "Triage of WP5 documents: for each file the header, the prefix and its index\n"
      "chain, the text, the repairs the Ordinary Way would make, and what to do:\n"
      "where damage is found, the repair the WP5 reader (libwpd) reads best.\n"
      "Nothing is written unless --repair-into is given.\n"
      "\n"
      "  -r, --recursive       scan the files in the folders named, and below\n"
      "      --detail          list every repair\n"
      "      --json            one JSON object per file (JSON Lines) on standard output\n"
      "      --csv             one CSV row per file on standard output, after a header\n"
      "      --only-damaged    report only the files that need something\n"
      "      --files-from FILE scan the files FILE names, one a line (- for standard input)\n"
      "  -0, --null            with --files-from: the names end with NUL, not a line end\n"
      "      --repair-into DIR repair every file that needs it into DIR, under its\n"
      "                        name below the folder scanned (a file named: its own name)\n"
      "      --force           with --repair-into, --text-into, --odt-into: replace files\n"
      "                        that are there already\n"
      "      --text-into DIR   the text the reader reads of each document, into DIR as .txt\n"
      "      --odt-into DIR    the same as OpenDocument text (.odt)\n"
      "      --assume-wp5      repair a file whose header is not a WP5 header as one\n"
      "      --wp-version 0|1  the version a made-up header gets (5.0 or 5.1; default:\n"
      "                        its version byte where that is sound, else 0)\n"
      "  -j, --jobs N          scan with N threads (default: one per core)\n"
      "      --no-reader       do not ask the WP5 reader (libwpd) which repair reads best\n"
      "      --read-all        ask the reader about files with no damage found too\n"
      "      --reader-timeout S  give the reader S seconds a file (default 10)\n"
      "      --no-progress     no progress bar on standard error\n"
      "  -h, --help            this text\n"
      "      --version         the version of tova-scan\n"
      "\n"
      "Exit status: 0 no damage found in any file, 1 damage found in some file (it\n"
      "needs a repair, is best kept as it is, or TOVA cannot help it), 2 some file\n"
      "could not be read or a repaired copy could not be written, or the command\n"
      "line is wrong.\n";
  return usage;
}

const std::string& ScanVersion() {
  static const std::string line = std::string("tova-scan (TOVA) ") + TOVA_VERSION + "\n";
  return line;
}

ParsedScanCommandLine ParseScanCommandLine(const std::vector<std::string>& arguments) {
  ParsedScanCommandLine parsed;
  ScanOptions& o = parsed.options;
  bool options_ended = false;
  bool force = false;
  // Asked before each argument, so "-h --bogus" gives the help and "--bogus -h" the error.
  auto done = [&] { return !parsed.error.empty() || parsed.help || parsed.show_version; };
  for (size_t k = 0; k < arguments.size() && !done(); ++k) {
    const std::string& argument = arguments[k];
    // A lone "-" is shorter than two characters and so is taken as a path, as is everything after
    // "--".
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      o.paths.push_back(argument);
      continue;
    }
    std::string name = argument;
    std::string value;
    bool has_value = false;
    // Long options may carry their value after the first '=': "--repair-into=a=b" gives the folder
    // "a=b". Of the short ones only -j takes a value attached, as in "-j8"; short options cannot
    // be joined, so "-r0" ends as unknown.
    if (argument.rfind("--", 0) == 0) {
      const size_t equals = argument.find('=');
      if (equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
        has_value = true;
      }
    } else if (argument.size() > 2 && argument[1] == 'j') {
      name = "-j";
      value = argument.substr(2);
      has_value = true;
    }
    // Gives the option its value, either the one attached or the next argument. The latter moves k
    // on, so that the loop does not read the value again as an argument of its own. It is taken
    // even when it starts with '-', which is what lets "--files-from -" name standard input.
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (k + 1 >= arguments.size()) {
        parsed.error = "option '" + name + "' needs a value";
        return false;
      }
      value = arguments[++k];
      return true;
    };
    // For plain switches: "--json=yes" is an error rather than a switch turned on with its value
    // ignored.
    auto no_value = [&]() -> bool {
      if (has_value) parsed.error = "option '" + name + "' takes no value";
      return !has_value;
    };
    if (name == "--") {
      options_ended = true;
    } else if (name == "-r" || name == "--recursive") {
      if (no_value()) o.recursive = true;
    } else if (name == "--detail") {
      if (no_value()) o.detail = true;
    } else if (name == "--json") {
      if (no_value()) o.json = true;
    } else if (name == "--force") {
      if (no_value()) force = true;
    } else if (name == "--assume-wp5") {
      if (no_value()) o.assume_wp5 = true;
    } else if (name == "--no-progress") {
      if (no_value()) o.progress = false;
    } else if (name == "--no-reader") {
      if (no_value()) o.reader = false;
    } else if (name == "--read-all") {
      if (no_value()) o.read_sound = true;
    } else if (name == "--reader-timeout") {
      // ParseCount runs only once a value is there, so a missing value keeps its own message from
      // take_value instead of this one.
      if (take_value() && !ParseCount(value, 1, 3600, o.reader_timeout)) {
        parsed.error = "--reader-timeout takes a number of seconds, not '" + value + "'";
      }
    } else if (name == "-h" || name == "--help") {
      if (no_value()) parsed.help = true;
    } else if (name == "--version") {
      if (no_value()) parsed.show_version = true;
    } else if (name == "--repair-into") {
      if (take_value()) {
        o.repair_into = value;
        // An empty folder, as from "--repair-into=", must be refused here: an empty repair_into
        // means elsewhere that no copies are wanted.
        if (value.empty()) parsed.error = "--repair-into needs a folder";
      }
    } else if (name == "--text-into" || name == "--odt-into") {
      if (take_value()) {
        (name == "--text-into" ? o.text_into : o.odt_into) = value;
        // One branch serves both options, so the message takes the name as given.
        if (value.empty()) parsed.error = name + " needs a folder";
      }
    } else if (name == "--files-from") {
      if (take_value()) {
        o.files_from = value;
        // Refused because an empty files_from stands for the option not being given, as the checks
        // at the end show.
        if (value.empty()) parsed.error = "--files-from needs a file (- for standard input)";
      }
    } else if (name == "-0" || name == "--null") {
      if (no_value()) o.null_separated = true;
    } else if (name == "--csv") {
      if (no_value()) o.csv = true;
    } else if (name == "--only-damaged") {
      if (no_value()) o.only_damaged = true;
    } else if (name == "--wp-version") {
      if (take_value() && !ParseCount(value, 0, 1, o.version)) {
        parsed.error = "--wp-version takes 0 or 1, not '" + value + "'";
      }
    } else if (name == "-j" || name == "--jobs") {
      if (take_value() && !ParseCount(value, 1, 4096, o.jobs)) {
        parsed.error = "--jobs takes a number of threads, not '" + value + "'";
      }
    } else {
      // Shows the whole argument, with any value attached, not just the name cut from it.
      parsed.error = "unknown option '" + argument + "'";
    }
  }
  o.force = force;
  // These checks wait for the end because options may come in any order: --force may stand before
  // the folder it applies to. They are passed over after help, version or an error, so that
  // "tova-scan --help" does not complain of missing files and the first error is kept.
  if (parsed.error.empty() && !parsed.help && !parsed.show_version) {
    // Either source of names will do; paths and --files-from may also be given together.
    if (o.paths.empty() && o.files_from.empty()) {
      parsed.error = "no file or folder to scan";
    } else if (o.force && o.repair_into.empty() && o.text_into.empty() && o.odt_into.empty()) {
      parsed.error = "--force is only for --repair-into, --text-into and --odt-into";
    } else if (o.json && o.csv) {
      parsed.error = "--json and --csv cannot both be the report";
    } else if (o.null_separated && o.files_from.empty()) {
      parsed.error = "-0 is only for --files-from";
    }
  }
  return parsed;
}

}  // namespace tova::scan
