#pragma once

// Where one run's repaired copies may go, and the copies being written.
// Shared by the threads of the run; every call is safe from any of them.

#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "util/output_file.h"

namespace tova::scan {

class CopyGuard {
 public:
  // A file the run scans: no copy may land on it, whatever names, links
  // or letter case lead there.
  void AddInput(const std::string& path);

  // Reserves the place target leads to for one copy: "" when the copy may
  // go there, else why not (a file the run scans, or a place an earlier
  // copy of the run took). Target's folder must exist.
  std::string Claim(const std::string& target);

  // The copy's output, created unless the system refuses it or the run is
  // stopping (the failure's message says which, whole). Until Finish or
  // Discard a stop removes its temporary file.
  Status Create(OutputFile& output, const std::string& target);
  // The copy is whole: its bytes take the name, replacing a file that has it
  // only with replace. False, the output left for Discard, when a file has
  // the name by now and replace is not given. Throws IoFailure when the
  // system refuses, or when the run was stopped meanwhile.
  bool Finish(OutputFile& output, bool replace);
  // The copy failed: its temporary file goes, the name keeps what it had.
  void Discard(OutputFile& output);

  // The run ends on a signal: every copy in progress loses its temporary
  // file, and no copy is created or finished after this.
  void Stop();

 private:
  using FileId = std::pair<dev_t, ino_t>;
  void Forget(const OutputFile& output);

  std::mutex mutex_;
  std::set<FileId> inputs_;
  std::set<FileId> written_;
  std::set<std::string> claimed_;  // the places reserved, folders resolved
  std::vector<OutputFile*> open_;
  bool stopped_ = false;
};

}  // namespace tova::scan
