/*
 * Lists a folder by path or by open descriptor through one shared loop, and tells which entries
 * lead to folders. The type stored with each entry spares a stat call unless it is unknown or a
 * link.
 */
#include "util/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tova {

namespace {

// Takes over dir and closes it. For a null dir it reports errno, so callers must leave that as the
// failed open set it.
Result<std::vector<FolderEntry>> ReadEntries(DIR* dir) {
  if (dir == nullptr) return Refused(std::strerror(errno));
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    entries.push_back({name, entry->d_type});
  }
  ::closedir(dir);
  return entries;
}

}  // namespace

Result<std::vector<FolderEntry>> ReadFolder(const std::string& path) {
  return ReadEntries(::opendir(path.empty() ? "." : path.c_str()));
}

Result<std::vector<FolderEntry>> ReadFolder(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    // The failed fdopendir did not take the descriptor, so it is closed here, with errno kept for
    // ReadEntries.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return ReadEntries(dir);
}

bool LeadsToFolder(const std::string& folder, const FolderEntry& entry) {
  if (entry.type == DT_DIR) return true;
  if (entry.type != DT_UNKNOWN && entry.type != DT_LNK) return false;
  struct stat st;
  // stat follows links, so a link to a folder counts as one and a dangling link does not.
  return ::stat(JoinPath(folder, entry.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace tova
