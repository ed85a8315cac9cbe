// The EXAMPLES of the manual pages, run as a reader of the page would run
// them: each ``` block of doc/tova.1.scd and doc/tova-scan.1.scd, in bash,
// in a folder of its own that holds a small made-up archive and the
// documents the tova examples name, with the installed programs first on
// PATH. Each command must end with the status the page implies and leave
// the files it is for. A block the page gains, or changes, that this table
// does not know fails the test, so that every example gets its
// expectations.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "install/install_support.h"
#include "support/wp5_builder.h"

namespace tova::test {
namespace {

// tova-scan's exit status where it finds damage in some file, as its page's
// EXIT STATUS says: every archive below holds damaged documents, so each
// scan of it ends with 1, and that is success.
constexpr int kDamageFound = 1;

struct Step {
  std::string command;  // for bash
  int status = 0;
};

struct OutputFile {
  std::string path;
  int lines = -1;  // the lines it must hold; -1: any, but not none
};

struct Example {
  std::string name;   // of its test
  std::string page;   // "tova" or "tova-scan"
  std::string shown;  // the block as the page shows it
  std::vector<int> statuses;          // of the commands run, one each
  std::vector<std::string> expanded;  // the commands run where the block has "...", else none
  std::vector<OutputFile> files;
  std::vector<Step> before = {};  // what the example takes as made, not shown
  bool needs_parallel = false;
};

// The archive of every tova-scan example, in the walk's order (names in
// byte order): sound, damaged and non-WP5 files in nested folders, laid out
// so that each of four shards (places k modulo 4) holds a damaged document.
//   0 1991/budget.wp         text damaged      5 1992/plan.wp    prefix lost
//   1 1991/memo.wp           sound             6 1992/report.wp  text damaged
//   2 1991/notes.txt         no WP5 document   7 1992/typed.wp   no WP5 header,
//   3 1992/letters/draft.wp  header damaged                      text of one
//   4 1992/letters/final.wp  sound             8 README          no WP5 document
constexpr int kArchiveFiles = 9;
constexpr int kArchiveWp5Files = 7;  // named *.wp

const std::vector<Example>& AllExamples() {
  static const std::vector<Example> examples = {
      // tova(1)
      {"OrdinaryWay", "tova", "tova MEMO.WP MEMO.FIX", {0}, {}, {{"MEMO.FIX"}}},
      {"DrasticSurgery", "tova", "tova PLAN.WP PLAN.FIX -d84E", {0}, {}, {{"PLAN.FIX"}}},
      {"DonorsPrefix", "tova", "tova PLAN.WP PLAN.FIX -d84E -gLETTER.WP", {0}, {}, {{"PLAN.FIX"}}},
      {"AnswersFromAScript", "tova", "printf 'y0\\n' | tova NOTE.WP NOTE.FIX", {0}, {}, {{"NOTE.FIX"}}},
      {"DialogOnStandardInput", "tova", "printf 'IN.WP\\n\\no\\n' | tova", {0}, {}, {{"IN.FIX"}}},
      // tova-scan(1)
      {"Triage", "tova-scan", "tova-scan -r ARCHIVE", {kDamageFound}, {}, {}},
      {"Detail", "tova-scan", "tova-scan -r ARCHIVE --detail", {kDamageFound}, {}, {}},
      {"JsonAndCsv",
       "tova-scan",
       "tova-scan -r ARCHIVE --json > report.jsonl\n"
       "tova-scan -r ARCHIVE --csv > report.csv",
       {kDamageFound, kDamageFound},
       {},
       {{"report.jsonl", kArchiveFiles}, {"report.csv", 1 + kArchiveFiles}}},
      // The pipe's status is the merge's.
      {"ListCutByParallel",
       "tova-scan",
       "find ARCHIVE -name '*.wp' -print0 |\n"
       "  parallel --will-cite --pipe --recend '\\0' --block 1M tova-scan --no-progress --files-from - -0 --json |\n"
       "  tova-scan merge report.jsonl -",
       {0},
       {},
       {{"report.jsonl", kArchiveWp5Files}},
       {},
       true},
      {"FourShardsMerged",
       "tova-scan",
       "tova-scan -r ARCHIVE --shard 0/4 --json -o shard-0-of-4.jsonl --repair-into FIXED\n"
       "...\n"
       "tova-scan -r ARCHIVE --shard 3/4 --json -o shard-3-of-4.jsonl --repair-into FIXED\n"
       "tova-scan merge report.jsonl shard-0-of-4.jsonl ... shard-3-of-4.jsonl\n"
       "tova-scan merge manifest.jsonl FIXED/tova-manifest.*-of-4.jsonl",
       {kDamageFound, kDamageFound, kDamageFound, kDamageFound, 0, 0},
       {"tova-scan -r ARCHIVE --shard 0/4 --json -o shard-0-of-4.jsonl --repair-into FIXED",
        // the page's "...": the shards between
        "tova-scan -r ARCHIVE --shard 1/4 --json -o shard-1-of-4.jsonl --repair-into FIXED",
        "tova-scan -r ARCHIVE --shard 2/4 --json -o shard-2-of-4.jsonl --repair-into FIXED",
        "tova-scan -r ARCHIVE --shard 3/4 --json -o shard-3-of-4.jsonl --repair-into FIXED",
        // and the reports between
        "tova-scan merge report.jsonl shard-0-of-4.jsonl shard-1-of-4.jsonl shard-2-of-4.jsonl shard-3-of-4.jsonl",
        "tova-scan merge manifest.jsonl FIXED/tova-manifest.*-of-4.jsonl"},
       {{"shard-0-of-4.jsonl", 3},
        {"shard-3-of-4.jsonl", 2},
        {"report.jsonl", kArchiveFiles},
        {"FIXED/tova-manifest.0-of-4.jsonl"},
        {"FIXED/tova-manifest.3-of-4.jsonl"},
        {"manifest.jsonl"},
        {"FIXED/1991/budget.wp"}}},
      {"HtmlPageOfShards",
       "tova-scan",
       "tova-scan report --html report.html shard-*-of-4.jsonl",
       {0},
       {},
       {{"report.html"}},
       // the reports of the four shards above
       {{"tova-scan -r ARCHIVE --shard 0/4 --json -o shard-0-of-4.jsonl", kDamageFound},
        {"tova-scan -r ARCHIVE --shard 1/4 --json -o shard-1-of-4.jsonl", kDamageFound},
        {"tova-scan -r ARCHIVE --shard 2/4 --json -o shard-2-of-4.jsonl", kDamageFound},
        {"tova-scan -r ARCHIVE --shard 3/4 --json -o shard-3-of-4.jsonl", kDamageFound}}},
      {"Bag",
       "tova-scan",
       "tova-scan -r ARCHIVE --repair-into BAG --bag\n"
       "(cd BAG && sha256sum -c manifest-sha256.txt)",
       {kDamageFound, 0},
       {},
       {{"BAG/bagit.txt"},
        {"BAG/bag-info.txt"},
        {"BAG/manifest-sha256.txt"},
        {"BAG/tagmanifest-sha256.txt"},
        {"BAG/tova-manifest.jsonl"},
        {"BAG/data/1991/budget.wp"}}},
      {"ResumableBatch",
       "tova-scan",
       "tova-scan -r ARCHIVE --json -o run.jsonl --repair-into FIXED --resume",
       {kDamageFound},
       {},
       {{"run.jsonl", kArchiveFiles}, {"FIXED/tova-manifest.jsonl"}, {"FIXED/1992/plan.wp"}}},
      // Each copy lost another sector: together they hold every byte.
      {"CombineCopies",
       "tova-scan",
       "tova-scan combine backup/memo.wp disk2/memo.wp memo.wp -o memo.combined.wp",
       {0},
       {},
       {{"memo.combined.wp"}, {"memo.combined.wp.map"}}},
      // The two copies are found, whatever their folders, and combined.
      {"CopiesFoundAndCombined",
       "tova-scan",
       "tova-scan -r --copies --repair-into FIXED backup disk2",
       {0},
       {},
       {{"FIXED/memo.combined.wp"}, {"FIXED/memo.combined.wp.map"}, {"FIXED/tova-manifest.jsonl"}}},
      // typed.wp is repaired only with --assume-wp5.
      {"RepairIntoAssumingWp5",
       "tova-scan",
       "tova-scan -r ARCHIVE --repair-into FIXED --assume-wp5 --wp-version 1",
       {kDamageFound},
       {},
       {{"FIXED/tova-manifest.jsonl"}, {"FIXED/1991/budget.wp"}, {"FIXED/1992/typed.wp"}}},
  };
  return examples;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// The ``` blocks of a page's EXAMPLES section, as scdoc shows them: a
// backslash takes the character after it as it is.
std::vector<std::string> ExampleBlocks(const std::string& page) {
  std::ifstream in(std::string(TOVA_SOURCE_DIR) + "/doc/" + page + ".1.scd");
  std::vector<std::string> blocks;
  bool examples = false;
  bool inside = false;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) == 0) {
      examples = line == "# EXAMPLES";
      continue;
    }
    if (!examples) continue;
    if (line == "```") {
      if (inside) blocks.push_back(Join(lines));
      inside = !inside;
      lines.clear();
      continue;
    }
    if (!inside) continue;
    std::string shown;
    for (size_t k = 0; k < line.size(); ++k) {
      if (line[k] == '\\' && k + 1 < line.size()) ++k;
      shown += line[k];
    }
    lines.push_back(shown);
  }
  return blocks;
}

