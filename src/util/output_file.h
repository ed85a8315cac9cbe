#pragma once

#include <limits.h>

#include <cstdint>
#include <string>

#include "util/file.h"

namespace tova {

// What a failed run does with its output, in plain data, so that a signal
// handler can do it too. Set up by OutputFile::Create.
struct PendingOutput {
  int fd = -1;
  bool in_temporary = false;  // the bytes go to temporary_path until the end
  char temporary_path[PATH_MAX] = {};
  char final_path[PATH_MAX] = {};
};

// Ends a failed run's output, async-signal-safe (fstat, lstat, rename,
// unlink only): bytes written take the output's name, as a finished run's
// would; a temporary file that received nothing is removed, so an existing
// file keeps its bytes and a new one is not left behind. Leaves fd open.
void EndFailedOutput(const PendingOutput& output);

// The file a repair writes. A regular file, new or existing, is written
// under a temporary name in its own folder and takes its name when the run
// ends (Finish, or a failure after bytes were written): a run that fails
// before its first byte leaves an existing file exactly as it was. A name
// that is a symbolic link keeps its link; the file it leads to is replaced.
// Where the folder takes no new file but the existing file can be written,
// that file is written in place and emptied only when the first byte comes.
// A FIFO or a device is written directly; a terminal is refused.
class OutputFile : public File {
 public:
  OutputFile() = default;
  ~OutputFile() override;  // a file neither finished nor abandoned is abandoned
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False when the name cannot be written; FailureReason() tells why.
  bool Create(const std::string& name);
  const std::string& FailureReason() const { return failure_reason_; }

  bool IsOpen() const { return pending_.fd >= 0; }
  const std::string& Name() const override { return name_; }
  // The output is never read.
  size_t Read(void* into, size_t count) override;
  void Write(const void* from, size_t count) override;
  void Seek(int64_t offset) override;
  int64_t Size() override;

  // The run finished: the bytes take the output's name. Throws IoFailure
  // when the system refuses the close or the rename.
  void Finish();
  // The run failed: EndFailedOutput, then close. Never throws.
  void Abandon();

  // For a signal handler; valid while IsOpen().
  const PendingOutput& pending() const { return pending_; }

 private:
  bool Fail(const std::string& reason);

  PendingOutput pending_;
  std::string name_;
  std::string failure_reason_;
  bool empty_when_written_ = false;  // written in place: emptied at the first byte
};

}  // namespace tova
