// The start of text picked in the hex view of the real binary, in a real
// terminal (tmux): keys move the cursor (WordStar control keys included),
// the offered digits are accepted or edited, the backward search question
// is answered, and the output is the one that -dHEX gives for that start.

#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/tmux_session.h"
#include "support/wp5_builder.h"

namespace tova {
namespace {

using test::Bytes;
using test::ReadFile;
using test::Row;
using test::TempDir;
using test::TmuxSession;
using test::WriteFile;

const char kHint[] = "Press [ESC] when cursor is at doc start";

// A damaged document whose pointer names no place in it: no offer, the view
// opens at once. Its header ends in zero bytes, which end a backward
// search; the text after it can all be saved.
Bytes Damaged(size_t text_size) {
  Bytes text;
  for (size_t i = 0; i < text_size; ++i) text.push_back(static_cast<uint8_t>("the text of the document. "[i % 26]));
  return test::Cat({test::Header(-7), text});
}

class HexViewTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux not installed";
    if (!test::PathExists(test::TovaBinary())) GTEST_SKIP() << "no tova binary";
  }
  std::string Command(const std::string& arguments) { return test::TovaBinary() + " " + arguments; }
  // Run in the folder, so that the console names the files as BAD.DOC and
  // GOOD.DOC, and its lines fit the terminal.
  std::string CommandInFolder(const std::string& arguments) {
    return "cd " + test::ShellQuote(dir_.path()) + " && " + Command(arguments);
  }
  // The output of a run with the start given as hex digits.
  Bytes WithDigits(const std::string& digits) {
    const std::string out = dir_ / "DIGITS.DOC";
    const test::ProcessResult r = test::RunProcess({test::TovaBinary(), in_, out, "-d" + digits});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFile(out);
  }

  TempDir dir_;
  std::string in_ = dir_ / "BAD.DOC";
  std::string out_ = dir_ / "GOOD.DOC";
};

TEST_F(HexViewTerminalTest, ThePickedStartGivesWhatItsDigitsGive) {
  WriteFile(in_, Damaged(3000));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"));
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 2).rfind("│000000   FF 57 50 43 F9 FF FF FF", 0), 0u) << screen;
  // Ctrl-C pages down and Ctrl-R back, Ctrl-Z and Ctrl-X go down, Ctrl-D
  // right: in the view they are keys, not signals.
  tmux.SendKeys({"C-c", "C-r", "C-z", "Down", "C-d", "C-d", "Right"});
  ASSERT_TRUE(tmux.WaitForText("Offset 00000023")) << tmux.last_capture();
  EXPECT_EQ(tmux.CursorColumn(), 63);  // column 63 of the view's row 3
  EXPECT_EQ(tmux.CursorRow(), 3);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000023")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Search backward for codes to save? [Y]")) << tmux.last_capture();
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForText("DONE")) << tmux.last_capture();
  EXPECT_EQ(tmux.last_capture().find(kHint), std::string::npos) << "the view has gone";
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  EXPECT_EQ(ReadFile(out_), WithDigits("23"));
}

TEST_F(HexViewTerminalTest, EditedDigitsAndTheBackwardSearch) {
  WriteFile(in_, Damaged(3000));
  const std::string donor = dir_ / "DONOR.DOC";
  WriteFile(donor, test::Document(test::Text("donor"), 40));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d -g" + donor));
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000000")) << tmux.last_capture();
  tmux.SendText("1f4");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Search backward for codes to save? [Y]")) << tmux.last_capture();
  // Yes: the search walks back over the text to the header's last byte.
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  const Bytes out = ReadFile(out_);
  const test::ProcessResult r =
      test::RunProcess({test::TovaBinary(), in_, dir_ / "DIGITS.DOC", "-d10", "-g" + donor});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(out, ReadFile(dir_ / "DIGITS.DOC"));
  EXPECT_EQ(out.size(), 40u + 3000u);
}

TEST_F(HexViewTerminalTest, AnOffsetPastTheEndIsRefusedAndTheViewComesBack) {
  WriteFile(in_, Damaged(100));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"));
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"Down", "Right", "Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000011")) << tmux.last_capture();
  tmux.SendText("FFFFFFFF");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Hex value impossibly large. Try again")) << tmux.last_capture();
  // After 1.5 seconds: the view, its cursor on the first byte of row 1.
  ASSERT_TRUE(tmux.WaitForText("Offset 00000000", 4000)) << tmux.last_capture();
  EXPECT_EQ(tmux.Capture().find("Try again"), std::string::npos) << tmux.last_capture();
  EXPECT_EQ(tmux.CursorColumn(), 60);
  EXPECT_EQ(tmux.CursorRow(), 1);
  tmux.SendKeys({"End", "Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 0000000F")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(out_), WithDigits("F"));
}