// A block's commands: a line that ends with "|", "&&" or "\" goes on on
// the next line.
std::vector<std::string> Commands(const std::string& block) {
  std::vector<std::string> commands;
  bool goes_on = false;
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) {
    if (goes_on) commands.back() += "\n" + line;
    else commands.push_back(line);
    const size_t end = line.find_last_not_of(' ');
    const std::string trimmed = end == std::string::npos ? "" : line.substr(0, end + 1);
    goes_on = trimmed.ends_with("|") || trimmed.ends_with("&&") || trimmed.ends_with("\\");
  }
  return commands;
}

// Whether a command run stands for the page's command: the same, or, where
// the page writes " ... " for the words between, the same on both sides of
// each, with words between.
bool Stands(const std::string& shown, const std::string& run) {
  static const std::string gap = " ... ";
  std::vector<std::string> pieces;
  for (size_t from = 0;;) {
    const size_t next = shown.find(gap, from);
    pieces.push_back(shown.substr(from, next == std::string::npos ? std::string::npos : next - from));
    if (next == std::string::npos) break;
    from = next + gap.size();
  }
  if (pieces.size() == 1) return shown == run;
  if (!run.starts_with(pieces.front() + " ")) return false;
  size_t at = pieces.front().size();  // the blank after the words matched
  for (size_t k = 1; k + 1 < pieces.size(); ++k) {
    const size_t found = run.find(" " + pieces[k] + " ", at + 1);
    if (found == std::string::npos) return false;
    at = found + 1 + pieces[k].size();
  }
  const std::string last = " " + pieces.back();
  return run.ends_with(last) && run.size() - last.size() > at;
}

