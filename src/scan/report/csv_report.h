#pragma once

// The report as CSV (RFC 4180): a header line, then a row a file, every
// field that holds a comma, a quote or a line end in quotes.

#include <string>
#include <string_view>

#include "scan/analysis/file_report.h"

namespace tova::scan {

std::string CsvField(std::string_view text);

// path, size, sha256, puid, version, status, recommendation, words read,
// repairs, bytes dropped, repaired copy, its sha256; each line ends CR LF.
std::string CsvHeader();
std::string CsvRow(const FileReport& report);

}  // namespace tova::scan
