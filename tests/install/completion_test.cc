// The installed tab completion of tova and tova-scan in bash, fish and zsh:
// every option of each program's usage text is offered and nothing else,
// and the option values and file names complete as they should.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>

#include "install/install_support.h"

namespace tova::test {
namespace {

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.ok()) << tree_.result().out << tree_.result().err;
    options_ = UsageOptions("tova-scan");
    ASSERT_EQ(options_.count("--wp-version"), 1u);
    // Names to complete: a folder with a blank in its name, another, a file.
    ::mkdir((files_ / "sub dir").c_str(), 0755);
    ::mkdir((files_ / "subway").c_str(), 0755);
    WriteFile(files_ / "summer.wp", {});
  }

  // The options the installed program's usage text names.
  std::set<std::string> UsageOptions(const std::string& program) {
    const ProcessResult help = RunProcess({tree_ / ("bin/" + program), "--help"});
    EXPECT_EQ(help.exit_code, 0);
    return OptionsInUsage(help.out);
  }

  // What bash offers for words (words[0] the program), the last the one
  // being completed, from the installed completion file through the
  // function it registers.
  std::set<std::string> Bash(const std::vector<std::string>& words) {
    const std::string& program = words.at(0);
    std::string script = "source " + ShellQuote(tree_ / ("share/bash-completion/completions/" + program)) +
                         " || exit 3\n"
                         "f=$(complete -p " + program + " | sed -n 's/.* -F \\([^ ]*\\) .*/\\1/p')\n"
                         "[ -n \"$f\" ] || exit 4\n"
                         "cd " + ShellQuote(files_.path()) + "\nCOMP_WORDS=(";
    for (const std::string& w : words) script += ShellQuote(w) + " ";
    script += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\nCOMPREPLY=()\n\"$f\"\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const ProcessResult r = RunProcess({FindProgram("bash"), "--norc", "--noprofile", "-c", script});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    std::set<std::string> offered(lines.begin(), lines.end());
    offered.erase("");
    return offered;
  }

  // What fish offers for a command line, from the installed file of its
  // program (the line's first word); "" when there is no fish.
  std::set<std::string> Fish(const std::string& line) {
    const std::string fish = FindProgram("fish");
    const std::string program = line.substr(0, line.find(' '));
    const ProcessResult r = RunProcess(
        {fish, "--no-config", "-c",
         "cd " + ShellQuote(files_.path()) + "; and source " +
             ShellQuote(tree_ / ("share/fish/vendor_completions.d/" + program + ".fish")) + "; and complete -C " +
             ShellQuote(line)},
        "", {"HOME=" + files_.path()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::set<std::string> words;
    for (const std::string& l : Lines(r.out)) words.insert(l.substr(0, l.find('\t')));
    return words;
  }

  // The options a zsh completion file specifies: each option entry of
  // _arguments, '(exclusions)'{-r,--recursive}'[text]', '--name=[text]:...'
  // or '-g-[text]:...', names the options before its text; a trailing "-"
  // or "+" says how the option's value is attached.
  std::set<std::string> ZshSpecified(const std::string& program) {
    const std::string file = tree_ / ("share/zsh/vendor-completions/_" + program);
    const ProcessResult syntax = RunProcess({FindProgram("zsh"), "-n", file});
    EXPECT_EQ(syntax.exit_code, 0) << syntax.err;
    const std::vector<uint8_t> bytes = ReadFile(file);
    const std::string text(bytes.begin(), bytes.end());
    static const std::regex exclusions("^ *'?\\([^)]*\\)'?");
    static const std::regex name("--?[a-z0-9][a-z0-9-]*");
    std::set<std::string> specified;
    for (const std::string& line : Lines(text)) {
      if (line.rfind("  '", 0) != 0) continue;
      std::string head = std::regex_replace(line, exclusions, "");
      head = head.substr(0, head.find('['));
      for (std::sregex_iterator m(head.begin(), head.end(), name), end; m != end; ++m) {
        std::string option = m->str();
        if (option.size() > 2 && option.back() == '-') option.pop_back();
        specified.insert(option);
      }
    }
    return specified;
  }

  InstalledTree tree_;
  TempDir files_;
  std::set<std::string> options_;  // tova-scan's
};

TEST_F(CompletionTest, BashOffersEveryOptionValuesAndNames) {
  EXPECT_EQ(Bash({"tova-scan", "-"}), options_);
  const std::set<std::string> names = {"sub dir", "subway", "summer.wp"};
  const std::set<std::string> folders = {"sub dir", "subway"};
  struct Case {
    std::vector<std::string> words;
    std::set<std::string> offered;
  };
  const Case cases[] = {
      {{"tova-scan", "--wp"}, {"--wp-version"}},
      {{"tova-scan", "--wp-version", ""}, {"0", "1"}},
      {{"tova-scan", "--wp-version", "=", ""}, {"0", "1"}},  // "=" breaks words in bash
      {{"tova-scan", "--repair-into", "su"}, folders},
      {{"tova-scan", "--repair-into", "=", "su"}, folders},
      {{"tova-scan", "--repair-into=su"}, folders},
      {{"tova-scan", "-r", "su"}, names},
      {{"tova-scan", "--jobs", ""}, {}},
      {{"tova-scan", "--", "-"}, {}},  // a file name now, and there is none such
      {{"tova-scan", "--", "su"}, names},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& w : c.words) shown += "[" + w + "]";
    EXPECT_EQ(Bash(c.words), c.offered) << shown;
  }
}

