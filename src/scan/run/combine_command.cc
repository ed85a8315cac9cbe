/*
 * Carries the combine subcommand from its raw arguments to an exit status. The command line
 * becomes options, each copy is read whole and hashed, and both output names are checked before
 * the combining starts. The bytes then go to Combine, with a reader child where one is wanted, and
 * the result is written with its map under a guard that has been told the inputs. The checking
 * helpers return an empty string for success and the reason otherwise. From the reading of the
 * copies on, refusals pass through one lambda, so they look alike whichever step they come from.
 */
#include "scan/run/combine_command.h"

#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "repair/stream_buffers.h"
#include "scan/combine/combine.h"
#include "scan/combine/combine_report.h"
#include "scan/combine/combined_output.h"
#include "scan/copies/batch_repair.h"
#include "scan/copies/copy_guard.h"
#include "scan/reader/reader_child.h"
#include "scan/run/getopt_line.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/file_names.h"
#include "util/output_file.h"
#include "util/sha256.h"
#include "util/shell_words.h"
#include "util/text.h"

namespace tova::scan {

namespace {

// Numbered from 256, above any char, so that these codes cannot collide with 'o', 'h' or the 1
// that stands for a plain argument.
enum LongOnly : int { kNoReader = 256, kReaderTimeout, kForce, kJson };

constexpr option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"json", no_argument, nullptr, kJson},
    {"force", no_argument, nullptr, kForce},
    {"no-reader", no_argument, nullptr, kNoReader},
    {"reader-timeout", required_argument, nullptr, kReaderTimeout},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// As the scan's: every argument back in its place, a missing value told
// apart from an unknown option, and nothing printed by getopt itself.
constexpr char kShortOptions[] = "-:o:h";

// Why the output may not be written where it is to go ("" when it may): over
// a copy, or over a file there without force.
std::string OutputRefusal(const std::string& target, const CombineOptions& o) {
  // This test comes first and does not look at o.force, so --force cannot make one of the copies
  // the output.
  for (const std::string& copy : o.copies) {
    if (SameFile(target, copy))
      return QuotedName(target) + " is the copy " + QuotedName(copy) + ": a copy is never written over";
  }
  // As PlaceFile finds a file there: at the very name, through links.
  struct stat st {};
  // An early answer, to spare a combine that could not be written. A file may still appear while
  // the combine runs, and WriteCombined is given o.force as well.
  if (!o.force && ::stat(target.c_str(), &st) == 0) {
    return QuotedName(target) + " exists (--force replaces it)";
  }
  return "";
}

// Reads each copy whole; "" or why not.
std::string ReadCopies(const CombineOptions& o, std::vector<std::vector<uint8_t>>& bytes, CombineFiles& files) {
  for (size_t k = 0; k < o.copies.size(); ++k) {
    const std::string& path = o.copies[k];
    // Each path is held against those before it, so three copies take three comparisons: 1-2, 1-3
    // and 2-3. Two separate files with the same bytes pass.
    for (size_t before = 0; before < k; ++before) {
      if (SameFile(o.copies[before], path)) {
        return QuotedName(o.copies[before]) + " and " + QuotedName(path) + " are one file";
      }
    }
    std::vector<uint8_t> read;
    FileFacts facts;
    const Result<WholeRead> whole = ReadWholeFile(path, kLargestReadDocument, read, facts);
    // Failure and size are told in two ways: *whole has a value only once ok() is true, and a file
    // over the limit comes back as a value, not as a failure.
    if (!whole.ok()) return RefusedName("cannot read", path, whole.failure().message);
    if (*whole == WholeRead::kTooLarge) {
      return QuotedName(path) + " is too large to combine (more than " +
             GroupedNumberText(static_cast<int64_t>(kLargestReadDocument)) + " bytes)";
    }
    // Size and hash must be taken before the move below empties the buffer. Both lists grow
    // together, so files.copies[k] describes bytes[k].
    files.copies.push_back({path, static_cast<int64_t>(read.size()), Sha256Of(read.data(), read.size())});
    bytes.push_back(std::move(read));
  }
  return "";
}

// Returns the status so that a caller can tell the reason and leave in one statement.
int Fail(std::ostream& err, const std::string& message) {
  err << "tova-scan combine: " << message << "\n";
  return kCombineRefused;
}

}  // namespace

// Reading stops at the first error or at the help option, whichever comes first: "-h --bogus" asks
// for help, "--bogus -h" is an error. The checks for an output and two copies are skipped in both
// cases, so "-h" alone is enough.
ParsedCombineCommandLine ParseCombineCommandLine(const std::vector<std::string>& arguments) {
  ParsedCombineCommandLine parsed;
  CombineOptions& o = parsed.options;
  GetoptLine line("tova-scan combine", arguments);
  while (parsed.error.empty() && !parsed.help) {
    const int code = line.Next(kShortOptions, kLongOptions);
    if (code == -1) break;
    const std::string& value = line.value();
    switch (code) {
      // The leading '-' of kShortOptions makes getopt hand over a plain argument as code 1, where
      // it stands. "a.wp -o out.wp b.wp" thus gives the copies a.wp and b.wp, in that order.
      case 1:
        o.copies.push_back(value);
        break;
      case 'o':
        o.output = value;
        if (value.empty()) parsed.error = "-o needs the name of the document to write";
        break;
      case kJson:
        o.json = true;
        break;
      case kForce:
        o.force = true;
        break;
      case kNoReader:
        o.reader = false;
        break;
      case kReaderTimeout:
        if (!ParseCount(value, 1, 3600, o.reader_timeout)) {
          parsed.error = "--reader-timeout takes a number of seconds from 1 to 3600, not '" + value + "'";
        }
        break;
      case 'h':
        parsed.help = true;
        break;
      default:
        parsed.error = line.Refusal(code, kLongOptions);
        break;
    }
  }
  if (parsed.error.empty() && !parsed.help) {
    // What stands behind a "--" is not handed out by getopt; it is taken as copies here, even
    // where a name begins with '-'.
    for (const std::string& copy : line.Rest()) o.copies.push_back(copy);
    if (o.output.empty()) {
      parsed.error = "-o OUT is needed: the document to write";
    } else if (o.copies.size() < 2) {
      parsed.error = "at least two copies are needed";
    }
  }
  return parsed;
}

