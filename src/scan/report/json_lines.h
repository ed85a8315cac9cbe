#pragma once

#include <string>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The file's report as one JSON object on one line (no line end), every
// field there, absent values null: the file and its identification (puid,
// format, mime, status, sha256, modified), what the triage found (header,
// message, size, pointer, prefix_size, text_size, index_chain and its
// problem, messages and repairs with their offsets and counts, cut_short,
// header_kind, header_basis, pointer_doubt, key_is_damage), the decision
// (recommendation, start and start_basis for Drastic Surgery, command,
// hint), the readings (readable, words, input_reader_status, candidates,
// chosen, reason), and with repair_into what became of the copy
// (repair_outcome, repaired_to, repair_reason).
// With exports, what became of each (exports: kind, outcome, path, reason).
std::string JsonLine(const FileReport& report, bool repair_into, bool exports = false);

}  // namespace tova::scan
