// The dialog of a start without file names: through pipes, as a script
// answers it, and in a real terminal (tmux) with its pick list.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/tmux_session.h"
#include "support/wp5_builder.h"

namespace tova {
namespace {

using test::AllEntriesIn;
using test::Bytes;
using test::ReadFile;
using test::Row;
using test::ShellQuote;
using test::RunProcess;
using test::TempDir;
using test::TmuxSession;
using test::WriteFile;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::PathExists(test::TovaBinary())) GTEST_SKIP() << "no tova binary";
    WriteFile(dir_ / "IN.WP", doc_);
  }
  // tova started in the folder with the given arguments, keys on stdin.
  test::ProcessResult Tova(const std::string& keys, const std::string& arguments = "") {
    return RunProcess({"/bin/sh", "-c", "cd " + ShellQuote(dir_.path()) + " && exec " + test::TovaBinary() + " " + arguments},
                      keys);
  }

  TempDir dir_;
  Bytes doc_ = test::Document(test::Text("a sound text"), 16);
};

TEST_F(DialogTest, ScriptRepairsInputIntoTheProposedName) {
  for (const std::string arguments : {"", "-m"}) {
    SCOPED_TRACE("arguments '" + arguments + "'");
    ::unlink((dir_ / "IN.FIX").c_str());
    auto r = Tova("IN.WP\n\no\n", arguments);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFile(dir_ / "IN.FIX"), doc_);
    EXPECT_NE(r.err.find("Input File Name: IN.WP\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Output File Name: IN.FIX\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(O)rdinary Way or (D)rasticSurgery?  [O] O\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Working.\nDONE\n"), std::string::npos) << r.out;
  }
}

// A Linux name has its own letter case: a typed name keeps it, is found in
// another case only when it names no file as typed, and the proposed
// output follows it.
TEST_F(DialogTest, TypedNamesKeepTheirCaseAndAreFoundWhateverTheirCase) {
  auto r = Tova("in.wp\n\n\n");  // Enter keeps the proposed name and the Ordinary Way
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Input File Name: in.wp\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Output File Name: in.fix\n"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "in.fix"), doc_);
  EXPECT_EQ(AllEntriesIn(dir_.path()), (std::vector<std::string>{"IN.WP", "in.fix"}));
}

// Of two names that differ only in case, the one typed is the one repaired.
TEST_F(DialogTest, TheNameTypedIsTheFileRepaired) {
  const Bytes damaged = test::Document(test::Cat({test::Text("damaged"), Bytes{0xC8}, test::Text(" text")}), 16);
  WriteFile(dir_ / "Memo.wp", doc_);
  WriteFile(dir_ / "memo.WP", damaged);
  auto r = Tova("memo.WP\n\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Output File Name: memo.FIX\n"), std::string::npos) << r.err;
  ASSERT_EQ(Tova("", "memo.WP CMD.WP").exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "memo.FIX"), ReadFile(dir_ / "CMD.WP"));
  EXPECT_NE(ReadFile(dir_ / "memo.FIX"), doc_);
}

// A name in UTF-8, or with bytes that are no UTF-8, is used byte for byte.
TEST_F(DialogTest, NamesBeyondAsciiAreUsedAsTheyAre) {
  for (const std::string name : {"B\xc3\xbcrgerbrief", "latin\xfc"}) {
    SCOPED_TRACE(name);
    WriteFile(dir_ / (name + ".wp"), doc_);
    auto r = Tova(name + ".wp\n\n\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Output File Name: " + name + ".fix\n"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir_ / (name + ".fix")), doc_);
  }
}

