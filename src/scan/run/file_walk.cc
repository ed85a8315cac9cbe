#include "scan/run/file_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "scan/report/manifest.h"
#include "util/file.h"
#include "util/folder.h"

namespace tova::scan {

namespace {

std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path as a list names it, for its place under --repair-into: without
// a leading "/" or "./".
std::string ListedRelative(std::string path) {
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

// A folder's entries, sorted, with their types as the folder tells them.
struct FolderEntries {
  std::vector<FolderEntry> entries;
  std::string problem;  // why the folder cannot be read ("" when it can)
};

// A folder of a walk is read beneath the folder the walk started in (root,
// -1 for none), at its path below it, with no symbolic link followed: a
// folder swapped for a link meanwhile lists nothing outside the tree.
FolderEntries ReadEntries(const std::string& path, int root, const std::string& relative) {
  FolderEntries read;
  try {
    int fd = -1;
    if (root >= 0 && (fd = OpenFolderBeneath(root, relative)) < 0) {
      read.problem = errno == ELOOP || errno == EXDEV ? "a folder on its way became a link" : std::strerror(errno);
      return read;
    }
    Result<std::vector<FolderEntry>> entries = fd >= 0 ? ReadFolder(fd) : ReadFolder(path);
    if (entries.ok()) {
      read.entries = entries.TakeValue();
      std::sort(read.entries.begin(), read.entries.end());
    } else {
      read.problem = entries.failure().message;
    }
  } catch (const std::bad_alloc&) {
    read.entries.clear();
    read.problem = "out of memory";
  }
  return read;
}

// The folders of a walk read on several threads, as far ahead of the walk
// as they get: a folder's subfolders are read as soon as it is, while the
// walk, in its order, takes each folder's entries when it comes to it.
class FolderReader {
 public:
  explicit FolderReader(int threads) : threads_(std::max(1, threads)) {}
  ~FolderReader() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : pool_) t.join();
  }

  // The entries of the folder at path, relative below root (see
  // ReadEntries).
  const FolderEntries& Entries(const std::string& path, int root, const std::string& relative) {
    std::unique_lock lock(mutex_);
    Want(path, root, relative);
    if (pool_.empty() && threads_ > 1) {
      // Threads the system will not start are not needed: the walk reads
      // its folders itself then.
      try {
        for (int k = 0; k < threads_; ++k) pool_.emplace_back([this] { Read(); });
      } catch (const std::system_error&) {
        if (pool_.empty()) threads_ = 1;
      }
    }
    if (threads_ == 1) {
      // Read here, in the walk's order.
      Slot& slot = slots_[path];
      if (!slot.done) {
        queue_.erase(std::remove(queue_.begin(), queue_.end(), path), queue_.end());
        lock.unlock();
        FolderEntries read = ReadEntries(path, root, relative);
        lock.lock();
        Finish(path, std::move(read));
      }
      return slots_[path].read;
    }
    done_.wait(lock, [&] { return slots_[path].done; });
    return slots_[path].read;
  }

 private:
  struct Slot {
    bool queued = false;
    bool done = false;
    int root = -1;
    std::string relative;
    FolderEntries read;
  };

  void Want(const std::string& path, int root, const std::string& relative) {
    Slot& slot = slots_[path];
    if (slot.queued) return;
    slot.queued = true;
    slot.root = root;
    slot.relative = relative;
    queue_.push_back(path);
    wake_.notify_one();
  }

  // A folder read: its subfolders are wanted next.
  void Finish(const std::string& path, FolderEntries read) {
    Slot& slot = slots_[path];
    for (const auto& [name, type] : read.entries) {
      if (type == DT_DIR) Want(JoinPath(path, name), slot.root, JoinPath(slot.relative, name));
    }
    slot.read = std::move(read);
    slot.done = true;
    done_.notify_all();
  }

  void Read() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      const std::string path = queue_.front();
      queue_.pop_front();
      const Slot& slot = slots_[path];
      const int root = slot.root;
      const std::string relative = slot.relative;
      lock.unlock();
      FolderEntries read = ReadEntries(path, root, relative);
      lock.lock();
      Finish(path, std::move(read));
    }
  }

  int threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::string> queue_;
  std::map<std::string, Slot> slots_;
  std::vector<std::thread> pool_;
  bool stopping_ = false;
};

