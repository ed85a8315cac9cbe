#pragma once

// What the install tests share: an install of this build into a temporary
// prefix, the files it should hold, and the options a program's own usage
// text names, so that pages and completions are checked against the
// program rather than against a second list.

#include <set>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/test_files.h"

namespace tova::test {

// The files `cmake --install` puts under its prefix, relative to it, sorted.
std::vector<std::string> ExpectedInstalledFiles();

// `cmake --install` of this build into a temporary folder.
class InstalledTree {
 public:
  InstalledTree();
  bool ok() const { return result_.exit_code == 0; }
  const ProcessResult& result() const { return result_; }
  std::string operator/(const std::string& name) const { return prefix_ / name; }
  const std::string& prefix() const { return prefix_.path(); }

 private:
  TempDir prefix_;
  ProcessResult result_;
};

// The regular files and links below dir, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& dir);

// name's path on PATH, or "" when it is not there.
std::string FindProgram(const std::string& name);

// The options ("-r", "--recursive", ...) a usage text names: each word that
// begins with one or two hyphens and a lower-case letter and stands alone,
// followed by a blank, a comma, "=" or the line's end.
std::set<std::string> OptionsInUsage(const std::string& usage);


// The build folder, the cmake and cpack of this build, the project's version.
std::string BuildDir();
std::string CMakeCommand();
std::string CPackCommand();
std::string ProjectVersion();
bool ManPagesBuilt();

}  // namespace tova::test
