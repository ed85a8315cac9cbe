#pragma once

#include <string>
#include <string_view>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// text as a JSON string, quotes included. Valid UTF-8 passes as it is
// (control characters escaped); a byte that is not part of valid UTF-8, as
// a file name may hold, is written as \u00XX.
std::string JsonString(std::string_view text);

// A file's path as JSON: a string where it is UTF-8, else {"bytes": its
// bytes in base64}, so that a reader can open the very file again.
std::string JsonPath(std::string_view path);

// Seconds since 1970 as "2026-12-20T21:30:00Z" in quotes, or null below 0.
std::string UtcTime(int64_t seconds);

// The file's report as one JSON object on one line (no line end):
//   file, header, message, size, pointer, prefix_size, text_size,
//   index_chain ("sound", "broken" or null), index_chain_problem,
//   repairs (kind, input_offset, output_offset, dropped, added, code,
//   subgroup, depth and what the kind adds), repair_count, bytes_dropped,
//   bytes_added, recommendation, command, hint, and with --repair-into
//   repair_outcome, repaired_to, repair_reason.
// Absent values are null.
std::string JsonLine(const FileReport& report, bool repair_into);

}  // namespace tova::scan