// Whether the runs are the page's commands with each "..." line expanded
// to at least one run.
bool Expands(const std::vector<std::string>& shown, size_t s, const std::vector<std::string>& runs, size_t r) {
  if (s == shown.size()) return r == runs.size();
  if (shown[s] == "...") {
    for (size_t taken = r + 1; taken <= runs.size(); ++taken) {
      if (Expands(shown, s + 1, runs, taken)) return true;
    }
    return false;
  }
  return r < runs.size() && Stands(shown[s], runs[r]) && Expands(shown, s + 1, runs, r + 1);
}

// The commands an example runs, each with its status.
std::vector<Step> Runs(const Example& e) {
  const std::vector<std::string> commands = e.expanded.empty() ? Commands(e.shown) : e.expanded;
  std::vector<Step> runs;
  for (size_t k = 0; k < commands.size(); ++k) {
    runs.push_back({commands[k], k < e.statuses.size() ? e.statuses[k] : -1});
  }
  return runs;
}

std::string Listed(const std::vector<std::string>& blocks) {
  std::string text;
  for (const std::string& b : blocks) text += "\n---\n" + b;
  return text;
}

// Every example of each page is one this test knows, and the test knows no
// example the pages no longer hold.
TEST(ManualExamples, EveryExampleOfThePagesHasItsExpectations) {
  for (const std::string page : {"tova", "tova-scan"}) {
    SCOPED_TRACE(page);
    const std::vector<std::string> blocks = ExampleBlocks(page);
    EXPECT_FALSE(blocks.empty());
    std::vector<std::string> known;
    for (const Example& e : AllExamples()) {
      if (e.page == page) known.push_back(e.shown);
    }
    for (const std::string& block : blocks) {
      EXPECT_NE(std::find(known.begin(), known.end(), block), known.end())
          << "the page's example has no expectations in this test:\n" << block;
    }
    for (const std::string& example : known) {
      EXPECT_NE(std::find(blocks.begin(), blocks.end(), example), blocks.end())
          << "the page no longer shows this example:\n" << example << "\nits examples:" << Listed(blocks);
    }
  }
}

