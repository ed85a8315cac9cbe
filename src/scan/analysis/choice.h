#pragma once

// The choice among the repairs that might be made of a file: a pure
// function of what the triage found, what the evidence alone calls for and
// what the reader got from each, so that it is tested with made-up
// readings.

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The decision once the reader has weighed the candidates: the one it gets
// the most words from, ties to the evidence's own way; kKeep where the file
// as it is reads better than any repair, or kCannot where nothing gives a
// word. Where the reader gave no verdict at all, or the file was too large
// for it, the evidence's decision stands (with that reason).
Decision Choose(const Findings& findings, const Decision& evidence, const Readings& readings);

}  // namespace tova::scan