class Walker {
 public:
  Walker(const WalkOptions& options, const std::function<void(ListedFile&&)>& out, std::vector<std::string>& notes,
         WalkRoots& roots)
      : options_(options), out_(out), notes_(notes), roots_(roots) {}

  void Argument(const std::string& path, const std::string& relative) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      out_(ListedFile{path, relative, std::strerror(errno), ""});
      return;
    }
    // Named twice, by this name or another.
    if (!seen_.emplace(st.st_dev, st.st_ino).second) return;
    if (S_ISDIR(st.st_mode)) {
      if (options_.recursive) {
        root_ = roots_.Open(path);
        if (root_ < 0) {
          out_(ListedFile{path, relative, std::strerror(errno), ""});
          return;
        }
        Folder(path, "");
        root_ = -1;
      } else {
        notes_.push_back(path + ": a folder, not scanned (-r scans the files in it)");
      }
    } else {
      out_(ListedFile{path, relative, S_ISREG(st.st_mode) ? "" : "not a regular file", ""});
    }
  }

 private:
  void Folder(const std::string& path, const std::string& relative) {
    struct stat st;
    const FolderEntries& read = folders_.Entries(path, root_, relative);
    if (!read.problem.empty()) {
      out_(ListedFile{path, relative, read.problem, ""});
      return;
    }
    for (const auto& [name, type] : read.entries) {
      const std::string child = JoinPath(path, name);
      const std::string child_relative = relative.empty() ? name : relative + "/" + name;
      bool folder = type == DT_DIR;
      bool file = type == DT_REG;
      if (type == DT_UNKNOWN) {
        struct stat link;
        if (::lstat(child.c_str(), &link) != 0) continue;
        folder = S_ISDIR(link.st_mode);
        file = S_ISREG(link.st_mode);
        if (S_ISLNK(link.st_mode)) file = ::stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      } else if (type == DT_LNK) {
        file = ::stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode);  // links to folders are not followed
      }
      if (folder) {
        Folder(child, child_relative);
      } else if (file && !IsManifestName(name)) {
        // An earlier run's record of what it wrote is no document.
        out_(ListedFile{child, child_relative, "", "", root_});
      }
    }
  }

  const WalkOptions& options_;
  FolderReader folders_{options_.threads};
  const std::function<void(ListedFile&&)>& out_;
  std::vector<std::string>& notes_;
  WalkRoots& roots_;
  int root_ = -1;  // of the folder walked
  std::set<std::pair<dev_t, ino_t>> seen_;  // the files and folders named
};

}  // namespace

WalkRoots::~WalkRoots() {
  for (int fd : fds_) ::close(fd);
}

int WalkRoots::Open(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) fds_.push_back(fd);
  return fd;
}

void WalkFiles(const std::vector<std::string>& arguments, const std::vector<std::string>& listed,
               const WalkOptions& options, std::vector<std::string>& notes, WalkRoots& roots,
               const std::function<void(ListedFile&&)>& each) {
  Walker walker(options, each, notes, roots);
  for (const std::string& argument : arguments) walker.Argument(argument, BaseName(argument));
  for (const std::string& name : listed) walker.Argument(name, ListedRelative(name));
}

std::vector<ListedFile> ListFiles(const std::vector<std::string>& arguments, const std::vector<std::string>& listed,
                                  const WalkOptions& options, std::vector<std::string>& notes, WalkRoots& roots) {
  std::vector<ListedFile> files;
  WalkFiles(arguments, listed, options, notes, roots, [&files](ListedFile&& file) { files.push_back(std::move(file)); });
  if (options.copies_by_name) {
    std::map<std::string, size_t> first_with_name;
    for (size_t k = 0; k < files.size(); ++k) {
      auto [at, fresh] = first_with_name.emplace(files[k].relative, k);
      if (!fresh) files[k].same_name_as = files[at->second].path;
    }
  }
  return files;
}

}  // namespace tova::scan
