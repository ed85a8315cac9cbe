/*
 * Gathers from earlier manifests what was written from which source, and answers lookups against
 * that. Load fills a map of written files and a set of sources with a fixity check, and has to run
 * before a lookup can find anything. The source's checksum is part of the map's key, so a copy
 * made before the source changed is not found for its new content.
 */
#include "scan/report/recorded_copies.h"

#include "scan/report/manifest_lines.h"
#include "scan/report/saved_lines.h"
#include "util/folder.h"

namespace tova::scan {

std::string RecordedCopies::Load(const std::vector<std::string>& folders, const std::string& manifest_name) {
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = JoinPath(folder, manifest_name);
    std::string text;
    // Entries from folders read before the failing one stay loaded.
    if (std::string trouble = ReadSavedLines(path, text); !trouble.empty()) return trouble;
    // A line a stopped run left half written was ended by the next run's
    // record: it records nothing.
    for (ManifestLineRead& line : ReadManifestLines(text, path, /*past_bad_lines=*/true).lines) {
      if (line.kind == ManifestKind::kFixity) {
        checked_.insert(std::move(line.source));
        continue;
      }
      // Assigned rather than inserted: where two lines share a key, the later line's checksum
      // replaces the earlier one.
      copies_[{line.kind, std::move(line.source), std::move(line.source_sha256), std::move(line.written)}] =
          std::move(line.written_sha256);
    }
  }
  return "";
}

std::string RecordedCopies::WrittenSha256(ManifestKind kind, const std::string& source,
                                          const std::string& source_sha256, const std::string& written) const {
  const auto found = copies_.find({kind, source, source_sha256, written});
  return found == copies_.end() ? "" : found->second;
}

}  // namespace tova::scan
