/*
 * Gives tests their access to the disk: a scratch folder tied to an object's lifetime, whole-file
 * reads and writes that throw on failure, sorted folder listings, and the paths of the corpus and
 * the built programs. Listings and existence checks answer a failure with an empty or false result
 * instead. WaitForFile joins the two styles, asking PathExists before ReadFile, which throws for a
 * file that is not there yet. ReaderBinary is derived from ScanBinary, so overriding the one moves
 * both.
 */
#include "support/test_files.h"

#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tova::test {

std::string RefusalOf(const Status& status) { return status.ok() ? std::string() : status.failure().message; }

namespace {
// Empties a folder before removing it, since rmdir refuses one that still holds entries. lstat
// does not follow symbolic links, so a link to a folder is unlinked itself and its target stays.
void RemoveTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        RemoveTree(path + "/" + name);
      }
      ::closedir(d);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}
}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tova-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer with
  // its own ending zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
  ::chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() { RemoveTree(path_); }

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A last line without a line end still counts, and a final line end adds no empty line:
  // "a\n\nb\n" gives "a", "" and "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    // An empty file counts as not ready, which covers the moment between its creation and its
    // first bytes.
    if (PathExists(path) && !ReadFile(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    }
    ::closedir(d);
  }
  // readdir promises no order, so sorting keeps runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> AllEntriesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string CorpusDir() {
  std::string dir = TOVA_CORPUS_DIR;
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::string dir = CorpusDir();
  if (dir.empty()) return files;
  for (const std::string& path : FilesIn(dir)) {
    // The length test keeps size() - 3 from wrapping below zero.
    if (path.size() > 3 && path.substr(path.size() - 3) == ".wp") files.push_back(path);
  }
  return files;
}

std::string TovaBinary() {
  if (const char* env = std::getenv("TOVA_BINARY"); env && *env) return env;
  return TOVA_BINARY_PATH;
}

std::string ReaderBinary() {
  const std::string scan = ScanBinary();
  // Keeps the folder with its slash. Without a slash, npos + 1 wraps to 0 and the bare name is
  // left.
  return scan.substr(0, scan.find_last_of('/') + 1) + "tova-scan-reader";
}

std::string ScanBinary() {
  if (const char* env = std::getenv("TOVA_SCAN_BINARY"); env && *env) return env;
  return TOVA_SCAN_BINARY_PATH;
}

}  // namespace tova::test