TEST_F(HexViewTerminalTest, FindAndHelp) {
  Bytes input = Damaged(5000);
  const std::string word = "NEEDLE";
  std::copy(word.begin(), word.end(), input.begin() + 4000);
  WriteFile(in_, input);
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"));
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"F1"});
  ASSERT_TRUE(tmux.WaitForText("Ctrl-Q 0 to 9             go to marker 0 to 9")) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"C-q", "C-f"});
  ASSERT_TRUE(tmux.WaitForText("Search for: ")) << tmux.last_capture();
  tmux.SendText("needle");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Options: ")) << tmux.last_capture();
  tmux.SendText("u");
  tmux.SendKeys({"Enter"});
  // The line of the match (4000 is FA0 in hex) comes to row 1.
  ASSERT_TRUE(tmux.WaitForText("│000FA0   ")) << tmux.last_capture();
  EXPECT_EQ(Row(tmux.Capture(), 2).rfind("│000FA0   4E 45 45 44 4C 45", 0), 0u) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000FA0")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(out_), WithDigits("FA0"));
}

// Ctrl-C is a key in the view and the terminal's signal again at the
// questions after it.
TEST_F(HexViewTerminalTest, CtrlCAtTheOfferedDigitsEndsTheRun) {
  WriteFile(in_, Damaged(3000));
  // The shell that waits for the run must outlive the key, as an
  // interactive shell does.
  TmuxSession tmux("trap : INT; " + Command(in_ + " " + out_ + " -d"));
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"C-c"});
  ASSERT_TRUE(tmux.WaitForText("│000140   ")) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000140")) << tmux.last_capture();
  tmux.SendKeys({"C-c"});
  EXPECT_EQ(tmux.WaitForExit(), 128 + 2) << tmux.Capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  EXPECT_FALSE(test::PathExists(out_));
}

// The input is opened once and handed on: its name removed while the view
// shows it takes nothing away from the run.
TEST_F(HexViewTerminalTest, AnInputRemovedDuringTheViewIsStillTheFileRepaired) {
  WriteFile(in_, Damaged(100));
  const Bytes expected = WithDigits("0");
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"));
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  ASSERT_EQ(::unlink(in_.c_str()), 0);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept)")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(6000), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(out_), expected);
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
}

TEST_F(HexViewTerminalTest, AFileCutShortDuringTheViewSelectsNothing) {
  WriteFile(in_, Damaged(4 << 20));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"));
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  ASSERT_EQ(::truncate(in_.c_str(), 100), 0);
  tmux.SendKeys({"C-q", "c"});  // the end of the file: read, and found missing
  ASSERT_TRUE(tmux.WaitForText("No hex value selected")) << tmux.last_capture();
  EXPECT_EQ(tmux.WaitForExit(6000), 1);
  EXPECT_FALSE(test::PathExists(out_));
}

