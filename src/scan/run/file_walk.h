#pragma once

#include <functional>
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
  // A walked file: the folder the walk started in (open), and relative is
  // its path beneath it, to be opened with no link followed on the way.
  // -1 for a file named.
  int root = -1;
};

// The folders walks started in, open for the run's reads beneath them.
class WalkRoots {
 public:
  WalkRoots() = default;
  ~WalkRoots();
  WalkRoots(const WalkRoots&) = delete;
  WalkRoots& operator=(const WalkRoots&) = delete;
  // The folder's descriptor, opened (links on the way to it followed, as
  // named), or -1 with errno.
  int Open(const std::string& folder);

 private:
  std::vector<int> fds_;
};

struct WalkOptions {
  bool recursive = false;
  int threads = 1;  // that read folders ahead of the walk
  // Copies are made by the files' names (--repair-into and the like): find
  // the files whose names another file listed earlier has.
  bool copies_by_name = false;
};

// The files named by the arguments and then by the names of a list
// (--files-from), in their order. A folder is walked with recursive (names
// in byte order, symbolic links to folders not followed, anything but
// regular files passed over); without it, it is left out with a line in
// notes. A file named on the command line keeps its base name under
// --repair-into, one named in a list its path as listed (less a leading
// "/" or "./"), and a walked file its path below the folder named. A file
// or folder named twice, by whatever name, is listed once. A walk passes
// over the manifests of earlier runs (tova-manifest.jsonl, and the shards'
// tova-manifest.K-of-N.jsonl).
std::vector<ListedFile> ListFiles(const std::vector<std::string>& arguments, const std::vector<std::string>& listed,
                                  const WalkOptions& options, std::vector<std::string>& notes, WalkRoots& roots);
// The same, each file handed to each as it is found (on the calling
// thread), in the same order; copies_by_name is not looked at.
void WalkFiles(const std::vector<std::string>& arguments, const std::vector<std::string>& listed,
               const WalkOptions& options, std::vector<std::string>& notes, WalkRoots& roots,
               const std::function<void(ListedFile&&)>& each);

}  // namespace tova::scan