// A refused input is named in its message as it was typed, not as it was
// found on disk.
TEST_F(DialogTest, TheMessageQuotesTheNameAsTyped) {
  ASSERT_EQ(::mkfifo((dir_ / "Pipe.WP").c_str(), 0644), 0);
  auto r = Tova("pipe.wp\n\n\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("FATAL ERROR: Problem opening input file\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tova: cannot open 'pipe.wp': "), std::string::npos) << r.err;
}

TEST_F(DialogTest, GivingUpEndsWithZeroAndCreatesNothing) {
  struct Case {
    const char* what;
    std::string keys;
    std::string question;
  };
  const Case cases[] = {
      // Enter keeps "*.*": the names are listed, the name emptied, and
      // Enter at the empty prompt asks.
      {"no file name", "\n\nn", "No file name. Y to try again, N to quit  [Y] N\n"},
      {"file not found", "NONE.WP\nn", "File not found. Try again? [Y] N\n"},
      {"same file", "IN.WP\n./in.wp\nn", "Files must be different. Try Again? [Y] N\n"},
  };
  for (const Case& c : cases) {
    auto r = Tova(c.keys);
    EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.question), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(AllEntriesIn(dir_.path()), std::vector<std::string>{"IN.WP"}) << c.what;
  }
}

TEST_F(DialogTest, TryingAgainKeepsTheRejectedNameAsThePreset) {
  auto r = Tova("NONE.WP\ny\nIN.WP\n\no\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "IN.FIX"), doc_);
}

TEST_F(DialogTest, WildcardInLineModeListsTheNames) {
  WriteFile(dir_ / "OTHER.WP", doc_);
  WriteFile(dir_ / "notes.txt", {1});
  ::mkdir((dir_ / "sub").c_str(), 0755);
  auto r = Tova("*.wp\nOTHER.WP\n\no\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("\n../\nsub/\nIN.WP\nOTHER.WP\nInput File Name: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("notes.txt"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "OTHER.FIX"), doc_);
}

TEST_F(DialogTest, DrasticSurgeryWithADonorMatchesTheCommandLine) {
  Bytes donor = test::Document(test::Text("donor"), 40);
  donor[20] = 0x77;
  WriteFile(dir_ / "DONOR.WP", donor);
  // D, a donor, then the offer of the input's own pointer.
  auto dialog = Tova("IN.WP\nOUT.WP\ndyDONOR.WP\ny");
  EXPECT_EQ(dialog.exit_code, 0) << dialog.err;
  auto command_line = Tova("y", "IN.WP CMD.WP -d -gDONOR.WP");
  EXPECT_EQ(command_line.exit_code, 0) << command_line.err;
  EXPECT_EQ(ReadFile(dir_ / "OUT.WP"), ReadFile(dir_ / "CMD.WP"));
  EXPECT_EQ(ReadFile(dir_ / "OUT.WP"), test::Cat({Bytes(donor.begin(), donor.begin() + 40), test::Text("a sound text")}));
}

TEST_F(DialogTest, KeyboardInputThatEndsEndsTheDialog) {
  auto r = Tova("IN.WP\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("keyboard input ended"), std::string::npos) << r.err;
  EXPECT_EQ(AllEntriesIn(dir_.path()), std::vector<std::string>{"IN.WP"});
}

// The whole dialog in a real terminal, its pick list included.
class DialogTmuxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped()) return;
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux not installed";
  }
  std::string Command(const std::string& arguments = "") {
    return "cd " + ShellQuote(dir_.path()) + " && " + test::TovaBinary() + " " + arguments;
  }
};

TEST_F(DialogTmuxTest, PickListChoosesTheInputAndTheRunMatchesTheCommandLine) {
  WriteFile(dir_ / "ALPHA.WP", doc_);
  ::mkdir((dir_ / "Sub").c_str(), 0755);
  TmuxSession tmux(Command());
  ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});  // "*.*" opens the list
  ASSERT_TRUE(tmux.WaitForText(" IN.WP ")) << tmux.last_capture();
  const std::string screen = tmux.Capture();
  // Interior columns 25 to 55 from row 5, the frame in column 24 (the
  // console text to its left is ASCII, a cell a byte).
  EXPECT_EQ(Row(screen, 5).substr(23, 8), "│ ../ ") << screen;
  EXPECT_EQ(Row(screen, 6).substr(23, 9), "│ Sub/ ") << screen;
  EXPECT_EQ(Row(screen, 7).substr(23, 13), "│ ALPHA.WP ") << screen;
  EXPECT_NE(Row(screen, 4).find("═ " + dir_.path() + "/*.* ═"), std::string::npos) << screen;
  tmux.SendKeys({"i"});  // the first name that starts with i
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("IN.WP")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});  // the chosen name
  ASSERT_TRUE(tmux.WaitForText("Output File Name:")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});  // the proposed IN.FIX
  ASSERT_TRUE(tmux.WaitForText("(O)rdinary Way or (D)rasticSurgery?  [O]")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  ASSERT_EQ(RunProcess({test::TovaBinary(), dir_ / "IN.WP", dir_ / "CMD.WP"}).exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "IN.FIX"), ReadFile(dir_ / "CMD.WP"));
}