TEST_F(HexViewTerminalTest, ASmallerFullScreenShowsFewerRows) {
  WriteFile(in_, Damaged(3000));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"), 80, 21);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  const std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 18).rfind("│000100", 0), 0u) << screen;  // 17 rows: 0 to 100
  EXPECT_EQ(Row(screen, 19).rfind("╘═", 0), 0u) << screen;
  EXPECT_NE(Row(screen, 20).find(kHint), std::string::npos) << screen;
  tmux.SendKeys({"PageDown", "Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000100")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
}

// Find puts the cursor on the match, so that Esc offers the match's own
// offset; the bottom row says "Not found" for a text that is nowhere.
TEST_F(HexViewTerminalTest, FindThenEscOffersTheMatchesOffset) {
  Bytes input = Damaged(5000);
  const std::string word = "NEEDLE";
  std::copy(word.begin(), word.end(), input.begin() + 4005);
  WriteFile(in_, input);
  TmuxSession tmux(CommandInFolder("BAD.DOC GOOD.DOC -d"), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  EXPECT_NE(Row(tmux.Capture(), 24).find("F1: help   q, Ctrl-K Q or F10: leave without a start"), std::string::npos)
      << tmux.last_capture();
  tmux.SendKeys({"C-q", "f"});
  ASSERT_TRUE(tmux.WaitForText("Search for: ")) << tmux.last_capture();
  tmux.SendText("nowhere");
  tmux.SendKeys({"Enter", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("Not found")) << tmux.last_capture();
  tmux.SendKeys({"C-q", "f"});
  ASSERT_TRUE(tmux.WaitForText("Search for: nowhere")) << tmux.last_capture();
  tmux.SendKeys({"C-u"});
  tmux.SendText("NEEDLE");
  tmux.SendKeys({"Enter", "Enter"});
  // 4005 is FA5 in hex: its line comes to row 1, the cursor on its byte.
  ASSERT_TRUE(tmux.WaitForText("Offset 00000FA5")) << tmux.last_capture();
  EXPECT_EQ(Row(tmux.Capture(), 2).rfind("│000FA0   ", 0), 0u) << tmux.last_capture();
  EXPECT_EQ(tmux.Capture().find("Not found"), std::string::npos) << tmux.last_capture();
  EXPECT_EQ(tmux.CursorColumn(), 60 + 5);
  EXPECT_EQ(tmux.CursorRow(), 1);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000FA5")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForText("Repaired copy: GOOD.DOC (Drastic Surgery from offset 00000FA5)")) << tmux.last_capture();
  EXPECT_EQ(ReadFile(out_), WithDigits("FA5"));
}

// q (a Linux user's first try), Ctrl-K Q and F10 leave the view as N
// leaves the dialog: exit code 0, nothing created, and a line on standard
// error. The bottom row names the help and the ways out.
TEST_F(HexViewTerminalTest, QCtrlKQOrF10LeavesWithoutAStart) {
  WriteFile(in_, Damaged(3000));
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"q"}, std::vector<std::string>{"C-k", "q"}, std::vector<std::string>{"F10"}}) {
    SCOPED_TRACE(keys[0]);
    const std::string err = dir_ / "err.log";
    TmuxSession tmux(Command(in_ + " " + out_ + " -d 2>" + err), 80, 24);
    ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
    EXPECT_EQ(Row(tmux.Capture(), 24),
              "     g: go to offset   F1: help   q, Ctrl-K Q or F10: leave without a start")
        << tmux.last_capture();
    tmux.SendKeys({"Down"});
    tmux.SendKeys(keys);
    EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
    EXPECT_TRUE(tmux.TerminalSettingsRestored());
    EXPECT_EQ(tmux.Capture().find(kHint), std::string::npos) << tmux.last_capture();
    EXPECT_FALSE(test::PathExists(out_));
    const Bytes said = ReadFile(err);
    EXPECT_EQ(std::string(said.begin(), said.end()), "No start of text selected.\n");
  }
}

// The line after DONE says where the copy started; -s with those digits
// repeats the run from a script, byte for byte.
TEST_F(HexViewTerminalTest, TheStartLineAndTheDashSRunGiveTheViewsBytes) {
  // Text from the header on: the backward search walks back from 36E0.
  Bytes input = Damaged(0x4000);
  WriteFile(in_, input);
  // Wide enough for the line after DONE to stand on one row.
  TmuxSession tmux(CommandInFolder("BAD.DOC GOOD.DOC -d"), 120, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000000")) << tmux.last_capture();
  tmux.SendText("36E0");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Search backward for codes to save? [Y]")) << tmux.last_capture();
  tmux.SendKeys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  const std::string screen = tmux.Capture();
  const size_t done = screen.find("DONE\n");
  ASSERT_NE(done, std::string::npos) << screen;
  const std::string line = screen.substr(done + 5, screen.find('\n', done + 5) - done - 5);
  EXPECT_EQ(line,
            "Repaired copy: GOOD.DOC (Drastic Surgery from offset 00000010, where the backward search from 000036E0 "
            "ended)")
      << screen;
  auto run_in_folder = [this](const std::string& arguments) {
    return test::RunProcess({"/bin/sh", "-c", "cd " + test::ShellQuote(dir_.path()) + " && exec " + Command(arguments)});
  };
  const test::ProcessResult r = run_in_folder("BAD.DOC AGAIN.DOC -d36E0 -s");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("DONE\n" + std::string("Repaired copy: AGAIN.DOC") + line.substr(line.find(" ("))), std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(dir_ / "AGAIN.DOC"), ReadFile(out_));
  // Without -s the same digits copy from 36E0 itself.
  const test::ProcessResult plain = run_in_folder("BAD.DOC AGAIN.DOC -d36E0");
  EXPECT_NE(plain.out.find("Repaired copy: AGAIN.DOC (Drastic Surgery from offset 000036E0)\n"), std::string::npos)
      << plain.out;
  EXPECT_NE(ReadFile(dir_ / "AGAIN.DOC"), ReadFile(out_));
}

