#pragma once

// The choice among the repairs that might be made of a file: a pure
// function of what the triage found, what the evidence alone calls for and
// what the reader and the scan made of each repair, so that it is tested
// with made-up readings.

#include <cstdint>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The real words a repair may lose against the file's reading and still be
// written: this many, or this share of the file's words where that is more.
inline constexpr int64_t kWordsRepairMayLose = 2;
inline constexpr int64_t kShareRepairMayLose = 100;  // 1%

// The decision once the reader has read the file and each candidate:
//   - Of the candidates the reader reads, the best is the one a strict
//     reader gets the most words from, then the one the reader gets the
//     most from, then one that scans sound, then the evidence's own way.
//   - Where the scan found damage, the file as it is is no candidate on
//     equal terms: the best is written unless it loses real words of the
//     file's reading (words the reader shows where the repair wrote **FIX**
//     are damaged bytes, not words) beyond kWordsRepairMayLose or
//     kShareRepairMayLose; then the file is kept, and the reason names the
//     words. A repair that scans damaged itself must also read as many
//     words as the file, give or take that margin.
//   - A repair the reader reads where it cannot read the file (unreadable,
//     locked) is a gain at any number of words.
//   - Where no damage was found (the reader was asked because it could not
//     read the file), a repair is written only where it reads.
// Where the reader gave no verdict at all, or the file was too large for
// it, the evidence's decision stands, with that reason.
Decision Choose(const Findings& findings, const Decision& evidence, const Readings& readings);

}  // namespace tova::scan
