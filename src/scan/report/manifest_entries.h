#pragma once

// The manifest's lines for what a scan writes of a file.

#include <string>
#include <vector>

#include "scan/analysis/file_report.h"
#include "scan/report/manifest.h"

namespace tova::scan {

// The repaired copy placed (its name, checksum and size) of report's file,
// the copy scanned again as scan says: recovery, the validation of the
// source and of the copy, the message digests.
ManifestEntry RepairRecord(const FileReport& report, const Written& placed, const CopyVerdict& scan);

// An export placed: migration and the message digests.
ManifestEntry ExportRecord(const FileReport& report, ExportKind kind, bool from_repair, const Written& placed);

// A document combined of several copies, placed: recovery, the validation
// of what was written as scan says, the message digests. sources: the
// copies it was made of, the first of them the line's source.
ManifestEntry CombinedRecord(const std::vector<ManifestSource>& sources, const Written& placed,
                             const CopyVerdict& scan, const std::string& command);

// The source's checksum taken again at the end of the run: sha256 ("" where
// it could not be read), against what the run recorded of it.
ManifestEntry FixityRecord(const std::string& source, const std::string& recorded, int64_t size,
                           const std::string& sha256);

}  // namespace tova::scan