TEST_F(DialogTmuxTest, MonochromeAloneRunsTheDialogWithoutColours) {
  TmuxSession tmux(Command("-m"));
  ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
  const std::string styled = tmux.CaptureWithAttributes();
  EXPECT_EQ(styled.find("\x1b[44m"), std::string::npos) << styled;
  tmux.SendText("in.wp");
  ASSERT_TRUE(tmux.WaitForText("Input File Name: in.wp")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Output File Name: in.fix")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "o"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(dir_ / "in.fix"), doc_);
}

TEST_F(DialogTmuxTest, EscInThePickListThenNoFileNameThenQuit) {
  TmuxSession tmux(Command());
  ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
  tmux.SendKeys({"Escape"});  // Esc keeps "*.*": the list opens
  ASSERT_TRUE(tmux.WaitForText(" IN.WP ")) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Input File Name:")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("No file name. Y to try again, N to quit  [Y]")) << tmux.last_capture();
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  EXPECT_EQ(tmux.Capture().find("╒"), std::string::npos) << tmux.last_capture();
  EXPECT_EQ(AllEntriesIn(dir_.path()), std::vector<std::string>{"IN.WP"});
}

// The folder holds a healthy Memo.wp and a damaged memo.WP, which DOS would
// have called one name: the pick list shows both, and the one chosen is the
// one repaired.
TEST_F(DialogTmuxTest, ThePickListHandsBackTheEntryChosen) {
  const Bytes damaged = test::Document(test::Cat({test::Text("damaged"), Bytes{0xC8}, test::Text(" text")}), 16);
  WriteFile(dir_ / "Memo.wp", doc_);
  WriteFile(dir_ / "memo.WP", damaged);
  TmuxSession tmux(Command(), 80, 24);
  ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
  tmux.SendText("*.wp");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText(" memo.WP ")) << tmux.last_capture();
  const std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 7).substr(23, 12), "│ Memo.wp ") << screen;
  EXPECT_EQ(Row(screen, 8).substr(23, 12), "│ memo.WP ") << screen;
  tmux.SendKeys({"Down", "Down", "Down", "Enter"});  // .., IN.WP, Memo.wp, memo.WP
  ASSERT_TRUE(tmux.WaitForText("memo.WP", 5000)) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("memo.FIX")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  ASSERT_EQ(RunProcess({test::TovaBinary(), dir_ / "memo.WP", dir_ / "CMD.WP"}).exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "memo.FIX"), ReadFile(dir_ / "CMD.WP"));
  EXPECT_NE(ReadFile(dir_ / "memo.FIX"), doc_);
}

// A UTF-8 name is shown and typed as characters, and the output takes it
// byte for byte; a name with a byte that is no UTF-8 shows U+FFFD there and
// is used with its own bytes.
TEST_F(DialogTmuxTest, NamesBeyondAsciiAreShownAndUsedAsCharacters) {
  WriteFile(dir_ / "B\xc3\xbcrgerbrief.wp", doc_);
  WriteFile(dir_ / "latin\xfc.wp", doc_);
  TmuxSession tmux(Command(), 80, 24);
  ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText(" B\xc3\xbcrgerbrief.wp ")) << tmux.last_capture();
  EXPECT_NE(tmux.Capture().find(" latin\xef\xbf\xbd.wp "), std::string::npos) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  // Typed: one character a key, and Backspace takes a whole one.
  tmux.SendText("B\xc3\xbcrgerbrief.wp\xc3\xa4");
  tmux.SendKeys({"BSpace"});
  ASSERT_TRUE(tmux.WaitForText("Input File Name: B\xc3\xbcrgerbrief.wp")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Output File Name: B\xc3\xbcrgerbrief.fix")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(dir_ / "B\xc3\xbcrgerbrief.fix"), doc_);

  TmuxSession latin(Command(), 80, 24);
  ASSERT_TRUE(latin.WaitForText("Input File Name: *.*")) << latin.last_capture();
  latin.SendText("l*.wp");
  latin.SendKeys({"Enter"});
  ASSERT_TRUE(latin.WaitForText(" latin\xef\xbf\xbd.wp ")) << latin.last_capture();
  latin.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(latin.WaitForText("latin\xef\xbf\xbd.wp")) << latin.last_capture();
  latin.SendKeys({"Enter"});
  ASSERT_TRUE(latin.WaitForText("Output File Name: ")) << latin.last_capture();
  latin.SendKeys({"Enter", "Enter"});
  EXPECT_EQ(latin.WaitForExit(), 0) << latin.Capture();
  EXPECT_EQ(ReadFile(dir_ / "latin\xfc.fix"), doc_);
}

