/*
 * Finds the file that a name means when its letter case may differ from the disk's, and tests
 * existence and identity on the resolved name. ResolveName walks the path from left to right and
 * lists a folder only where the exact spelling is missing. Nothing is cached, so each call asks
 * the file system anew. ForceExtension works on the text alone.
 */
#include "util/file_names.h"

#include <strings.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "util/folder.h"

namespace tova {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing
  // and keeps its exact spelling.
  return ::lstat(path.c_str(), &st) == 0;
}

// The case-insensitive match of component in directory dir, or nothing.
std::optional<std::string> FindIgnoringCase(const std::string& dir, const std::string& component) {
  // dir is empty for the first component of a relative name, which ReadFolder takes as the current
  // folder. A folder that cannot be read counts as having no match.
  const Result<std::vector<FolderEntry>> entries = ReadFolder(dir);
  if (!entries.ok()) return std::nullopt;
  // Of several matches, the first in byte order, whatever order the folder
  // keeps them in.
  std::optional<std::string> best;
  for (const FolderEntry& entry : *entries) {
    if (::strcasecmp(entry.name.c_str(), component.c_str()) == 0 && (!best || entry.name < *best)) best = entry.name;
  }
  return best;
}

}  // namespace

std::string ResolveName(const std::string& name) {
  if (name.empty() || Exists(name)) return name;
  std::string resolved;
  size_t start = 0;
  if (name[0] == '/') {
    resolved = "/";
    start = 1;
  }
  bool matching = true;  // once a component is missing, the rest stay as given
  // With "<=" a name ending in '/' gets one last, empty component, which leaves the loop through
  // the break with the slash kept.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    size_t end = slash == std::string::npos ? name.size() : slash;
    std::string component = name.substr(start, end - start);
    std::string dir = resolved;
    // Empty components (from "//"), "." and ".." are copied unmatched. If only "docs" exists,
    // "Docs/New/x" becomes "docs/New/x": "New" has no match, so x is not looked up.
    if (!component.empty() && component != "." && component != ".." && matching) {
      std::string exact = dir + component;
      if (!Exists(exact)) {
        if (auto found = FindIgnoringCase(dir, component)) {
          component = *found;
        } else {
          matching = false;
        }
      }
    }
    resolved += component;
    if (slash == std::string::npos) break;
    resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

bool FileExists(const std::string& name) {
  struct stat st;
  return ::stat(ResolveName(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  if (::stat(ResolveName(a).c_str(), &sa) != 0) return false;
  if (::stat(ResolveName(b).c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string ForceExtension(const std::string& name, const std::string& extension) {
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  // A dot before the last slash belongs to a folder: with "bak", "v1.2/readme" becomes
  // "v1.2/readme.bak", and "a.b.doc" becomes "a.b.bak".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    return name.substr(0, dot + 1) + extension;
  }
  return name + "." + extension;
}

}  // namespace tova