// Each example runs its commands as the page shows them, a "..." of the
// page standing for the commands the table spells out, and has a status
// for each.
TEST(ManualExamples, TheRunsAreThePagesCommands) {
  for (const Example& e : AllExamples()) {
    SCOPED_TRACE(e.shown);
    if (e.expanded.empty()) {
      EXPECT_EQ(e.shown.find("..."), std::string::npos) << "the table spells out what its ... stands for";
    } else {
      EXPECT_TRUE(Expands(Commands(e.shown), 0, e.expanded, 0));
    }
    EXPECT_EQ(e.statuses.size(), Runs(e).size());
  }
  // The expansion itself: a line of "..." is one command or more, and
  // " ... " in a line stands for the words between.
  EXPECT_TRUE(Expands({"a 0", "...", "a 2"}, 0, {"a 0", "a 1", "a 2"}, 0));
  EXPECT_FALSE(Expands({"a 0", "...", "a 1", "a 2"}, 0, {"a 0", "a 1", "a 2"}, 0));
  EXPECT_FALSE(Expands({"a 0", "a 2"}, 0, {"a 0", "a 1", "a 2"}, 0));
  EXPECT_TRUE(Stands("m r s0 ... s3", "m r s0 s1 s2 s3"));
  EXPECT_FALSE(Stands("m r s0 ... s3", "m r s0 s1 s2"));
  EXPECT_FALSE(Stands("m r s0 ... s3", "m r s0 s3"));
  EXPECT_TRUE(Stands("a ... b ... c", "a x b y c"));
  EXPECT_FALSE(Stands("a ... b ... c", "a x c"));
}

// A document of words, with an index chain as a word processor writes it.
Bytes Letter(const std::string& words) {
  return IndexedDocument(Repeat(Text("Dear Archivist, " + words + " was kept in the drawer for years.\n"), 6));
}

// The same with the length word of a code in the middle of its text broken.
Bytes DamagedLetter(const std::string& words) {
  const Bytes sentence = Text("The minutes of the meeting on " + words + " were read and agreed.\n");
  Bytes code = VarCode(0xD1, 1, Bytes(8, 0));
  SetWord(code, 2, 0x5A5A);
  return IndexedDocument(Cat({Repeat(sentence, 3), code, Repeat(sentence, 3)}));
}

void MakeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

