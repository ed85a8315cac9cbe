#pragma once

#include <string>
#include <vector>

#include "util/outcome.h"

namespace tova {

// One entry of a folder, with its type as the folder tells it (a dirent
// DT_ value; DT_UNKNOWN where the file system does not say).
struct FolderEntry {
  std::string name;
  unsigned char type;
  bool operator<(const FolderEntry& other) const { return name < other.name; }
};

// The entries of the folder at path but "." and "..", in the order the
// folder gives them (each caller sorts as it shows them); refused (kRefused, the system's reason in its message) when
// the folder cannot be read.
Result<std::vector<FolderEntry>> ReadFolder(const std::string& path);
// The same of a folder open already: its descriptor, which it closes.
Result<std::vector<FolderEntry>> ReadFolder(int fd);

// Whether the entry of folder is a folder: by its type, or, where the type
// does not say or it is a symbolic link, by what its name leads to.
bool LeadsToFolder(const std::string& folder, const FolderEntry& entry);

// name inside folder: one '/' between them ("/" + name at the root).
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace tova
