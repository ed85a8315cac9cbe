/*
 * Runs the installed wpd2text program on a document written to disk, and tells whether its path
 * exists.
 */
#include "support/wpd2text.h"

#include <sys/stat.h>

namespace tova::test {

bool HasWpd2Text() {
  struct stat st;
  return ::stat(kWpd2Text, &st) == 0;
}

ProcessResult ReadWithWpd2Text(const TempDir& dir, const Bytes& doc) {
  const std::string path = dir / "judged.wp";
  WriteFile(path, doc);
  return RunProcess({kWpd2Text, path});
}

}  // namespace tova::test