// The prompt has the keys of a Unix line: Ctrl-U empties the field, and
// what is typed then is the whole name.
TEST_F(DialogTmuxTest, CtrlUThenANameIsJustThatName) {
  TmuxSession tmux(Command(), 80, 24);
  ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
  tmux.SendKeys({"Left", "C-u"});
  tmux.SendText("IN.WP");
  ASSERT_TRUE(tmux.WaitForText("Input File Name: IN.WP ")) << tmux.last_capture();
  EXPECT_EQ(tmux.Capture().find("*.*IN.WP"), std::string::npos) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Output File Name: IN.FIX")) << tmux.last_capture();
  tmux.SendKeys({"C-a", "C-k"});
  tmux.SendText("OUT.WP");
  ASSERT_TRUE(tmux.WaitForText("Output File Name: OUT.WP ")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(dir_ / "OUT.WP"), doc_);
  // The dialog's run names its copy on the console as the command line's does.
  EXPECT_TRUE(tmux.WaitForText("DONE\nRepaired copy: OUT.WP (no repairs)\n")) << tmux.last_capture();
}

// A name too long for the pick list's row is cut in its middle with a mark
// (… in UTF-8, ~ on a terminal without it), so that names that differ
// towards their end still differ on the screen.
TEST_F(DialogTmuxTest, ALongNameInThePickListIsCutWithAMark) {
  for (const char* name : {"quarterly-report-to-the-board-january.wp", "quarterly-report-to-the-board-february.wp"}) {
    WriteFile(dir_ / name, doc_);
  }
  const struct {
    const char* what;
    std::vector<std::string> environment;
    std::string february;
    std::string january;
  } cases[] = {
      {"UTF-8", {}, "│ quarterly-repo\u2026ard-february.wp│", "│ quarterly-repo\u2026oard-january.wp│"},
      {"the C locale", {"LC_ALL=C"}, "x quarterly-repo~ard-february.wp", "x quarterly-repo~oard-january.wp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession tmux(Command(), 80, 24, c.environment);
    ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText(c.february)) << tmux.last_capture();
    EXPECT_NE(tmux.Capture().find(c.january), std::string::npos) << tmux.last_capture();
    tmux.SendKeys({"Escape", "Enter", "n"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  }
}

// Ctrl-C at a question ends the run with the screen as a normal end
// leaves it: the message window gone, the title block kept, and a line
// that says nothing was written.
TEST_F(DialogTmuxTest, CtrlCLeavesTheTitleBlockAndNoWindow) {
  TmuxSession tmux("trap : INT; " + Command() + "; echo after-exit $?", 80, 24);
  ASSERT_TRUE(tmux.WaitForText("Input File Name: *.*")) << tmux.last_capture();
  tmux.SendKeys({"C-c"});
  ASSERT_TRUE(tmux.WaitForText("after-exit 130")) << tmux.last_capture();
  const std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 1), "TOVA -- The Mendwell For WPerf5.x Version 3.0") << screen;
  EXPECT_EQ(screen.find("╒"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Input File Name"), std::string::npos) << screen;
  EXPECT_EQ(Row(screen, 7), "tova: interrupted; nothing written") << screen;
  EXPECT_NE(Row(screen, 8).find("after-exit 130"), std::string::npos) << screen;
  EXPECT_EQ(AllEntriesIn(dir_.path()), std::vector<std::string>{"IN.WP"});
}

}  // namespace
}  // namespace tova
