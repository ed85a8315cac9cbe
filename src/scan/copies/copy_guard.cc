#include "scan/copies/copy_guard.h"

#include <limits.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "util/shell_words.h"
#include "util/fatal.h"
#include "util/folder.h"
#include "util/open_outputs.h"

namespace tova::scan {

namespace {

// The place a target names, with its folder's links and dots resolved, so
// that two names of one place give one text.
bool Place(const std::string& resolved, std::string& place) {
  const size_t slash = resolved.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : resolved.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  char real[PATH_MAX];
  if (::realpath(folder.c_str(), real) == nullptr) return false;
  place = JoinPath(real, base);
  return true;
}

}  // namespace

void CopyGuard::AddInput(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  std::lock_guard lock(mutex_);
  inputs_.emplace(st.st_dev, st.st_ino);
}

std::string CopyGuard::Claim(const std::string& target) {
  std::string resolved;
  int error = 0;
  if (!OutputTarget(target, resolved, error)) return RefusedName("cannot follow", target, std::strerror(error));
  // A folder that cannot be reached takes no copy either: its creation
  // fails and says why.
  std::string place;
  if (!Place(resolved, place)) return "";
  std::lock_guard lock(mutex_);
  struct stat st;
  if (::stat(resolved.c_str(), &st) == 0) {
    const FileId id{st.st_dev, st.st_ino};
    if (inputs_.count(id) > 0) return QuotedName(target) + " is a file this scan reads";
    if (written_.count(id) > 0) return "an earlier copy of this scan was written to " + QuotedName(target);
  }
  if (!claimed_.insert(place).second) return "an earlier copy of this scan goes to " + QuotedName(target);
  return "";
}

Status CopyGuard::Create(OutputFile& output, const std::string& target) {
  std::lock_guard lock(mutex_);
  if (stopped_) return Refused("the scan was stopped");
  // The folder is held open while the copy is made in it, and is the one
  // the run first wrote into there: a folder swapped for a link meanwhile
  // takes no copy.
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return Refused(RefusedName("cannot create", target, std::strerror(errno)));
  struct stat st;
  Status created = Refused(RefusedName("cannot create", target, "its folder cannot be looked at"));
  if (::fstat(folder_fd, &st) == 0) {
    const auto [known, first] = folders_.emplace(folder, FileId{st.st_dev, st.st_ino});
    if (!first && known->second != FileId{st.st_dev, st.st_ino}) {
      created = Refused(RefusedName("cannot create", target,
                                    "its folder " + QuotedName(folder) + " was replaced while the scan wrote into it"));
    } else {
      created = output.CreateIn(folder_fd, name, target);
      if (!created.ok()) created = Refused(RefusedName("cannot create", target, created.failure().message));
    }
  }
  ::close(folder_fd);
  return created;
}

CopyGuard::Finished CopyGuard::Finish(OutputFile& output, bool replace, const std::function<std::string()>& record,
                                      std::string& why) {
  std::lock_guard lock(mutex_);
  if (stopped_) {
    output.Discard();
    throw IoFailure("finish", output.Name(), EINTR);
  }
  if (replace) {
    output.Finish();
  } else if (!output.FinishWithoutReplacing()) {
    return Finished::kTaken;  // still open, for Discard
  }
  if (record != nullptr) {
    // A record there is no memory to make is no record either.
    try {
      why = record();
    } catch (const std::bad_alloc&) {
      why = "out of memory";
    }
    if (!why.empty()) {
      // A copy is what its record says: without one it is no copy.
      output.RemoveFinal();
      return Finished::kUnrecorded;
    }
  }
  struct stat st;
  if (output.StatFinal(st)) written_.emplace(st.st_dev, st.st_ino);
  return Finished::kNamed;
}

void CopyGuard::Discard(OutputFile& output) {
  std::lock_guard lock(mutex_);
  output.Discard();
}

void CopyGuard::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  // No copy is finished meanwhile: each finishes under the lock.
  EndOpenOutputs(OpenOutputsEnd::kRemove);
}

}  // namespace tova::scan
