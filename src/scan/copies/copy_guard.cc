#include "scan/copies/copy_guard.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "util/shell_words.h"
#include "util/fatal.h"
#include "util/folder.h"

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
  if (const Status created = output.Create(target, OutputFile::Places::kRegularFileOnly); !created.ok()) {
    return Refused(RefusedName("cannot create", target, created.failure().message));
  }
  open_.push_back(&output);
  return {};
}

void CopyGuard::Forget(const OutputFile& output) {
  open_.erase(std::remove(open_.begin(), open_.end(), &output), open_.end());
}

CopyGuard::Finished CopyGuard::Finish(OutputFile& output, bool replace, const std::function<std::string()>& record,
                                      std::string& why) {
  std::lock_guard lock(mutex_);
  if (stopped_) {
    Forget(output);
    output.Discard();
    throw IoFailure("finish", output.Name(), EINTR);
  }
  if (replace) {
    output.Finish();
  } else if (!output.FinishWithoutReplacing()) {
    return Finished::kTaken;  // still open: Discard forgets it
  }
  Forget(output);
  if (record != nullptr) {
    // A record there is no memory to make is no record either.
    try {
      why = record();
    } catch (const std::bad_alloc&) {
      why = "out of memory";
    }
    if (!why.empty()) {
      // A copy is what its record says: without one it is no copy.
      ::unlink(output.FinalPath());
      return Finished::kUnrecorded;
    }
  }
  struct stat st;
  if (::stat(output.FinalPath(), &st) == 0) written_.emplace(st.st_dev, st.st_ino);
  return Finished::kNamed;
}

void CopyGuard::Discard(OutputFile& output) {
  std::lock_guard lock(mutex_);
  Forget(output);
  output.Discard();
}

void CopyGuard::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  for (OutputFile* output : open_) RemoveTemporaryOutput(output->pending());
  open_.clear();
}

}  // namespace tova::scan
