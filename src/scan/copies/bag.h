#pragma once

// A folder of copies made a BagIt bag (RFC 8493, version 1.0), so that an
// archive takes it in and checks it with the tools it has: the payload is
// the files below FOLDER/data (where --bag has the copies written from
// the first on), every other file of FOLDER is a tag file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tova::scan {

struct BagInfo {
  std::string external_description;  // what made the bag: the command line
  int64_t bagging_time = 0;          // seconds since 1970; its UTC date is the Bagging-Date
};

// The bag-info of a tova-scan run made now, of its arguments.
BagInfo RunBagInfo(const std::vector<std::string>& arguments);

// Writes folder's bagit.txt, manifest-sha256.txt (every file below
// data/), bag-info.txt (Payload-Oxum, Bagging-Date, External-Description)
// and last tagmanifest-sha256.txt (every other file outside data/, the
// three above and an earlier run's manifest included), each whole under a
// temporary name that takes its name. "" or why the bag was not made:
// a file below data/ that is no regular file, or whose name is not UTF-8
// (the manifests are UTF-8 text), or one that cannot be read.
std::string MakeBag(const std::string& folder, const BagInfo& info);

// A path as a bag's manifest writes it: LF, CR and % percent-encoded
// (%0A, %0D, %25), the rest as it is.
std::string BagManifestPath(std::string_view path);

}  // namespace tova::scan
