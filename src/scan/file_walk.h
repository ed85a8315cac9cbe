#pragma once

#include <string>
#include <vector>

namespace tova::scan {

struct ListedFile {
  std::string path;      // to open
  std::string relative;  // its name under a --repair-into folder
  std::string problem;   // why it cannot be scanned ("" when it can)
  // Another listed file that has the same relative name, listed earlier
  // ("" when none): its repaired copy would take the same place.
  std::string same_name_as;
};

struct WalkOptions {
  bool recursive = false;
};

// The files named by the arguments, in their order. A folder argument is
// walked with recursive (names in byte order, symbolic links to folders not
// followed, anything but regular files passed over), and is itself a
// problem without it. A file argument keeps its base name under
// --repair-into; a walked file keeps its path below the folder argument.
std::vector<ListedFile> ListFiles(const std::vector<std::string>& arguments, const WalkOptions& options);

}  // namespace tova::scan
