/*
 * Turns the names given to a scan into one flat list of files. ListFiles sends the arguments and
 * then the listed names through one Walker, which looks each up, drops repeats by device and
 * inode, and goes down into folders when recursive. What cannot be scanned stays in the list with
 * its problem filled in, except a folder named without recursive, which becomes a note. A last
 * pass over the finished list marks files whose relative names clash.
 */
#include "scan/file_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "scan/manifest.h"
#include <utility>

namespace tova::scan {

namespace {

std::string Join(const std::string& dir, const std::string& name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Trailing slashes go first, or nothing would follow the last one: "in/a.wp//" gives "a.wp".
std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path as a list names it, for its place under --repair-into: without
// a leading "/" or "./".
std::string ListedRelative(std::string path) {
  // Cutting one prefix can bare another, so both are tried again: ".//./a/b" becomes "/./a/b",
  // then "./a/b", then "a/b".
  while (true) {
    if (path.rfind("./", 0) == 0) {
      path.erase(0, 2);
    } else if (!path.empty() && path[0] == '/') {
      path.erase(0, 1);
    } else {
      return path.empty() ? "." : path;
    }
  }
}

// Holds references to the options, the list and the notes, so all three must outlive it.
class Walker {
 public:
  Walker(const WalkOptions& options, std::vector<ListedFile>& out, std::vector<std::string>& notes)
      : options_(options), out_(out), notes_(notes) {}

  void Argument(const std::string& path, const std::string& relative) {
    struct stat st;
    // stat follows links, so a link named outright is taken for what it leads to, a folder
    // included.
    if (::stat(path.c_str(), &st) != 0) {
      out_.push_back({path, relative, std::strerror(errno), ""});
      return;
    }
    // Named twice, by this name or another.
    if (!seen_.emplace(st.st_dev, st.st_ino).second) return;
    if (S_ISDIR(st.st_mode)) {
      if (options_.recursive) {
        Folder(path, "");
      } else {
        notes_.push_back(path + ": a folder, not scanned (-r scans the files in it)");
      }
    } else {
      out_.push_back({path, relative, S_ISREG(st.st_mode) ? "" : "not a regular file", ""});
    }
  }

 private:
  void Folder(const std::string& path, const std::string& relative) {
    struct stat st;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
      // A folder that cannot be opened becomes an entry itself, and the walk goes on with its
      // siblings.
      out_.push_back({path, relative, std::strerror(errno), ""});
      return;
    }
    // The entry's type as the folder tells it, so that a plain file costs
    // no stat of its own; a file system that does not tell is asked.
    std::vector<std::pair<std::string, unsigned char>> entries;
    // The folder is read to its end and closed before any subfolder is entered, so a deep tree
    // does not hold one open descriptor per level.
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") entries.emplace_back(std::move(name), entry->d_type);
    }
    ::closedir(dir);
    // readdir promises no order; sorting settles which of two files with the same relative name
    // comes first.
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, type] : entries) {
      const std::string child = Join(path, name);
      const std::string child_relative = relative.empty() ? name : relative + "/" + name;
      bool folder = type == DT_DIR;
      bool file = type == DT_REG;
      if (type == DT_UNKNOWN) {
        struct stat link;
        if (::lstat(child.c_str(), &link) != 0) continue;
        folder = S_ISDIR(link.st_mode);
        file = S_ISREG(link.st_mode);
        // lstat describes the link itself, so stat is asked about its target. folder stays false
        // for a link, which keeps a link to a parent folder from making the walk endless.
        if (S_ISLNK(link.st_mode)) file = ::stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      } else if (type == DT_LNK) {
        file = ::stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode);  // links to folders are not followed
      }
      if (folder) {
        Folder(child, child_relative);
      } else if (file && name != kManifestName) {
        // An earlier run's record of what it wrote is no document.
        out_.push_back({child, child_relative, "", ""});
      }
    }
  }

  const WalkOptions& options_;
  std::vector<ListedFile>& out_;
  std::vector<std::string>& notes_;
  std::set<std::pair<dev_t, ino_t>> seen_;  // the files and folders named
};

}  // namespace

std::vector<ListedFile> ListFiles(const std::vector<std::string>& arguments, const std::vector<std::string>& listed,
                                  const WalkOptions& options, std::vector<std::string>& notes) {
  std::vector<ListedFile> files;
  Walker walker(options, files, notes);
  for (const std::string& argument : arguments) walker.Argument(argument, BaseName(argument));
  // A file in both lists is kept once, under the relative name its argument gave.
  for (const std::string& name : listed) walker.Argument(name, ListedRelative(name));
  std::map<std::string, size_t> first_with_name;
  for (size_t k = 0; k < files.size(); ++k) {
    // emplace leaves an existing entry alone, so of three files with one relative name the second
    // and third both point to the first.
    auto [at, fresh] = first_with_name.emplace(files[k].relative, k);
    if (!fresh) files[k].same_name_as = files[at->second].path;
  }
  return files;
}

}  // namespace tova::scan
