#pragma once

// What the reader reads of each document, handed over as a file: its text
// in UTF-8 (--text-into) or the document as OpenDocument text (--odt-into),
// under the document's name below the folder, with .txt or .odt added.

#include <string>

#include "repair/stream_buffers.h"
#include "scan/copies/copy_guard.h"
#include "scan/analysis/file_report.h"
#include "scan/reader/reader_child.h"

namespace tova::scan {

struct ExportOptions {
  std::string text_into;  // "" for no text
  std::string odt_into;   // "" for no ODT
  bool force = false;     // replace a file that is there already
  bool assume_wp5 = false;
};

// Of a document with no damage found, or best kept as it is, the file as it
// is; of one to repair, the repair recommended; of the rest nothing. Each
// file written or not goes into report.exports. The files are placed as
// repaired copies are (PlaceFile).
void ExportReading(FileReport& report, const ExportOptions& options, CopyGuard& guard, ReaderChild& reader,
                   repair::StreamBuffers& buffers);

}  // namespace tova::scan
