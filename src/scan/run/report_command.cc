/*
 * Turns saved JSON Lines into one HTML page. RunReport parses the arguments, reads the inputs,
 * gathers their records and groups in input order, and hands them to HtmlPage together with the
 * provenance. WritePage comes last, once the whole page is in memory. A step that goes wrong gives
 * its trouble as text, and RunReport ends there through Fail with status 2, so an existing page is
 * not touched by an error in the inputs.
 */
#include "scan/run/report_command.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <utility>

#include "scan/report/html_page.h"
#include "scan/run/getopt_line.h"
#include "scan/run/json_lines_input.h"
#include "util/fatal.h"
#include "util/output_file.h"
#include "util/sha256.h"
#include "util/shell_words.h"

namespace tova::scan {

namespace {

// Numbered from 256, above any character, so that these codes cannot meet a short option's letter
// or the 1 that getopt returns for an operand.
enum LongOnly : int { kHtml = 256, kRunFolder };

constexpr option kLongOptions[] = {
    {"html", required_argument, nullptr, kHtml},
    {"run-folder", required_argument, nullptr, kRunFolder},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// As the scan's: every argument back in its place, a missing value told
// apart from an unknown option, and nothing printed by getopt itself.
constexpr char kShortOptions[] = "-:h";

constexpr int kExitWritten = 0;
constexpr int kExitTrouble = 2;

// Doubles the buffer while getcwd finds it too small (ERANGE). Any other failure gives "", which
// Absolute takes as no folder to lead from and so leaves names as they are.
std::string CurrentFolder() {
  std::string folder(4096, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return "";
    folder.resize(folder.size() * 2);
  }
  // Cuts the zero bytes that still pad the buffer after the path.
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

// Joins without tidying: "out" from "/data" is "/data/out", from "/" it is "/out", and "." from
// "/data" stays "/data/.".
std::string Absolute(const std::string& name, const std::string& from) {
  if (name.empty() || name[0] == '/' || from.empty()) return name;
  return from + (from.back() == '/' ? "" : "/") + name;
}

// By text alone, without asking the file system: "out/page.html" gives "out", "page.html" gives
// ".", and "/page.html" gives "/" where a plain cut would leave nothing.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int Fail(std::ostream& err, const std::string& message) {
  err << "tova-scan report: " << message << "\n";
  return kExitTrouble;
}

}  // namespace

// Stops at the first error or at --help, whichever comes first, so a mistake after --help is not
// reported. The checks for a page and for inputs wait until all arguments are read, since options
// and file names may come in any order.
ParsedReportCommandLine ParseReportCommandLine(const std::vector<std::string>& arguments) {
  ParsedReportCommandLine parsed;
  ReportOptions& o = parsed.options;
  GetoptLine line("tova-scan report", arguments);
  while (parsed.error.empty() && !parsed.help) {
    const int code = line.Next(kShortOptions, kLongOptions);
    if (code == -1) break;
    const std::string& value = line.value();
    switch (code) {
      // The leading '-' of the short options makes getopt return an operand as code 1, in its
      // place among the options.
      case 1:
        o.inputs.push_back(value);
        break;
      case kHtml:
        o.html = value;
        // Refused here because an empty o.html is what the check after the loop takes for a
        // missing --html.
        if (value.empty()) parsed.error = "--html needs the name of the page";
        break;
      case kRunFolder:
        o.run_folder = value;
        if (value.empty()) parsed.error = "--run-folder needs a folder";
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
    // Operands after "--" do not come as code 1, so they are added here, behind those already
    // taken.
    for (std::string& name : line.Rest()) o.inputs.push_back(std::move(name));
    if (o.html.empty()) {
      parsed.error = "--html PAGE is needed: the page to write";
    } else if (o.inputs.empty()) {
      parsed.error = "no JSON Lines to make the page of";
    }
  }
  return parsed;
}

const std::string& ReportUsage() {
  static const std::string text =
      "Usage: tova-scan report --html PAGE [OPTION]... RUN.jsonl...\n"
      "The HTML page of a scan from its saved JSON Lines (tova-scan --json), as\n"
      "--html makes it at the end of a scan: one file, or the shards of one run.\n"
      "The page needs nothing else to be read, and fetches nothing.\n"
      "\n"
      "      --html PAGE       the page to write (replaced whole once it is made)\n"
      "      --run-folder DIR  the folder the scan ran in, from which the records'\n"
      "                        names of copies and exports lead (default: this one)\n"
      "  -h, --help            this text\n"
      "\n"
      "A file named - is standard input. Exit status: 0 the page was written, 2 it\n"
      "was not (a file that cannot be read, a line that is no record, one file in\n"
      "two records, or a wrong command line).\n";
  return text;
}

// Trouble comes in two ways: Create returns it as a Status, while Write and Finish throw
// IoFailure. Both end as text for the caller, and after a throw the unfinished file is discarded
// first.
std::string WritePage(const std::string& path, std::string_view page) {
  OutputFile file;
  const Status created = file.Create(path);
  if (!created.ok()) return "cannot write " + QuotedName(path) + ": " + created.failure().message;
  std::string problem;
  try {
    file.Write(page.data(), page.size());
    file.Finish();
  } catch (const IoFailure& failure) {
    file.Discard();
    problem = failure.Report();
  }
  return problem;
}

int RunReport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              std::istream* standard_input) {
  // Taken before the inputs are read, so the time given on the page is when the command began,
  // however long the reading takes.
  const int64_t started = static_cast<int64_t>(std::time(nullptr));
  const ParsedReportCommandLine parsed = ParseReportCommandLine(arguments);
  if (parsed.help) {
    out << ReportUsage();
    return kExitWritten;
  }
  if (!parsed.error.empty()) {
    return Fail(err, parsed.error + "\nTry 'tova-scan report --help' for more information.");
  }
  const ReportOptions& o = parsed.options;

  std::vector<JsonLinesInput> inputs;
  if (const std::string problem = ReadJsonLinesInputs(o.inputs, standard_input, inputs); !problem.empty()) {
    return Fail(err, problem);
  }
  // Has to come before the page is written, since the finished page takes the place of whatever
  // file bears its name.
  if (const std::string problem = ReplacesInput(o.html, "the page", inputs); !problem.empty()) {
    return Fail(err, problem);
  }

  HtmlProvenance provenance;
  provenance.command_line = {"tova-scan", "report"};
  provenance.command_line.insert(provenance.command_line.end(), arguments.begin(), arguments.end());
  const std::string here = CurrentFolder();
  // A relative --run-folder leads from the current folder. The page's own folder leads from there
  // too, whatever --run-folder says, because that is where the page gets written.
  provenance.working_folder = o.run_folder.empty() ? here : Absolute(o.run_folder, here);
  provenance.page_folder = Absolute(FolderOf(o.html), here);

  std::vector<PageRecord> records;
  std::vector<RecordedGroup> groups;
  // Where each file's record was read: its input and line.
  std::map<std::string, std::pair<size_t, int64_t>> seen;
  // Paths must be unique over all inputs together, and within one input as well. The map keeps a
  // copy of each path, as the records themselves are moved away at the end of the round.
  for (size_t k = 0; k < inputs.size(); ++k) {
    const JsonLinesInput& input = inputs[k];
    RecordsRead read = ReadPageRecords(input.text, input.name == "-" ? "standard input" : input.name);
    if (!read.error.empty()) return Fail(err, read.error);
    for (const PageRecord& r : read.records) {
      const auto [at, fresh] = seen.emplace(r.path, std::pair(k, r.line));
      if (!fresh) {
        const JsonLinesInput& first = inputs[at->second.first];
        return Fail(err, "the file " + QuotedName(r.path) + " is in two records: " + InputName(first.name) + " line " +
                             std::to_string(at->second.second) + " and " + InputName(input.name) + " line " +
                             std::to_string(r.line));
      }
    }
    provenance.sources.push_back({input.name, Sha256Of(input.text), static_cast<int64_t>(input.text.size()),
                                  static_cast<int64_t>(read.records.size())});
    records.insert(records.end(), std::make_move_iterator(read.records.begin()),
                   std::make_move_iterator(read.records.end()));
    groups.insert(groups.end(), std::make_move_iterator(read.groups.begin()), std::make_move_iterator(read.groups.end()));
  }
  provenance.made = started;
  HtmlPageResult page = HtmlPage(std::move(records), provenance, std::move(groups));
  if (!page.error.empty()) return Fail(err, page.error);
  if (const std::string problem = WritePage(o.html, page.page); !problem.empty()) return Fail(err, problem);
  return kExitWritten;
}

}  // namespace tova::scan
