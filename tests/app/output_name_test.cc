/*
 * Tests the output name proposed for an input, which depends on the input's name and on the files
 * beside it. Each case therefore gets a real temporary folder, puts the files that count as taken
 * into it, and compares the proposal with a full path in that folder. The input itself is never
 * created, so the cases rest on its name alone.
 */
#include "app/output_name.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace tova::app {
namespace {

using test::TempDir;
using test::WriteFile;

// One digit is padded to two, so 1 gives .X01 and not .X1.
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
  // FIX and the 99 numbered extensions, 100 names in all, leave nothing to propose for A.DOC.
  std::vector<std::string> all = {"A.FIX"};
  for (int n = 1; n <= 99; ++n) all.push_back("A" + NumberedExtension(n));
  const Case cases[] = {
      {"nothing there", {}, "A.DOC", "A.FIX"},
      {"FIX taken", {"A.FIX"}, "A.DOC", "A.X01"},
      {"FIX taken in another case", {"a.fix"}, "A.DOC", "A.X01"},
      {"X01 taken too", {"A.FIX", "A.X01"}, "A.DOC", "A.X02"},
      {"all taken", all, "A.DOC", ""},
      {"no extension", {}, "REPORT", "REPORT.FIX"},
      {"no extension, FIX taken", {"REPORT.FIX"}, "REPORT", "REPORT.X01"},
      {"a folder with a dot", {}, "old.docs/REPORT", "old.docs/REPORT.FIX"},
      {"two dots: the last extension goes", {"LETTER.1991.FIX"}, "LETTER.1991.DOC", "LETTER.1991.X01"},
      {"a long name is not cut", {}, std::string(70, 'N') + ".DOC", std::string(70, 'N') + ".FIX"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ::mkdir((dir / "old.docs").c_str(), 0755);
    for (const std::string& name : c.existing) WriteFile(dir / name, {1});
    // An empty proposal is compared as it stands, since joining it to the folder would give a path
    // and not the empty string.
    EXPECT_EQ(DefaultOutputName(dir / c.input), c.proposed.empty() ? "" : dir / c.proposed) << c.what;
  }
}

// A Linux name has its own letter case: the name keeps it, and the new
// extension follows the input's.
TEST(OutputName, TheProposedNameKeepsTheInputsLetterCase) {
  struct Case {
    std::vector<std::string> existing;
    std::string input;
    std::string proposed;
  };
  // An extension with letters decides the case, so Memo.wp gives fix though its name has a
  // capital. Without such letters the name decides: letter.1991 gives fix, LETTER.1991 gives FIX,
  // and 1991, with no letter anywhere, gets FIX.
  const Case cases[] = {
      {{}, "memo.wp", "memo.fix"},
      {{}, "MEMO.WP", "MEMO.FIX"},
      {{}, "Memo.wp", "Memo.fix"},
      {{}, "memo.WP", "memo.FIX"},
      {{}, "report", "report.fix"},
      {{}, "Report", "Report.fix"},
      {{}, "letter.1991", "letter.fix"},
      {{}, "LETTER.1991", "LETTER.FIX"},
      {{}, "1991", "1991.FIX"},
      {{}, "B\xc3\xbcrgerbrief.wp", "B\xc3\xbcrgerbrief.fix"},
      {{"memo.fix"}, "memo.wp", "memo.x01"},
      {{"memo.fix", "memo.x01"}, "memo.wp", "memo.x02"},
      {{"MEMO.FIX"}, "MEMO.WP", "MEMO.X01"},
      // Taken in another case counts as taken: creating it would replace it.
      {{"MEMO.FIX"}, "memo.wp", "memo.x01"},
  };
  for (const Case& c : cases) {
    // A folder shared between cases would change later results: memo.x01 left by one case would
    // turn the MEMO.X01 expected in the next into MEMO.X02.
    TempDir dir;
    for (const std::string& name : c.existing) WriteFile(dir / name, {1});
    EXPECT_EQ(DefaultOutputName(dir / c.input), dir / c.proposed) << c.input;
  }
}

}  // namespace
}  // namespace tova::app