// Ctrl-\ still quits in the view (Ctrl-C and Ctrl-Z are its keys), and a
// signal's end leaves the screen as a normal end does: the view and its
// hint gone, the title block kept, the shell below it.
TEST_F(HexViewTerminalTest, CtrlBackslashQuitsAndLeavesTheTitleBlock) {
  WriteFile(in_, Damaged(3000));
  TmuxSession tmux("trap : QUIT; " + Command(in_ + " " + out_ + " -d") + "; echo after-exit $?", 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"C-c"});  // a key here: a page down
  ASSERT_TRUE(tmux.WaitForText("│000130   ")) << tmux.last_capture();
  tmux.SendKeys({"C-\\"});
  ASSERT_TRUE(tmux.WaitForText("after-exit 131")) << tmux.last_capture();
  const std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 1), "TOVA -- The Mendwell For WPerf5.x Version 3.0") << screen;
  EXPECT_EQ(screen.find("╒"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(kHint), std::string::npos) << screen;
  // The shell goes on right below the title block, after the line that
  // says what the run left (the shell may say Quit first).
  EXPECT_EQ(Row(screen, 6), "") << screen;
  EXPECT_EQ(Row(screen, 7), "tova: stopped by SIGQUIT; nothing written") << screen;
  EXPECT_TRUE(Row(screen, 8) == "after-exit 131" || Row(screen, 9) == "after-exit 131") << screen;
  EXPECT_FALSE(test::PathExists(out_));
}

// The view follows the terminal: smaller than 80x21 it says so on one
// line, larger it shows more rows, and back it is as before.
TEST_F(HexViewTerminalTest, ResizedToTooSmallAndBackAndLarger) {
  WriteFile(in_, Damaged(4096));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"Down", "Right"});
  ASSERT_TRUE(tmux.WaitForText("Offset 00000011")) << tmux.last_capture();
  tmux.Resize(70, 20);
  ASSERT_TRUE(tmux.WaitForText("Terminal too small: 80x21 needed")) << tmux.last_capture();
  std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 10), std::string(19, ' ') + "Terminal too small: 80x21 needed") << screen;
  EXPECT_EQ(screen.find("│"), std::string::npos) << screen;
  tmux.Resize(80, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 21).rfind("│000130   ", 0), 0u) << screen;
  EXPECT_EQ(Row(screen, 22).rfind("╘═", 0), 0u) << screen;
  tmux.Resize(100, 40);
  // Rows 2 to 37 of the view: 36 lines, the last at 0x230.
  ASSERT_TRUE(tmux.WaitForText("│000230   ")) << tmux.last_capture();
  screen = tmux.Capture();
  EXPECT_NE(Row(screen, 39).find(kHint), std::string::npos) << screen;
  EXPECT_NE(Row(screen, 38).find("Offset 00000011"), std::string::npos) << screen;
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000011")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(out_), WithDigits("11"));
}

