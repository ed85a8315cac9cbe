#pragma once

// The manifest a run keeps beside the files it writes, read back on its
// own terms (nlohmann/json, not the scan's reader), and the promise it
// makes of a folder of copies: each file there is what its one record
// says, and each record's file is there.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tova::test {

// The JSON objects of text, one a line: faults names each line that is no
// JSON object, and a text that does not end in a line end.
struct JsonObjects {
  std::vector<nlohmann::json> objects;
  std::vector<std::string> faults;
};
JsonObjects ParseJsonLines(const std::string& text);

// A line of a manifest: a copy, a text, an ODT or a fixity check.
struct CopyRecord {
  std::string kind;
  std::string source;
  std::string source_sha256;
  int64_t source_size = -1;
  std::string written;  // "" for a fixity check
  std::string written_sha256;
  int64_t written_size = -1;
};

struct Manifest {
  std::string text;
  std::vector<CopyRecord> records;
  std::vector<std::string> faults;  // lines that are no record
};
Manifest ParseManifest(const std::string& text);
// folder's tova-manifest.jsonl; no records and no faults when there is none.
Manifest ReadManifest(const std::string& folder);

// What breaks the promise of folder (the files below it too, and its
// manifest): a line that is no whole record, a file with no record naming
// it or with two, a record whose file is gone or holds other bytes than its
// checksum and size say, a temporary file (.tova-) left. One fault a line;
// none when the promise holds.
std::vector<std::string> CopyFolderFaults(const std::string& folder);

// The files below folder (their paths), leaving out manifests.
std::vector<std::string> FilesBelow(const std::string& folder);

}  // namespace tova::test
