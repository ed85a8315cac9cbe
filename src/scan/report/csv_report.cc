/*
 * Turns the report on one file into a CSV row that lines up with a fixed header. Free text and
 * names pass through CsvField for quoting, while numbers, hashes and the names of enum values go
 * in bare. Header and row are matched by position alone, so a column added, dropped or moved in
 * one must change in the other too.
 */
#include "scan/report/csv_report.h"

#include <iterator>

#include "scan/analysis/identification.h"
#include "scan/report/repeat_command.h"
#include "util/shell_words.h"
#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

// What became of the exports: "text repaired; odt failed: ...".
std::string Exports(const FileReport& r) {
  std::string text;
  for (const Export& x : r.exports) {
    if (!text.empty()) text += "; ";
    text += std::string(ExportKindName(x.kind)) + " " + std::string(RepairOutcomeName(x.written.outcome));
    if (!x.written.reason.empty()) text += ": " + x.written.reason;
  }
  return text;
}

std::string Damage(const Findings& f) {
  std::string text;
  for (DamageKind kind : DamageOf(f)) text += (text.empty() ? "" : " ") + std::string(DamageKindName(kind));
  return text;
}

}  // namespace

// A quote inside is doubled and the whole is wrapped, so a text of five characters with one comma
// and two quotes comes out nine long. Empty text stays empty, without quotes.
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
  return "path,size,sha256,puid,version,status,damage,recommendation,start,words_read,repairs,bytes_dropped,reason,"
         "command,repaired_copy,repaired_sha256,copy_status,exports\r\n";
}

std::string CsvRow(const FileReport& r) {
  const Identification id = Identify(r);
  // A negative number gives an empty field, while 0 is written as 0.
  const auto number = [](int64_t n) { return n >= 0 ? std::to_string(n) : std::string(); };
  const ReaderVerdict& as_is = r.readings.as_is;
  const Decision& d = r.decision;
  // repairs() is tested first because plan is dereferenced only behind it, here and in the start
  // column.
  const bool start = d.repairs() && !KeepsThePrefix(d.plan->way);
  // Empty means that no scan of a copy is recorded, which differs from a copy found damaged.
  const std::string copy_status = !r.copy_scan ? "" : r.copy_scan->sound ? "well-formed" : "damaged";
  // Names as a terminal shows them ($'...' where they are no UTF-8): the
  // file is UTF-8 throughout, and a name can be pasted back.
  const std::string fields[] = {
      CsvField(ShownName(r.path())),
      number(r.facts.size),
      r.facts.sha256,
      id.puid,
      id.format_version,
      std::string(ArchiveStatusName(StatusOf(r))),
      Damage(r.findings),
      std::string(RecommendationName(d.recommendation, d.plan)),
      start ? number(d.plan->start) : std::string(),
      as_is.read() ? std::to_string(as_is.words) : std::string(),
      std::to_string(r.findings.repair_count),
      std::to_string(r.findings.bytes_dropped),
      CsvField(PlainLineText(d.reason)),
      CsvField(RepeatCommand(r)),
      CsvField(ShownName(r.copy.path)),
      r.copy.sha256,
      copy_status,
      CsvField(PlainLineText(Exports(r))),
  };
  std::string row;
  // The comma goes before each field but the first, so 18 fields get 17 commas and no trailing
  // one.
  for (size_t k = 0; k < std::size(fields); ++k) row += (k > 0 ? "," : "") + fields[k];
  return row + "\r\n";
}

}  // namespace tova::scan