const std::string& CombineUsage() {
  static const std::string text =
      "Usage: tova-scan combine COPY COPY [COPY]... -o OUT [OPTION]...\n"
      "One document out of damaged copies of it: each stretch is taken from a copy\n"
      "where it scans sound, and the result is written when it reads better than\n"
      "each copy repaired alone (else the best of those). The copies are only read.\n"
      "\n"
      "  -o, --output OUT        the document to write; its map goes beside it as\n"
      "                          OUT.map (what came from which copy, and every\n"
      "                          conflict)\n"
      "      --json              say what was taken from where as one JSON object\n"
      "      --force             replace OUT and OUT.map where they are there\n"
      "      --no-reader         do not ask the reader (libwpd): the scan alone weighs\n"
      "      --reader-timeout S  the seconds the reader may take over a document\n"
      "                          (default 10)\n"
      "  -h, --help              this text\n"
      "\n"
      "A file that is no copy of the others (a version of the document, edited) is\n"
      "refused by name. Exit status: 0 written and it scans sound, 1 written but\n"
      "damage may remain, 2 refused or not written (why, on standard error).\n";
  return text;
}

int RunCombine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               const std::string& reader_program, SignalStop* signals) {
  const ParsedCombineCommandLine parsed = ParseCombineCommandLine(arguments);
  if (parsed.help) {
    out << CombineUsage();
    return kCombineSound;
  }
  // A bad command line is told on err alone, even with --json, since the refusal below that also
  // writes JSON needs the options and file names.
  if (!parsed.error.empty()) {
    return Fail(err, parsed.error + "\nTry 'tova-scan combine --help' for more information.");
  }
  const CombineOptions& o = parsed.options;
  CombineFiles files;
  files.output = o.output;
  files.map = CombinedMapName(o.output);
  files.command_line = {"tova-scan", "combine"};
  files.command_line.insert(files.command_line.end(), arguments.begin(), arguments.end());
  CombineResult result;
  // Holds result and files by reference, so the JSON shows them as they stand at the refusal: an
  // empty result before Combine has run, its findings afterwards.
  auto refuse = [&](const std::string& message) {
    if (o.json) out << CombineJson(result, files, kCombineRefused, message) << "\n";
    return Fail(err, message);
  };
  std::vector<std::vector<uint8_t>> bytes;
  if (std::string problem = ReadCopies(o, bytes, files); !problem.empty()) return refuse(problem);
  for (const std::string& target : {files.output, files.map}) {
    if (std::string problem = OutputRefusal(target, o); !problem.empty()) return refuse(problem);
  }

  std::unique_ptr<ReaderChild> reader;
  if (o.reader && !reader_program.empty()) {
    // The pointer stays null with --no-reader or without a reader program, and Combine is then
    // given null.
    reader = std::make_unique<ReaderChild>(reader_program, std::chrono::seconds(o.reader_timeout));
  }
  repair::StreamBuffers buffers;
  result = Combine(std::move(bytes), reader.get(), buffers);
  // The reader's work ends with Combine, so it is let go before anything is written.
  reader.reset();
  if (result.refused_any()) return refuse(CombineRefusalText(result, files) + "; nothing is written");
  if (result.bytes.empty()) return refuse("no copy, nor what they combine, gives a document to write");

  CopyGuard guard;
  for (const std::string& copy : o.copies) guard.AddInput(copy);
  // The routine refers to the local guard, so it is taken back right after the writing, ahead of
  // every return below; left in place, it would reach a guard that is gone.
  if (signals != nullptr) signals->SetRoutine([&guard](int) { guard.Stop(); });
  const CombinedWritten written = WriteCombined(result, files, o.force, guard);
  const Written& document = written.document;
  const Written& map = written.map;
  if (signals != nullptr) signals->SetRoutine(nullptr);
  if (document.outcome != RepairOutcome::kRepaired) {
    return refuse("cannot write " + QuotedName(files.output) + ": " + document.reason);
  }
  // The document is in its place by now, so the message says both things. The status is still
  // kCombineRefused, because the pair is not complete.
  if (map.outcome != RepairOutcome::kRepaired) {
    return refuse(QuotedName(files.output) + " is written, but not its map " + QuotedName(files.map) + ": " +
                  map.reason);
  }
  const int status = result.damage_remains() ? kCombineDamageRemains : kCombineSound;
  out << (o.json ? CombineJson(result, files, status, "") + "\n" : CombineLines(result, files));
  return status;
}

}  // namespace tova::scan