// Where the prefix is lost, the start the evidence finds stands on the
// bottom row, and s goes there: Esc then offers its digits, and the copy
// is the one -d with them makes.
TEST_F(HexViewTerminalTest, TheSuggestedStartIsNamedAndSGoesThere) {
  WriteFile(in_, test::LostPrefixDocument(0x36B5, 3000));
  TmuxSession tmux(CommandInFolder("BAD.DOC GOOD.DOC -d"), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  EXPECT_NE(Row(tmux.Capture(), 24).find("s: likely start 000036B5   g: go to offset   F1: help   q: leave, no start"),
            std::string::npos)
      << tmux.last_capture();
  tmux.SendKeys({"s"});
  ASSERT_TRUE(tmux.WaitForText("Offset 000036B5")) << tmux.last_capture();
  EXPECT_EQ(Row(tmux.Capture(), 2).rfind("│0036B0   00 00 00 00 00 44 65 61", 0), 0u) << tmux.last_capture();
  EXPECT_EQ(tmux.CursorColumn(), 60 + 5);
  EXPECT_EQ(tmux.CursorRow(), 1);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 000036B5")) << tmux.last_capture();
  tmux.SendKeys({"Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForText("Repaired copy: GOOD.DOC (Drastic Surgery from offset 000036B5)")) << tmux.last_capture();
  EXPECT_EQ(ReadFile(out_), WithDigits("36B5"));
}

// g asks for an offset in hex, preset with the cursor's, and puts the
// cursor on that byte (not only its line, as go to a line does).
TEST_F(HexViewTerminalTest, GoToAnOffsetInHex) {
  WriteFile(in_, Damaged(3000));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"Right", "g"});
  ASSERT_TRUE(tmux.WaitForText("Offset (hex): 00000001")) << tmux.last_capture();
  tmux.SendText("a3c");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Offset 00000A3C")) << tmux.last_capture();
  EXPECT_EQ(Row(tmux.Capture(), 2).rfind("│000A30   ", 0), 0u) << tmux.last_capture();
  EXPECT_EQ(tmux.CursorColumn(), 60 + 12);
  EXPECT_EQ(tmux.CursorRow(), 1);
  EXPECT_FALSE(tmux.BellRang());
  // Past the end of the file: the bell, and the cursor stays.
  tmux.SendKeys({"C-j", "o"});
  ASSERT_TRUE(tmux.WaitForText("Offset (hex): 00000A3C")) << tmux.last_capture();
  tmux.SendText("FFFF");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  for (int i = 0; i < 100 && !tmux.BellRang(); ++i) usleep(20000);
  EXPECT_TRUE(tmux.BellRang());
  EXPECT_NE(tmux.Capture().find("Offset 00000A3C"), std::string::npos) << tmux.last_capture();
  tmux.SendKeys({"Escape", "Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(out_), WithDigits("A3C"));
}

// The characters of bytes 0x80 and above are drawn in attributes of their
// own, in colour and in monochrome: "Zq" and the Z of 0xDA differ in
// attribute, so tmux writes a sequence between them, while plain text
// runs on without one.
TEST_F(HexViewTerminalTest, HighBitCharactersStandApartFromText) {
  Bytes input = Damaged(3000);
  const Bytes row = {'Z', 'q', 'Z', 'q', 'Z', 'q', 0xDA, 0xF1, 'Z', 'q', 'Z', 'q', 'Z', 'q', 'Z', 'q'};
  std::copy(row.begin(), row.end(), input.begin() + 0x20);
  WriteFile(in_, input);
  for (const char* option : {"", " -m"}) {
    SCOPED_TRACE(*option ? "monochrome" : "colour");
    TmuxSession tmux(Command(in_ + " " + out_ + " -d" + option), 80, 24);
    ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
    EXPECT_NE(Row(tmux.Capture(), 4).find("   ZqZqZqZqZqZqZqZq"), std::string::npos) << tmux.last_capture();
    const std::string styled = Row(tmux.CaptureWithAttributes(), 4);
    static const std::regex apart("ZqZq(\x1b\\[[0-9;]*m)+Zq(\x1b\\[[0-9;]*m)+ZqZqZqZq");
    EXPECT_TRUE(std::regex_search(styled, apart)) << styled;
    tmux.SendKeys({"q"});
    EXPECT_EQ(tmux.WaitForExit(), 0);
  }
}

// A ninth digit at "Hex Value" has no room: the bell refuses it, and the
// eight stay.
TEST_F(HexViewTerminalTest, ANinthHexDigitRingsTheBell) {
  WriteFile(in_, Damaged(3000));
  TmuxSession tmux(Command(in_ + " " + out_ + " -d"), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kHint)) << tmux.last_capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 00000000")) << tmux.last_capture();
  tmux.SendText("12345678");
  ASSERT_TRUE(tmux.WaitForText("Hex Value (Enter to accept): 12345678")) << tmux.last_capture();
  EXPECT_FALSE(tmux.BellRang());
  tmux.SendText("9");
  for (int i = 0; i < 100 && !tmux.BellRang(); ++i) usleep(20000);
  EXPECT_TRUE(tmux.BellRang());
  EXPECT_NE(tmux.Capture().find("Hex Value (Enter to accept): 12345678 "), std::string::npos) << tmux.last_capture();
  tmux.SendKeys({"C-u"});
  tmux.SendText("10");
  tmux.SendKeys({"Enter", "n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(ReadFile(out_), WithDigits("10"));
}

}  // namespace
}  // namespace tova
