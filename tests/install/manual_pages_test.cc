// The installed manual pages as `man -l` shows them: they render without a
// warning, hold the sections a manual page is read for, and describe the
// options each program's own usage text names, no fewer and no more.

#include <gtest/gtest.h>

#include <regex>

#include "install/install_support.h"

namespace tova::test {
namespace {

class ManualPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ManPagesBuilt()) GTEST_SKIP() << "built without manual pages";
    man_ = FindProgram("man");
    if (man_.empty()) GTEST_SKIP() << "no man program";
    ASSERT_TRUE(tree_.ok()) << tree_.result().out << tree_.result().err;
  }
  // The page as text, wide enough that no option is broken across lines.
  // man-db's system call filter is refused in some containers; the test
  // is about the page, not the filter.
  ProcessResult Render(const std::string& page) {
    return RunProcess({man_, "--warnings", "-l", tree_ / ("share/man/man1/" + page + ".gz")}, "",
                      {"MANWIDTH=200", "MANPAGER=cat", "PAGER=cat", "LC_ALL=C.UTF-8", "MAN_DISABLE_SECCOMP=1"});
  }

  InstalledTree tree_;
  std::string man_;
};

// The lines of one section: from its heading to the next heading.
std::vector<std::string> Section(const std::string& page, const std::string& heading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : Lines(page)) {
    const bool is_heading = !line.empty() && line[0] != ' ';
    if (is_heading) inside = line == heading;
    else if (inside) lines.push_back(line);
  }
  return lines;
}

// The options an OPTIONS section describes: the item headings ("-r,
// --recursive", "--jobs n", "-gDONOR"), each name up to its value.
std::set<std::string> DescribedOptions(const std::vector<std::string>& section) {
  static const std::regex name("^--?[a-z0-9][a-z0-9-]*");
  std::set<std::string> options;
  for (const std::string& line : section) {
    if (line.size() < 8 || line.compare(0, 7, std::string(7, ' ')) != 0 || line[7] != '-') continue;
    std::string rest = line.substr(7);
    for (size_t start = 0; start < rest.size();) {
      const size_t comma = rest.find(", ", start);
      const std::string item = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      std::smatch m;
      if (std::regex_search(item, m, name)) options.insert(m.str());
      start = comma == std::string::npos ? rest.size() : comma + 2;
    }
  }
  return options;
}

TEST_F(ManualPagesTest, RenderWithoutWarningsAndHoldTheSectionsOfAManualPage) {
  for (const char* page : {"tova.1", "tova-scan.1"}) {
    SCOPED_TRACE(page);
    const ProcessResult r = Render(page);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES",
                                "SEE ALSO"}) {
      EXPECT_FALSE(Section(r.out, heading).empty()) << heading << "\n" << r.out;
    }
    const std::vector<std::string> see_also = Section(r.out, "SEE ALSO");
    std::string text;
    for (const std::string& line : see_also) text += line;
    const std::string other = std::string(page) == "tova.1" ? "tova-scan(1)" : "tova(1)";
    EXPECT_NE(text.find(other), std::string::npos) << text;
  }
}

TEST_F(ManualPagesTest, DescribeTheOptionsOfTheUsageTextNoFewerAndNoMore) {
  struct Program {
    const char* page;
    std::string binary;
    std::string must_name;  // so that a usage text read wrongly cannot pass
  };
  const Program programs[] = {
      {"tova.1", tree_ / "bin/tova", "-g"},
      {"tova-scan.1", tree_ / "bin/tova-scan", "--wp-version"},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.page);
    const ProcessResult usage = RunProcess({p.binary, "--help"});
    ASSERT_EQ(usage.exit_code, 0) << usage.err;
    const std::set<std::string> options = OptionsInUsage(usage.out);
    EXPECT_EQ(options.count(p.must_name), 1u) << usage.out;
    EXPECT_EQ(DescribedOptions(Section(Render(p.page).out, "OPTIONS")), options);
  }
}

}  // namespace
}  // namespace tova::test
