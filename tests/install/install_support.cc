/*
 * Supplies the two sides of the install tests' comparison: the list of files an install should
 * hold, and the files really found below a folder. Both come back sorted, so a test can compare
 * them as plain vectors. The rest runs the install, finds tools on PATH and reads option names out
 * of usage text.
 */
#include "install/install_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace tova::test {

namespace {

// Goes down depth first; relative is "" at the top and afterwards ends in "/", as in "share/" then
// "share/doc/". lstat does not follow links, so a link to a folder is listed as an entry and
// cannot lead the walk in a circle. A folder that cannot be opened adds nothing.
void Walk(const std::string& dir, const std::string& relative, std::vector<std::string>& files) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Walk(path, relative + name + "/", files);
    } else {
      files.push_back(relative + name);
    }
  }
  ::closedir(d);
}

}  // namespace

std::vector<std::string> ExpectedInstalledFiles() {
  std::vector<std::string> files = {
      "bin/tova",
      "bin/tova-scan",
      "libexec/tova/tova-scan-reader",  // the WP5 reader tova-scan runs as its child
      "share/bash-completion/completions/tova",
      "share/bash-completion/completions/tova-scan",
      "share/doc/tova/README.md",
      "share/doc/tova/changelog.gz",
      "share/doc/tova/copyright",
      "share/fish/vendor_completions.d/tova.fish",
      "share/fish/vendor_completions.d/tova-scan.fish",
      "share/zsh/vendor-completions/_tova",
      "share/zsh/vendor-completions/_tova-scan",
  };
  if (ManPagesBuilt()) {
    files.push_back("share/man/man1/tova.1.gz");
    files.push_back("share/man/man1/tova-scan.1.gz");
  }
  // The list above is not in byte order: "tova-scan.fish" sorts before "tova.fish", as '-' comes
  // before '.'.
  std::sort(files.begin(), files.end());
  return files;
}

InstalledTree::InstalledTree() {
  result_ = RunProcess({CMakeCommand(), "--install", BuildDir(), "--prefix", prefix_.path()});
}

std::vector<std::string> FilesBelow(const std::string& dir) {
  std::vector<std::string> files;
  Walk(dir, "", files);
  std::sort(files.begin(), files.end());
  return files;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH means the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::set<std::string> OptionsInUsage(const std::string& usage) {
  // The lookahead leaves the separator unconsumed, so in "-d -s" the one blank both ends -d and
  // begins -s.
  static const std::regex option("(^|[ ,])(--?[a-z0-9][a-z0-9-]*)(?=[ ,=]|$)");
  std::set<std::string> options;
  for (const std::string& line : Lines(usage)) {
    for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m) options.insert((*m)[2]);
  }
  return options;
}

std::string BuildDir() { return TOVA_BUILD_DIR; }
std::string CMakeCommand() { return TOVA_CMAKE_COMMAND; }
std::string CPackCommand() { return TOVA_CPACK_COMMAND; }
std::string ProjectVersion() { return TOVA_PROJECT_VERSION; }
bool ManPagesBuilt() { return TOVA_MAN_PAGES_BUILT; }

}  // namespace tova::test