// tova takes its two file names first and its options after them, a
// donor's name attached to -g; alone, -m, --help or --version. What is
// offered in those places together is the usage text's options.
TEST_F(CompletionTest, BashOffersTovasNamesThenItsOptions) {
  const std::set<std::string> usage = UsageOptions("tova");
  ASSERT_EQ(usage.count("-g"), 1u);
  std::set<std::string> offered = Bash({"tova", "-"});
  const std::set<std::string> after_names = Bash({"tova", "IN.WP", "OUT.WP", "-"});
  offered.insert(after_names.begin(), after_names.end());
  EXPECT_EQ(offered, usage);
  const std::set<std::string> names = {"sub dir", "subway", "summer.wp"};
  struct Case {
    std::vector<std::string> words;
    std::set<std::string> offered;
  };
  const Case cases[] = {
      {{"tova", "su"}, names},
      {{"tova", "IN.WP", "su"}, names},
      {{"tova", "IN.WP", "OUT.WP", ""}, {"-d", "-s", "-g", "-m"}},
      {{"tova", "IN.WP", "OUT.WP", "-gsu"}, {"-gsub dir/", "-gsubway/", "-gsummer.wp"}},
      {{"tova", "IN.WP", "OUT.WP", "-d", "-gsum"}, {"-gsummer.wp"}},
      {{"tova", "IN.WP", "OUT.WP", "-d1F"}, {}},  // hex digits
      {{"tova", "--v"}, {"--version"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& w : c.words) shown += "[" + w + "]";
    EXPECT_EQ(Bash(c.words), c.offered) << shown;
  }
}

TEST_F(CompletionTest, FishOffersEveryOptionAndTheWpVersions) {
  if (FindProgram("fish").empty()) GTEST_SKIP() << "no fish";
  std::set<std::string> long_options;
  for (const std::string& o : options_) {
    if (o.rfind("--", 0) == 0) long_options.insert(o);
  }
  EXPECT_EQ(Fish("tova-scan --"), long_options);
  EXPECT_EQ(Fish("tova-scan --wp-version "), (std::set<std::string>{"0", "1"}));
}

TEST_F(CompletionTest, FishOffersTovasOptionsAndTheDonorsName) {
  if (FindProgram("fish").empty()) GTEST_SKIP() << "no fish";
  EXPECT_EQ(Fish("tova IN.WP OUT.WP -"), UsageOptions("tova"));
  EXPECT_EQ(Fish("tova IN.WP OUT.WP -gsu"), (std::set<std::string>{"-gsub dir/", "-gsubway/", "-gsummer.wp"}));
  EXPECT_EQ(Fish("tova su"), (std::set<std::string>{"sub dir/", "subway/", "summer.wp"}));
}

TEST_F(CompletionTest, ZshReadsItsFileWhichSpecifiesEveryOption) {
  if (FindProgram("zsh").empty()) GTEST_SKIP() << "no zsh";
  EXPECT_EQ(ZshSpecified("tova-scan"), options_);
  EXPECT_EQ(ZshSpecified("tova"), UsageOptions("tova"));
}

}  // namespace
}  // namespace tova::test
