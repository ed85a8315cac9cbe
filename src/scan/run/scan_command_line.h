#pragma once

#include <string>
#include <vector>

#include "scan/run/shard.h"
#include "util/folder.h"

namespace tova::scan {

struct ScanOptions {
  std::vector<std::string> paths;
  bool recursive = false;
  bool detail = false;
  bool json = false;
  std::string repair_into;  // "" when nothing is to be repaired
  std::string text_into;    // where the reader's text of each document goes ("": nowhere)
  std::string odt_into;     // the same as ODT
  std::string files_from;   // a list of the files to scan ("-": standard input)
  bool null_separated = false;  // the list's names end with NUL
  bool csv = false;
  std::string html;  // the HTML page written at the end ("": none)
  bool only_damaged = false;
  bool force = false;
  bool assume_wp5 = false;
  int version = -1;  // --wp-version: 0 for 5.0, 1 for 5.1; -1: the file's own version byte where it is sound, else 0
  int jobs = 0;  // 0: one thread per core
  bool progress = true;
  bool reader = true;       // the WP5 reader may be asked (--no-reader: never)
  bool read = false;        // ask it though nothing is written (--read)
  int reader_timeout = 10;  // seconds the reader may take over one file
  bool read_sound = false;  // ask the reader about files with no damage found too (--read-all)
  Shard shard;              // --shard K/N: the part of the files this run scans
  std::string output;       // -o: the file the report goes to ("": standard output)
  bool bag = false;         // --bag: repair_into is made a BagIt bag at the end
  bool resume = false;      // --resume: what an earlier run recorded is not done again
  bool copies = false;      // --copies: the groups of copies of one document, combined with repair_into
  // Where the repaired copies go: repair_into, or with --bag its data/,
  // the bag's payload, from the first copy on.
  std::string CopiesFolder() const { return bag ? JoinPath(repair_into, "data") : repair_into; }
  // Whether the reader is asked: where a copy is written, or when asked for.
  bool Reads() const {
    return reader && (read || read_sound || !repair_into.empty() || !text_into.empty() || !odt_into.empty());
  }
};

struct ParsedScanCommandLine {
  ScanOptions options;
  // --help and --version print their text and end the run; the first of
  // them ends the parse, as in GNU programs.
  bool help = false;
  bool show_version = false;
  std::string error;  // "" when the command line is sound
};

// tova-scan [options] FILE|FOLDER... (arguments without the program name).
// Read by getopt_long, in order: long options take their value as the next
// argument or after "=" and may be cut short while unique, short ones go
// together; "--" ends the options.
ParsedScanCommandLine ParseScanCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
const std::string& ScanUsage();

// The line of --version: "tova-scan (TOVA) 3.0.0".
const std::string& ScanVersion();

}  // namespace tova::scan
