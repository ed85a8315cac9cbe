#include "app/output_name.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "util/text.h"

namespace tova::app {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(OutputName, NumberedExtensions) {
  EXPECT_EQ(NumberedExtension(1), ".X01");
  EXPECT_EQ(NumberedExtension(42), ".X42");
  EXPECT_EQ(NumberedExtension(99), ".X99");
}

TEST(OutputName, ProposedNameNeverNamesAnExistingFile) {
  struct Case {
    const char* what;
    std::vector<std::string> existing;  // inside the folder
    std::string input;                  // inside the folder
    std::string proposed;               // inside the folder, "" for none
  };
  std::vector<std::string> all = {"A.FIX"};
  for (int n = 1; n <= 99; ++n) all.push_back("A" + NumberedExtension(n));
  const Case cases[] = {
      {"nothing there", {}, "a.doc", "A.FIX"},
      {"FIX taken", {"A.FIX"}, "A.DOC", "A.X01"},
      {"FIX taken in another case", {"a.fix"}, "A.DOC", "A.X01"},
      {"X01 taken too", {"A.FIX", "A.X01"}, "A.DOC", "A.X02"},
      {"all taken", all, "A.DOC", ""},
      {"no extension", {}, "REPORT", "REPORT.FIX"},
      {"no extension, FIX taken", {"REPORT.FIX"}, "REPORT", "REPORT.X01"},
      {"a folder with a dot", {}, "old.docs/REPORT", "OLD.DOCS/REPORT.FIX"},
      {"two dots: the last extension goes", {"LETTER.1991.FIX"}, "letter.1991.doc", "LETTER.1991.X01"},
      {"a long name is not cut", {}, std::string(70, 'n') + ".doc", std::string(70, 'N') + ".FIX"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ::mkdir((dir / "old.docs").c_str(), 0755);
    for (const std::string& name : c.existing) WriteFile(dir / name, {1});
    EXPECT_EQ(DefaultOutputName(dir / c.input), c.proposed.empty() ? "" : UpperCase(dir / c.proposed)) << c.what;
  }
}

}  // namespace
}  // namespace tova::app
