/*
 * Turns the arguments of tova-scan into a ScanOptions, or into a request for help or the version,
 * or into one error message. ParseScanCommandLine first takes the options one by one through
 * GetoptLine, then the names left after "--", and only then checks the options against each other.
 * The first error, --help or --version stops the reading, and the later steps are skipped. The
 * option table, the code enum and the switch belong together: a new option needs an entry in each,
 * and a line in the usage text.
 */
#include "scan/run/scan_command_line.h"

#include <getopt.h>

#include <cstring>

#include "scan/run/getopt_line.h"

namespace tova::scan {

namespace {

// Whether folder names a place below inside, by the names' text alone (the
// command line is read without looking at a file).
bool NamesInside(std::string folder, std::string inside) {
  // Trailing slashes go first, then each leading "./", so "./out/" and "out" compare equal. The
  // size checks keep "/" and "./" from becoming empty: they end as "/" and ".". Links and ".." are
  // not resolved.
  auto trimmed = [](std::string name) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    while (name.rfind("./", 0) == 0 && name.size() > 2) name.erase(0, 2);
    return name;
  };
  folder = trimmed(folder);
  inside = trimmed(inside);
  // The slash added to inside makes the match end at a whole folder name: "out/text" is inside
  // "out", but "output" is not. A folder counts as inside itself.
  return folder == inside || folder.rfind(inside + "/", 0) == 0;
}

}  // namespace

const std::string& ScanUsage() {
  // Built at the first call and kept until the program ends, so the reference returned stays
  // valid.
  static const std::string usage =
      "Usage: tova-scan [OPTION]... FILE|FOLDER...\n"
      "Triage of WP5 documents: for each file the header, the prefix and its index\n"
      "chain, the text, the repairs the Ordinary Way would make, and what to do\n"
      "where damage is found: the repair the evidence calls for, or, where a copy is\n"
      "written (or with --read), the one that scans sound and reads best to the WP5\n"
      "reader (libwpd) without losing words. Nothing is written unless --repair-into,\n"
      "--text-into, --odt-into, -o or --html is given.\n"
      "\n"
      "  -r, --recursive       scan the files in the folders named, and below\n"
      "      --detail          where the text lies, and every repair\n"
      "      --json            one JSON object per file (JSON Lines) on standard output\n"
      "      --csv             one CSV row per file on standard output, after a header\n"
      "      --html PAGE       also write the report as one HTML page, at the end\n"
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
      "      --read            ask the WP5 reader (libwpd) which repair reads best, though\n"
      "                        nothing is written (it is asked whenever a copy is)\n"
      "      --no-reader       never ask the reader: the evidence alone chooses\n"
      "      --read-all        ask the reader about files with no damage found too\n"
      "      --reader-timeout S  give the reader S seconds a file (default 10)\n"
      "      --no-progress     no progress bar on standard error\n"
      "      --shard K/N       scan only the files whose place in the list (the walk's\n"
      "                        order) is K modulo N, K from 0: N runs cover every file\n"
      "  -o, --output FILE     the report into FILE, whole once the run ends, not on\n"
      "                        standard output (with --resume: added to FILE as it goes)\n"
      "      --bag             with --repair-into DIR: the copies go to DIR/data and DIR\n"
      "                        is made a BagIt bag (RFC 8493) at the end\n"
      "      --resume          go on after a run of the same command that was stopped:\n"
      "                        a file its report (-o FILE, --json) and manifests record\n"
      "                        is not done again while it is unchanged\n"
      "      --copies          find the files that are copies of one document (damaged\n"
      "                        or not, whatever their names) and list each group at\n"
      "                        the end; with --repair-into, combine each group into\n"
      "                        the copies folder as NAME.combined.EXT with its map\n"
      "  -h, --help            this text\n"
      "      --version         the version of tova-scan\n"
      "\n"
      "Exit status: 0 no damage found in any file (a file that is no WP5 document is\n"
      "none), 1 damage found in some file (it needs a repair, is best kept as it is,\n"
      "or TOVA cannot help it), 2 some file could not be read or written (a copy, an\n"
      "export, the report, the page, the bag), a folder was named without -r, or the\n"
      "command line is wrong.\n";
  return usage;
}

const std::string& ScanVersion() {
  static const std::string line = std::string("tova-scan (TOVA) ") + TOVA_VERSION + "\n";
  return line;
}

