#pragma once

// Where one run's repaired copies may go, and the copies being written.
// Shared by the threads of the run; every call is safe from any of them.

#include <sys/types.h>

#include <functional>
#include <map>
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
  // How a copy's finish came out.
  enum class Finished {
    kNamed,       // it has its name (and its record)
    kTaken,       // a file has the name by now: the output is left for Discard
    kUnrecorded,  // its record could not be written: the copy is gone again
  };
  // The copy is whole: its bytes take the name, replacing a file that has it
  // only with replace, and then record (where given) records it, before a
  // stop can come between the two; record returns "" or why it could not
  // (in why). Throws IoFailure when the system refuses, or when the run was
  // stopped meanwhile.
  Finished Finish(OutputFile& output, bool replace, const std::function<std::string()>& record, std::string& why);
  // The copy failed: its temporary file goes, the name keeps what it had.
  void Discard(OutputFile& output);

  // The run ends on a signal: every output of the process in progress
  // loses its temporary file, and no copy is created or finished after
  // this.
  void Stop();

 private:
  using FileId = std::pair<dev_t, ino_t>;

  std::mutex mutex_;
  std::set<FileId> inputs_;
  std::set<FileId> written_;
  std::set<std::string> claimed_;  // the places reserved, folders resolved
  std::map<std::string, FileId> folders_;  // each folder written into, as first found
  bool stopped_ = false;
};

}  // namespace tova::scan
