#pragma once

// One form of the report: what it writes before the first file and what it
// writes of each file. The scan writes one of them on its standard output
// (or -o), and gathers the HTML page's records with another; a new form is
// one more writer.

#include <memory>
#include <string>

#include "scan/analysis/file_report.h"

namespace tova::scan {

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  // Before the first file (a CSV header).
  virtual std::string Head() const { return ""; }
  // The lines of one file, each with its line end; called by the thread
  // that scanned it.
  virtual std::string Lines(const FileReport& report) const = 0;
};

enum class ReportForm {
  kText,        // a line a file (text_report.h)
  kTextDetail,  // and the repairs below it
  kJson,        // one JSON object a line (json_lines.h)
  kCsv,         // a header, then a row a file (csv_report.h)
};
// What the records say of copies and exports: only what the run made.
struct ReportFacets {
  bool copies = false;   // --repair-into
  bool exports = false;  // --text-into, --odt-into
};
std::unique_ptr<ReportWriter> MakeReportWriter(ReportForm form, ReportFacets facets);

}  // namespace tova::scan