namespace {

// The options' codes past the characters of the short ones.
enum LongOnly : int {
  // Starting at 256 keeps these codes clear of any character getopt_long can return, and of 1, the
  // code of a plain name. The rest count up from here, to 277 for kCopies; the switch uses the
  // names, so their order is free.
  kDetail = 256,
  kJson,
  kCsv,
  kHtml,
  kOnlyDamaged,
  kFilesFrom,
  kRepairInto,
  kForce,
  kTextInto,
  kOdtInto,
  kAssumeWp5,
  kWpVersion,
  kNoReader,
  kRead,
  kReadAll,
  kReaderTimeout,
  kNoProgress,
  kVersion,
  kShard,
  kBag,
  kResume,
  kCopies,
};

// With a null flag, getopt_long returns the last field of an entry, so "--null" and "-0" reach the
// same case. The entry of zeros ends the table and must stay last. Since unique beginnings are
// accepted, a new name can make a shortening that worked ambiguous: "--out" means "--output" only
// while no other option starts so.
constexpr option kLongOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"detail", no_argument, nullptr, kDetail},
    {"json", no_argument, nullptr, kJson},
    {"csv", no_argument, nullptr, kCsv},
    {"html", required_argument, nullptr, kHtml},
    {"only-damaged", no_argument, nullptr, kOnlyDamaged},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"repair-into", required_argument, nullptr, kRepairInto},
    {"force", no_argument, nullptr, kForce},
    {"text-into", required_argument, nullptr, kTextInto},
    {"odt-into", required_argument, nullptr, kOdtInto},
    {"assume-wp5", no_argument, nullptr, kAssumeWp5},
    {"wp-version", required_argument, nullptr, kWpVersion},
    {"jobs", required_argument, nullptr, 'j'},
    {"no-reader", no_argument, nullptr, kNoReader},
    {"read", no_argument, nullptr, kRead},
    {"read-all", no_argument, nullptr, kReadAll},
    {"reader-timeout", required_argument, nullptr, kReaderTimeout},
    {"no-progress", no_argument, nullptr, kNoProgress},
    {"shard", required_argument, nullptr, kShard},
    {"output", required_argument, nullptr, 'o'},
    {"bag", no_argument, nullptr, kBag},
    {"resume", no_argument, nullptr, kResume},
    {"copies", no_argument, nullptr, kCopies},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// "-" first: every argument comes back in its place, a name as code 1, so
// the options are read in order whatever POSIXLY_CORRECT says; ":" next:
// a missing value is told apart from an unknown option, and getopt itself
// prints nothing.
constexpr char kShortOptions[] = "-:r0j:ho:";

}  // namespace