// The archive of the tova-scan examples and the documents of the tova ones.
void MakeFiles(const TempDir& dir) {
  for (const char* folder : {"ARCHIVE", "ARCHIVE/1991", "ARCHIVE/1992", "ARCHIVE/1992/letters"}) {
    MakeFolder(dir / folder);
  }
  WriteFile(dir / "ARCHIVE/1991/budget.wp", DamagedLetter("the budget"));
  WriteFile(dir / "ARCHIVE/1991/memo.wp", Letter("the memo"));
  WriteFile(dir / "ARCHIVE/1991/notes.txt", Text("Notes for the archive, typed as plain text.\n"));
  Bytes draft = Letter("the draft");
  draft[1] = 'w';  // two signature bytes of the header lost
  draft[2] = 'p';
  WriteFile(dir / "ARCHIVE/1992/letters/draft.wp", draft);
  WriteFile(dir / "ARCHIVE/1992/letters/final.wp", Letter("the final letter"));
  WriteFile(dir / "ARCHIVE/1992/plan.wp", LostPrefixDocument(2126, 3000));
  WriteFile(dir / "ARCHIVE/1992/report.wp", DamagedLetter("the report"));
  // A header of no WP5 document before a document's text, as a program
  // that knew no better might have written one.
  Bytes typed = Header(16);
  for (size_t k = 0; k < 4; ++k) typed[k] = static_cast<uint8_t>("TYPE"[k]);
  for (size_t k = 8; k < 16; ++k) typed[k] = 0;
  WriteFile(dir / "ARCHIVE/1992/typed.wp", Cat({typed, Repeat(Text("Typed on another machine and kept.\n"), 6)}));
  WriteFile(dir / "ARCHIVE/README", Text("What the archive holds.\n"));

  WriteFile(dir / "MEMO.WP", DamagedLetter("the memo"));
  // A prefix lost, its header's signature damaged: the text starts at 0x84E.
  Bytes plan = Cat({Header(0x84E), Bytes(0x84E - 16, 0), Repeat(Text("The plan of the year, its text at 84E.\n"), 8)});
  plan[1] = 0;
  WriteFile(dir / "PLAN.WP", plan);
  WriteFile(dir / "LETTER.WP", Letter("a healthy letter"));
  // No WP5 header at all: tova asks whether it is one, and which version.
  Bytes note = Letter("the note");
  for (size_t k = 0; k < 4; ++k) note[k] = 0;
  note[8] = 0;
  note[9] = 0;
  WriteFile(dir / "NOTE.WP", note);
  WriteFile(dir / "IN.WP", Letter("the dialog"));

  // Three copies of one memo, each with another sector wiped.
  MakeFolder(dir / "backup");
  MakeFolder(dir / "disk2");
  const Bytes memo =
      IndexedDocument(Repeat(Text("Minutes of the board, kept on three floppies of which none is whole.\n"), 40));
  const std::pair<std::string, size_t> copies[] = {{"backup/memo.wp", 512}, {"disk2/memo.wp", 1024}, {"memo.wp", 1536}};
  for (const auto& [name, sector] : copies) {
    Bytes copy = memo;
    std::fill(copy.begin() + static_cast<std::ptrdiff_t>(sector), copy.begin() + static_cast<std::ptrdiff_t>(sector + 512), 0);
    WriteFile(dir / name, copy);
  }
}

int LinesIn(const std::string& path) {
  std::ifstream in(path);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

class ManualExampleTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override { ASSERT_TRUE(tree_.ok()) << tree_.result().out << tree_.result().err; }

  // command in bash, in the folder of the example, the installed programs
  // first on PATH, with no standard input.
  ProcessResult Bash(const std::string& command) {
    const char* path = std::getenv("PATH");
    const std::string script = "cd " + ShellQuote(dir_.path()) + " || exit 99\n" + command + "\n";
    return RunProcess({FindProgram("bash"), "--norc", "--noprofile", "-c", script}, "",
                      {"PATH=" + (tree_ / "bin") + ":" + (path ? path : "/usr/bin:/bin"), "HOME=" + dir_.path()});
  }

  void RunAll(const std::vector<Step>& runs) {
    for (const Step& step : runs) {
      const ProcessResult r = Bash(step.command);
      EXPECT_EQ(r.exit_code, step.status) << step.command << "\n" << r.out << r.err;
    }
  }

  InstalledTree tree_;
  TempDir dir_;
};

TEST_P(ManualExampleTest, EndsWithTheStatusThePageImpliesAndLeavesItsFiles) {
  const Example& e = AllExamples().at(GetParam());
  SCOPED_TRACE(e.shown);
  if (e.needs_parallel && FindProgram("parallel").empty()) GTEST_SKIP() << "no GNU parallel";
  ASSERT_FALSE(FindProgram("bash").empty());
  ASSERT_NO_FATAL_FAILURE(MakeFiles(dir_));
  RunAll(e.before);
  RunAll(Runs(e));
  for (const OutputFile& f : e.files) {
    const std::string path = dir_ / f.path;
    ASSERT_TRUE(PathExists(path)) << f.path;
    if (f.lines < 0) EXPECT_GT(LinesIn(path), 0) << f.path;
    else EXPECT_EQ(LinesIn(path), f.lines) << f.path;
  }
}

std::string NameOf(const ::testing::TestParamInfo<size_t>& info) { return AllExamples().at(info.param).name; }

INSTANTIATE_TEST_SUITE_P(Pages, ManualExampleTest, ::testing::Range<size_t>(0, AllExamples().size()), NameOf);

}  // namespace
}  // namespace tova::test
