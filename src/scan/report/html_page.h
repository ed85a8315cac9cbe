#pragma once

// The report of a scan as one HTML page that needs nothing else, now or
// years from now: its style, script and charts are in it, and its
// Content-Security-Policy forbids every fetch. It gives where it comes
// from, a summary (counts and bytes by status, format, damage kind and what
// was done, as SVG bar charts; files with the same bytes; the folder tree;
// the groups of copies of one document where the scan looked for them), a
// table of every file (sorted, filtered and paged by the script), and a
// card per file, reached by an anchor derived from its name.
//
// The same records give the same page, byte for byte, but for the times of
// the provenance.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/report/build_versions.h"
#include "scan/report/html_records.h"

namespace tova::scan {

// A file of JSON Lines a page was made from (tova-scan report).
struct HtmlSource {
  std::string path;  // as named on the command line, bytes ("-": standard input)
  std::string sha256;
  int64_t bytes = 0;
  int64_t records = 0;
};

// What the page says of where it comes from.
struct HtmlProvenance {
  std::string tova_version = std::string(TovaVersion());
  std::string libwpd_version = std::string(LibwpdVersion());
  // The command that made the page, program first, as it was given.
  std::vector<std::string> command_line;
  // The files and folders the scan was given (a scan's page).
  std::vector<std::string> folders;
  // Seconds since 1970 (UTC), -1 where not known: the scan's start and end,
  // and when the page was made.
  int64_t start = -1;
  int64_t end = -1;
  int64_t made = -1;
  // Where the scan ran (absolute): the records' relative names, and the
  // page's folder where it is relative, start there. "": not known; links
  // are then made as if the two were the same folder.
  std::string working_folder;
  // The folder the page is written in, for the links to copies and exports.
  std::string page_folder;
  // A page made from saved records (tova-scan report): the files read. Empty
  // for the page a scan makes of its own records.
  std::vector<HtmlSource> sources;
};

struct HtmlPageResult {
  std::string page;
  std::string error;  // "" when the page was made
};

// The page of a run's records, one JSON object a line in any order (the
// page sorts them by name). Fails, making no page, on a line that is no
// record (error: "line 3: ...") and on a file named by two records. The
// provenance gives the SHA-256 of json_lines.
HtmlPageResult HtmlPage(std::string_view json_lines, const HtmlProvenance& provenance);

// The same from records already read: tova-scan report reads its files
// itself, to name the file and line of a fault; the provenance's sources
// say what they were.
// groups: the groups of copies the records end with (--copies).
HtmlPageResult HtmlPage(std::vector<PageRecord> records, const HtmlProvenance& provenance,
                        std::vector<RecordedGroup> groups = {});

}  // namespace tova::scan