// Callers look at help, show_version and error before they use the options: after an early stop
// these hold just what was read up to there, and the checks between options have not run.
ParsedScanCommandLine ParseScanCommandLine(const std::vector<std::string>& arguments) {
  ParsedScanCommandLine parsed;
  ScanOptions& o = parsed.options;
  bool force = false;
  GetoptLine line("tova-scan", arguments);
  // Asked before each argument, so the first stop wins: "-h --bogus" gives the help, while
  // "--bogus -h" gives the error.
  auto done = [&] { return !parsed.error.empty() || parsed.help || parsed.show_version; };
  while (!done()) {
    const int code = line.Next(kShortOptions, kLongOptions);
    // Names don't end the loop, as they come back as code 1; -1 means that the arguments are used
    // up or that "--" was met.
    if (code == -1) break;
    const std::string& value = line.value();
    switch (code) {
      case 1:
        o.paths.push_back(value);
        break;
      case 'r':
        o.recursive = true;
        break;
      case kDetail:
        o.detail = true;
        break;
      case kJson:
        o.json = true;
        break;
      case kCsv:
        o.csv = true;
        break;
      case kOnlyDamaged:
        o.only_damaged = true;
        break;
      case kForce:
        force = true;
        break;
      case kAssumeWp5:
        o.assume_wp5 = true;
        break;
      case kNoProgress:
        o.progress = false;
        break;
      case kNoReader:
        o.reader = false;
        break;
      case kRead:
        o.read = true;
        break;
      case kReadAll:
        o.read_sound = true;
        break;
      // The character '0', not the number.
      case '0':
        o.null_separated = true;
        break;
      case 'h':
        parsed.help = true;
        break;
      case kVersion:
        parsed.show_version = true;
        break;
      case kReaderTimeout:
        // The bounds are in seconds, so a file can be given an hour at most. When nothing is
        // given, the default of 10 in ScanOptions stands.
        if (!ParseCount(value, 1, 3600, o.reader_timeout)) {
          parsed.error = "--reader-timeout takes a number of seconds, not '" + value + "'";
        }
        break;
      case kHtml:
        o.html = value;
        // "--html=" gives an empty value, and an empty string in ScanOptions means that the option
        // was not given. Without this check the page would silently not be written; the folder and
        // file options below refuse an empty value for the same reason.
        if (value.empty()) parsed.error = "--html needs a file for the page";
        break;
      case kRepairInto:
        o.repair_into = value;
        if (value.empty()) parsed.error = "--repair-into needs a folder";
        break;
      case kTextInto:
      // Both options share the code, which picks the member to set and the name in the message.
      case kOdtInto:
        (code == kTextInto ? o.text_into : o.odt_into) = value;
        if (value.empty()) parsed.error = std::string(code == kTextInto ? "--text-into" : "--odt-into") + " needs a folder";
        break;
      case kFilesFrom:
        o.files_from = value;
        if (value.empty()) parsed.error = "--files-from needs a file (- for standard input)";
        break;
      case kWpVersion:
        // The bounds leave out -1, the default that means the version is taken from the file or
        // made 0, so it can't be asked for by number.
        if (!ParseCount(value, 0, 1, o.version)) parsed.error = "--wp-version takes 0 or 1, not '" + value + "'";
        break;
      case 'j':
        // The lower bound is 1 because 0 in jobs stands for one thread per core, which is what
        // leaving the option out gives.
        if (!ParseCount(value, 1, 4096, o.jobs)) parsed.error = "--jobs takes a number of threads, not '" + value + "'";
        break;
      case kShard:
        // K counts from 0, so with four runs the shards are 0/4 to 3/4.
        if (!ParseShard(value, o.shard)) parsed.error = "--shard takes K/N with K from 0 to N-1, not '" + value + "'";
        break;
      case 'o':
        o.output = value;
        if (value.empty()) parsed.error = "--output needs a file for the report";
        break;
      case kBag:
        o.bag = true;
        break;
      case kResume:
        o.resume = true;
        break;
      case kCopies:
        o.copies = true;
        break;
      default:
        // Unknown options and missing values end up here. The message must not be empty, since a
        // non-empty error is what ends the loop.
        parsed.error = line.Refusal(code, kLongOptions);
        break;
    }
  }
  // After "--" every argument is a name.
  if (!done()) {
    // These follow the names already taken, so the order of the command line is kept: "a -- -b"
    // scans "a", then "-b".
    for (std::string& name : line.Rest()) o.paths.push_back(std::move(name));
  }
  o.force = force;
  // Checked only after everything is read, because options may come in any order: "--force" may
  // stand before the "--repair-into" that justifies it. The chain stops at the first rule broken,
  // so one error is told at a time.
  if (parsed.error.empty() && !parsed.help && !parsed.show_version) {
    // A list from --files-from is enough without any name.
    if (o.paths.empty() && o.files_from.empty()) {
      parsed.error = "no file or folder to scan";
    } else if (o.force && o.repair_into.empty() && o.text_into.empty() && o.odt_into.empty()) {
      parsed.error = "--force is only for --repair-into, --text-into and --odt-into";
    } else if (o.json && o.csv) {
      parsed.error = "--json and --csv cannot both be the report";
    } else if (o.null_separated && o.files_from.empty()) {
      parsed.error = "-0 is only for --files-from";
    } else if (o.resume && !o.output.empty() && !o.json) {
      // A folder for copies does not lift this rule: "--resume -o report.txt --repair-into fixed"
      // is refused too, since the report must be read back as JSON.
      parsed.error = "--resume reads back the report of -o FILE: it needs --json";
    } else if (o.resume && o.output.empty() && o.repair_into.empty() && o.text_into.empty() && o.odt_into.empty()) {
      // Reached without -o only. Any one of the three folders is enough here, as RunScan loads
      // what was recorded in each of them.
      parsed.error = "--resume goes on from what an earlier run recorded: it needs -o FILE with --json, or "
                     "--repair-into";
    } else if (o.bag && o.repair_into.empty()) {
      // Stands before the other --bag rules, so that the last one can rely on repair_into being
      // set.
      parsed.error = "--bag makes a bag of the --repair-into folder: it needs --repair-into";
    } else if (o.bag && !o.shard.whole()) {
      parsed.error = "--bag makes the bag of a whole run, not of one --shard";
    } else if (o.bag) {
      // With "--bag --repair-into out" the copies go to "out/data". "--text-into out/text" is then
      // refused, as is "out" itself, while "out/data/text" and a folder outside "out" pass. This
      // branch takes every --bag run that gets this far, so a rule added after it would not be
      // reached with --bag.
      for (const std::string* into : {&o.text_into, &o.odt_into}) {
        if (!into->empty() && NamesInside(*into, o.repair_into) && !NamesInside(*into, o.CopiesFolder())) {
          parsed.error = "with --bag, a folder inside '" + o.repair_into + "' is the bag's: give '" +
                         o.CopiesFolder() + "/...' for the text and ODT";
        }
      }
    }
  }
  return parsed;
}

}  // namespace tova::scan
