/*
 * Puts the report forms behind one interface, with a factory that picks the writer for a
 * ReportForm. A writer holds at most a setting fixed when it is built, and formats a file in a
 * const call that hands the report to the text, JSON or CSV functions. Calls therefore share no
 * changing state in the writer itself, which matters because scanning threads make them.
 */
#include "scan/report/report_writer.h"

#include "scan/report/csv_report.h"
#include "scan/report/json_lines.h"
#include "scan/report/text_report.h"

namespace tova::scan {

namespace {

class TextWriter : public ReportWriter {
 public:
  explicit TextWriter(bool detail) : detail_(detail) {}
  std::string Lines(const FileReport& report) const override {
    std::string text = SummaryLine(report) + '\n';
    if (detail_) {
      for (const std::string& line : DetailLines(report)) text += line + '\n';
    }
    return text;
  }

 private:
  bool detail_;
};

class JsonWriter : public ReportWriter {
 public:
  explicit JsonWriter(ReportFacets facets) : facets_(facets) {}
  std::string Lines(const FileReport& report) const override {
    return JsonLine(report, facets_.copies, facets_.exports) + '\n';
  }

 private:
  ReportFacets facets_;
};

class CsvWriter : public ReportWriter {
 public:
  std::string Head() const override { return CsvHeader(); }
  // No line end is added here, as the other writers do, so the row has to bring its own.
  std::string Lines(const FileReport& report) const override { return CsvRow(report); }
};

}  // namespace

std::unique_ptr<ReportWriter> MakeReportWriter(ReportForm form, ReportFacets facets) {
  switch (form) {
    case ReportForm::kText:
      return std::make_unique<TextWriter>(false);
    case ReportForm::kTextDetail:
      return std::make_unique<TextWriter>(true);
    case ReportForm::kJson:
      return std::make_unique<JsonWriter>(facets);
    case ReportForm::kCsv:
      return std::make_unique<CsvWriter>();
  }
  // Reached only when form holds no listed value. The switch has no default, so a compiler can
  // warn when a new form is left out.
  return nullptr;
}

}  // namespace tova::scan
