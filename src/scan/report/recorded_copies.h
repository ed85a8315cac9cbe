#pragma once

// The copies and exports the manifests of an earlier run record, for a run
// that resumes it: a copy it finds there already, recorded, is its own.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scan/report/manifest.h"

namespace tova::scan {

class RecordedCopies {
 public:
  // Reads the manifest of each folder (one that is not there records
  // nothing); a last line cut short is taken off its file. "" or why a
  // manifest cannot be read.
  std::string Load(const std::vector<std::string>& folders, const std::string& manifest_name);

  // The sha256 recorded for written, made as kind of source when source had
  // source_sha256; "" when no line records it.
  std::string WrittenSha256(ManifestKind kind, const std::string& source, const std::string& source_sha256,
                            const std::string& written) const;
  // Whether a fixity check of source is recorded.
  bool Checked(const std::string& source) const { return checked_.contains(source); }

 private:
  // kind, source, its sha256, written: the written file's sha256.
  std::map<std::tuple<ManifestKind, std::string, std::string, std::string>, std::string> copies_;
  std::set<std::string> checked_;
};

}  // namespace tova::scan
