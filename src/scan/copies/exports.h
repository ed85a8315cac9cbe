#pragma once

// What the reader reads of each document, handed over as a file: its text
// in UTF-8 (--text-into) or the document as OpenDocument text (--odt-into),
// under the document's name below the folder, with .txt or .odt added.

#include <span>
#include <string>

#include "scan/analysis/file_report.h"
#include "scan/copies/copy_guard.h"
#include "scan/report/manifest.h"
#include "scan/report/recorded_copies.h"
#include "scan/reader/reader.h"

namespace tova::scan {

struct ExportOptions {
  std::string text_into;  // "" for no text
  std::string odt_into;   // "" for no ODT
  bool force = false;     // replace a file that is there already
  bool assume_wp5 = false;
  Manifests* manifests = nullptr;  // where each export is recorded (nullptr: nowhere)
  const RecordedCopies* resumed = nullptr;  // what the run this one resumes recorded
};

// What the exports of a file read: of a document with no damage found, or
// best kept as it is, the file as it is; of one to repair, the repair
// decided; of the rest nothing.
enum class ExportSource { kNothing, kAsIs, kRepair };
ExportSource ExportSourceOf(const FileReport& report, bool assume_wp5);

// Reads document (the file as it is or its repair, as ExportSourceOf says)
// for each export asked for and places what the reader makes of it as
// repaired copies are placed (PlaceFile). An empty document could not be
// had: the exports are skipped, the reader's status taken to be missing.
// Each file written or not goes into report.exports.
void ExportReading(FileReport& report, const ExportOptions& options, CopyGuard& guard, Reader& reader,
                   std::span<const uint8_t> document, ReaderStatus missing = ReaderStatus::kUnreadable);

}  // namespace tova::scan
