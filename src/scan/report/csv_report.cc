#include "scan/report/csv_report.h"

#include <iterator>

#include "scan/analysis/identification.h"

namespace tova::scan {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvHeader() {
  return "path,size,sha256,puid,version,status,recommendation,words_read,repairs,bytes_dropped,repaired_copy,"
         "repaired_sha256\r\n";
}

std::string CsvRow(const FileReport& r) {
  const Identification id = Identify(r);
  const auto number = [](int64_t n) { return n >= 0 ? std::to_string(n) : std::string(); };
  const ReaderVerdict& as_is = r.readings.as_is;
  const std::string fields[] = {
      CsvField(r.path()),
      number(r.facts.size),
      r.facts.sha256,
      id.puid,
      id.format_version,
      std::string(ArchiveStatusName(StatusOf(r))),
      std::string(RecommendationName(r.decision.recommendation, r.decision.plan)),
      as_is.read() ? std::to_string(as_is.words) : std::string(),
      std::to_string(r.findings.repair_count),
      std::to_string(r.findings.bytes_dropped),
      CsvField(r.copy.path),
      r.copy.sha256,
  };
  std::string row;
  for (size_t k = 0; k < std::size(fields); ++k) row += (k > 0 ? "," : "") + fields[k];
  return row + "\r\n";
}

}  // namespace tova::scan
