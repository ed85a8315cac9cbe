#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>


namespace tova::scan {

struct ReportOptions {
  std::string html;                 // the page to write
  std::vector<std::string> inputs;  // JSON Lines files ("-": standard input)
  std::string run_folder;           // where the scan ran ("": the current folder)
};

struct ParsedReportCommandLine {
  ReportOptions options;
  bool help = false;
  std::string error;  // "" when the command line is sound
};

// tova-scan report --html PAGE [--run-folder DIR] RUN.jsonl... (the
// arguments after "report"), read as the scan's own command line is.
ParsedReportCommandLine ParseReportCommandLine(const std::vector<std::string>& arguments);

// The text of tova-scan report --help.
const std::string& ReportUsage();

// tova-scan report: the HTML page of saved JSON Lines, one file or many
// (the shards of one run), as the scan's --html makes it at the end of a
// run. Errors name what is wrong and make no page: a file named twice, a
// line that is no record (file and line), a file in two records, a page
// that would replace one of its inputs. Returns 0 when the page is written,
// 2 otherwise. standard_input is where "-" reads (nullptr: none); a signal
// that ends the run while the page is written takes its temporary file
// away.
int RunReport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              std::istream* standard_input = nullptr);

// Writes a page to path through a temporary file in its folder that takes
// the name once whole, so that a failed or stopped write leaves any page of
// that name as it was (a signal takes the temporary file away): "" or why
// not.
std::string WritePage(const std::string& path, std::string_view page);

}  // namespace tova::scan
