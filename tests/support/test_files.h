#pragma once

// Files on disk for tests: a temporary folder removed at the end, whole-file
// reads and writes, and the real documents of the shared corpus.

#include <cstdint>
#include <string>
#include <vector>

#include "util/outcome.h"

namespace tova::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The reason an open or a create was refused with ("" when it was not).
std::string RefusalOf(const Status& status);
std::vector<uint8_t> ReadFile(const std::string& path);
// The same as text.
std::string ReadText(const std::string& path);
// The lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
bool PathExists(const std::string& path);
// Waits up to five seconds for path to exist and hold bytes.
bool WaitForFile(const std::string& path);

// The files of a folder (not those whose names begin with "."), sorted;
// empty when the folder cannot be read.
std::vector<std::string> FilesIn(const std::string& dir);

// The names of every entry of a folder, hidden ones included (not "." and
// ".."), sorted; empty when the folder cannot be read.
std::vector<std::string> AllEntriesIn(const std::string& dir);

// The corpus folder (../shared/corpus beside the source tree), or "" when
// it is absent.
std::string CorpusDir();
// Every *.wp document of the corpus, sorted by name.
std::vector<std::string> CorpusFiles();

// The tova binary built beside the tests (TOVA_BINARY in the environment
// overrides).
std::string TovaBinary();
// The tova-scan binary built beside the tests (TOVA_SCAN_BINARY overrides).
std::string ScanBinary();
// The WP5 reader tova-scan runs as its child, built beside it.
std::string ReaderBinary();

}  // namespace tova::test
