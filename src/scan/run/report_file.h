#pragma once

// -o FILE: a run's report goes to FILE in place of the stream it was
// meant for. The file is written as a repaired copy is, through the run's
// CopyGuard: never over a file the run scans, under a temporary name
// beside FILE that a stop removes, and given FILE's name by Finish once
// the report is whole, so that FILE is a whole report or what it was.
// A run that resumes another adds its lines to FILE as they come instead:
// a stop leaves FILE with the lines of the files done.

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "scan/copies/copy_guard.h"
#include "util/output_file.h"

namespace tova::scan {

class ReportFile {
 public:
  ReportFile(std::ostream& stream, CopyGuard& guard);
  // An open file not finished is discarded; the stream gets its own buffer
  // back (and keeps its state).
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // From now on the stream writes to a temporary file that becomes path,
  // or with append to the end of path: "" or why it cannot.
  std::string Open(const std::string& path, bool append = false);
  // The report is whole: the file takes its name. "" or why not; a stream
  // that failed meanwhile has its file discarded (its caller says so).
  std::string Finish();

 private:
  class Buffer;
  std::ostream& stream_;
  CopyGuard& guard_;
  OutputFile file_;
  int append_fd_ = -1;  // the file added to, with append
  std::string path_;
  std::unique_ptr<Buffer> buffer_;
  std::streambuf* own_buffer_ = nullptr;  // the stream's, while the file has it
  bool open_ = false;
};

}  // namespace tova::scan
