#pragma once

// The report as CSV (RFC 4180): a header line, then a row a file, every
// field that holds a comma, a quote or a line end in quotes.

#include <string>
#include <string_view>

#include "scan/analysis/file_report.h"

namespace tova::scan {

std::string CsvField(std::string_view text);

// path, size, sha256, puid, version, status, damage (its kinds, blank
// between them), recommendation, start (of Drastic Surgery's text), words
// read, repairs, bytes dropped, reason, command (that makes the repair),
// repaired copy, its sha256, copy status, exports (what became of each):
// a worklist. Each line ends CR LF; names that are no UTF-8 are written as
// a terminal shows them ($'...'), so the file is UTF-8 throughout.
std::string CsvHeader();
std::string CsvRow(const FileReport& report);

}  // namespace tova::scan
