// tova-scan's installed tab completion in bash, fish and zsh: every option
// of the usage text is offered and nothing else, and the option values and
// file names complete as they should.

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
    const ProcessResult help = RunProcess({tree_ / "bin/tova-scan", "--help"});
    ASSERT_EQ(help.exit_code, 0);
    options_ = OptionsInUsage(help.out);
    ASSERT_EQ(options_.count("--wp-version"), 1u) << help.out;
    // Names to complete: a folder with a blank in its name, another, a file.
    ::mkdir((files_ / "sub dir").c_str(), 0755);
    ::mkdir((files_ / "subway").c_str(), 0755);
    WriteFile(files_ / "summer.wp", {});
  }

  // What bash offers for words, the last the one being completed, from the
  // installed completion file through the function it registers.
  std::set<std::string> Bash(const std::vector<std::string>& words) {
    std::string script = "source " + ShellQuote(tree_ / "share/bash-completion/completions/tova-scan") +
                         " || exit 3\n"
                         "f=$(complete -p tova-scan | sed -n 's/.* -F \\([^ ]*\\) .*/\\1/p')\n"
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

  InstalledTree tree_;
  TempDir files_;
  std::set<std::string> options_;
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

TEST_F(CompletionTest, FishOffersEveryOptionAndTheWpVersions) {
  const std::string fish = FindProgram("fish");
  if (fish.empty()) GTEST_SKIP() << "no fish";
  auto offered = [&](const std::string& line) {
    const ProcessResult r = RunProcess({fish, "--no-config", "-c",
                                        "source " + ShellQuote(tree_ / "share/fish/vendor_completions.d/tova-scan.fish") +
                                            "; and complete -C " + ShellQuote(line)},
                                       "", {"HOME=" + files_.path()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::set<std::string> words;
    for (const std::string& l : Lines(r.out)) words.insert(l.substr(0, l.find('\t')));
    return words;
  };
  std::set<std::string> long_options;
  for (const std::string& o : options_) {
    if (o.rfind("--", 0) == 0) long_options.insert(o);
  }
  EXPECT_EQ(offered("tova-scan --"), long_options);
  EXPECT_EQ(offered("tova-scan --wp-version "), (std::set<std::string>{"0", "1"}));
}

TEST_F(CompletionTest, ZshReadsItsFileWhichSpecifiesEveryOption) {
  const std::string zsh = FindProgram("zsh");
  if (zsh.empty()) GTEST_SKIP() << "no zsh";
  const std::string file = tree_ / "share/zsh/vendor-completions/_tova-scan";
  const ProcessResult syntax = RunProcess({zsh, "-n", file});
  EXPECT_EQ(syntax.exit_code, 0) << syntax.err;
  // Each option entry of _arguments: '(exclusions)'{-r,--recursive}'[text]' or
  // '--name=[text]:...': the option names stand before the text.
  const std::vector<uint8_t> bytes = ReadFile(file);
  const std::string text(bytes.begin(), bytes.end());
  static const std::regex exclusions("^ *'?\\([^)]*\\)'?");
  static const std::regex name("--?[a-z0-9][a-z0-9-]*");
  std::set<std::string> specified;
  for (const std::string& line : Lines(text)) {
    if (line.rfind("  '", 0) != 0) continue;
    std::string head = std::regex_replace(line, exclusions, "");
    head = head.substr(0, head.find('['));
    for (std::sregex_iterator m(head.begin(), head.end(), name), end; m != end; ++m) specified.insert(m->str());
  }
  EXPECT_EQ(specified, options_);
}

}  // namespace
}  // namespace tova::test
