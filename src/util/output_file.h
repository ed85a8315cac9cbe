#pragma once

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "util/file.h"
#include "util/outcome.h"

namespace tova {

// What a failed run does with its output, in plain data, so that a signal
// handler can do it too. Set up by OutputFile::Create.
struct PendingOutput {
  int fd = -1;
  // The folder the names below are in (AT_FDCWD: they are paths), held
  // open by the output, so that its files stay in the very folder it was
  // made in whatever becomes of the folder's name meanwhile.
  int folder_fd = AT_FDCWD;
  bool in_temporary = false;  // the bytes go to temporary_path until the end
  bool replaces_file = false;  // a file of the final name was there before
  char temporary_path[PATH_MAX] = {};
  char final_path[PATH_MAX] = {};
  // Where a failed run's bytes were kept beside the file they would have
  // replaced ("" when they were not).
  char kept_path[PATH_MAX] = {};
};

// How a failed run's output ended.
enum class FailedOutputEnd {
  kNothing,      // no temporary file (written directly, or ended already)
  kRemoved,      // the temporary file had no byte and is gone
  kTookName,     // no file had the name: the partial repair took it
  kKeptBeside,   // an existing file kept its bytes; the partial is kept_path
};

// Ends a failed run's output, async-signal-safe (fstat, lstat, link,
// rename, unlink only). A temporary file that received nothing is removed.
// Bytes written take the output's name when no file had it; a file that was
// there stays exactly as it was and the bytes are kept beside it as
// NAME.partial (NAME.partial.1 and on when that exists), never replacing a
// file. Leaves fd open.
FailedOutputEnd EndFailedOutput(PendingOutput& output);

// Removes the temporary file of a run that keeps nothing of what it wrote,
// async-signal-safe; the final name is not touched. Leaves fd open.
void RemoveTemporaryOutput(PendingOutput& output);

// The file that OutputFile::Create(name) writes: the name resolved as names
// are, its symbolic links followed (also to a name that does not exist
// yet). False, with error set, when the links cannot be followed.
bool OutputTarget(const std::string& name, std::string& target, int& error);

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

  // Where a repair may go.
  enum class Places {
    kAnyWritable,  // as described above
    // A regular file only, always through a temporary file: a FIFO, a
    // device or a folder that takes no new file refuses the output (a
    // batch copy must neither wait for a FIFO's reader nor write a file in
    // place, where a failure could not give the old bytes back).
    kRegularFileOnly,
  };
  // Refused (kRefused, the reason in its message) when the name cannot be
  // written there.
  Status Create(const std::string& name, Places places = Places::kAnyWritable);
  // The same, a regular file only (kRegularFileOnly), in the open folder
  // folder_fd (the output keeps its own descriptor of it): name is one
  // name in it, shown_name what messages call the output. A name that is a
  // symbolic link is followed as Create follows it.
  Status CreateIn(int folder_fd, const std::string& name, const std::string& shown_name);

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
  // The same, but a file that has the name by now keeps it: false then,
  // and the output is left as it was for Discard (another program may have
  // put it there since the output was made). Written in place, or to a
  // FIFO or device, it finishes as Finish does.
  bool FinishWithoutReplacing();
  // The run failed: EndFailedOutput, then close. Never throws.
  void Abandon();
  // The run failed and keeps nothing: the temporary file is removed, a file
  // of the output's name stays as it was. Never throws.
  void Discard();
  // After Abandon: where the partial repair was kept beside an existing
  // file of the output's name ("" when it took the name or was not kept).
  const std::string& KeptAs() const { return kept_as_; }
  // The file the bytes go to in the end (links followed), once created:
  // a path, or with CreateIn a name in its folder.
  const char* FinalPath() const { return pending_.final_path; }
  // Of the finished output's file, in the folder it was made in: its facts
  // (false when it is gone), and its removal.
  bool StatFinal(struct stat& st) const;
  void RemoveFinal() const;

  // The descriptor written to (-1 when nothing is open), for reading back
  // what was written.
  int fd() const { return pending_.fd; }

  // For a signal handler: lives as long as this object; its fd is -1 while
  // nothing is open.
  PendingOutput& pending() { return pending_; }

 private:

  // Opened: the output joins the process's open outputs (open_outputs.h),
  // which a signal ends; closed: it leaves them.
  void Opened(int fd);
  int Closed();  // close's result
  void ForgetFolder();  // CreateIn's folder, kept for StatFinal until the next Create
  // Starts afresh for the output called name.
  void Reset(const std::string& name);
  // The temporary file beside final (a path, or a name in the output's
  // folder), named prefix and six letters, taking the owner and mode of the
  // file it replaces: 0, or why not (an errno).
  int MakeTemporary(const std::string& final, const std::string& prefix, bool exists, const struct stat& st);

  PendingOutput pending_;
  int open_slot_ = -1;
  std::string name_;
  std::string kept_as_;
  bool empty_when_written_ = false;  // written in place: emptied at the first byte
};

}  // namespace tova
