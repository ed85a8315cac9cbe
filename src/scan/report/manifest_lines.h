#pragma once

// The lines of a saved manifest (manifest.h) read back: what each names,
// for tova-scan merge to sort and count them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/report/manifest.h"

namespace tova::scan {

struct ManifestLineRead {
  int64_t line = 0;     // in the text, from 1
  std::string source;   // the file the line's file was made of, bytes
  ManifestKind kind = ManifestKind::kRepair;
  std::string source_sha256;
  std::string written;  // bytes; "" for a fixity check
  std::string written_sha256;
};

struct ManifestLinesRead {
  std::vector<ManifestLineRead> lines;
  std::string error;  // "" when every line was read; else "SOURCE:LINE: why"
};

// The lines of manifest text in order, blank ones skipped; reading stops
// at the first line that is no manifest line, unless past_bad_lines (the
// line a stopped run left half written, ended by the next run, is passed
// over).
ManifestLinesRead ReadManifestLines(std::string_view text, std::string_view source, bool past_bad_lines = false);

// Whether a saved JSON line is a manifest's (it names a "source"), not a
// scan's record (which names a "file"); nullopt when it is no JSON object.
std::optional<bool> IsManifestLine(std::string_view line);

}  // namespace tova::scan
