// The real binary in a real terminal (tmux): the screen it draws, the
// pop-up windows, keys typed at its questions.
#include <dirent.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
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


// Each test gets its own temporary folder and runs the binary in a tmux session against it. A skip
// in SetUp also keeps the test's body from running, so the tests need not ask again for tmux or
// the binary.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux not installed";
    if (!test::PathExists(test::TovaBinary())) GTEST_SKIP() << "no tova binary";
  }
  // Nothing is quoted here: the arguments go in as one string, already separated by blanks.
  std::string Command(const std::string& arguments) { return test::TovaBinary() + " " + arguments; }

  TempDir dir_;
  // Members are initialised in the order they are declared, so dir_ has to stay above the two
  // paths built from it.
  std::string in_ = dir_ / "BAD.DOC";
  std::string out_ = dir_ / "GOOD.DOC";
};

TEST_F(TerminalTest, FatalErrorShowsItsWindowThenRestoresTheScreen) {
  WriteFile(in_, test::Cat({test::Header(-3), test::Text("text")}));
  TmuxSession tmux(Command(in_ + " " + out_));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitForText("FATAL ERROR")) << tmux.last_capture();
  // Captured while the window is still up. The 11 bytes compared in row 9 are eight blanks and the
  // frame's corner, which takes three bytes in UTF-8.
  std::string screen = tmux.Capture();
  // The message window's interior starts at column 10, row 10; its frame
  // lies one cell outside.
  EXPECT_EQ(Row(screen, 9).substr(0, 11), "        ╒") << screen;
  EXPECT_EQ(Row(screen, 12), "        │    FATAL ERROR                                         │") << screen;
  EXPECT_EQ(Row(screen, 14), "        │    Bad file prefix                                     │") << screen;
  EXPECT_EQ(Row(screen, 1), "TOVA -- The Mendwell For WPerf5.x Version 3.0");
  // No key is sent, so the program has to take its window down and end by itself within this wait.
  EXPECT_EQ(tmux.WaitForExit(6000), 1);
  screen = tmux.Capture();
  // The window has gone; its message stays below the console lines.
  EXPECT_EQ(screen.find("╒"), std::string::npos) << screen;
  EXPECT_EQ(Row(screen, 7), "tova: FATAL ERROR: Bad file prefix") << screen;
  EXPECT_EQ(Row(screen, 1), "TOVA -- The Mendwell For WPerf5.x Version 3.0") << screen;
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  EXPECT_FALSE(test::PathExists(out_));
}

TEST_F(TerminalTest, ForeignHeaderQuestionsAnsweredByKeys) {
  Bytes doc = test::Document(test::Text("words of the text"), 16);
  // Only one byte of the signature is spoilt; the text after it stays whole, so the output can be
  // compared byte for byte below.
  doc[1] = 'X';
  WriteFile(in_, doc);
  TmuxSession tmux(Command(in_ + " " + out_));
  ASSERT_TRUE(tmux.WaitForText("Are you sure input file is a WP5 doc file? [Y]")) << tmux.last_capture();
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)")) << tmux.last_capture();
  // The first question is answered by the bare key, while this one takes a typed line and needs
  // Enter.
  tmux.SendKeys({"1", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("DONE")) << tmux.last_capture();
  EXPECT_EQ(tmux.WaitForExit(), 0);
  std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 7), "Working.") << screen;
  EXPECT_EQ(Row(screen, 8), "DONE") << screen;
  EXPECT_EQ(screen.find("Are you sure"), std::string::npos) << screen;  // the window left no trace
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  // Built afresh, with the signature intact: the repair must undo the 'X'. Byte 11 must carry the
  // answer 1 given to the second question.
  Bytes expected = test::Document(test::Text("words of the text"), 16);
  expected[11] = 1;
  EXPECT_EQ(ReadFile(out_), expected);
}

TEST_F(TerminalTest, LockQuestionTakesItsLetterInEitherCase) {
  WriteFile(in_, test::Cat({test::Header(16, 8310), test::Text("text")}));
  TmuxSession tmux(Command(in_ + " " + out_));
  ASSERT_TRUE(tmux.WaitForText("Is input file locked (password protected)? [Y]")) << tmux.last_capture();
  tmux.SendKeys({"x", "Escape", "n"});  // other keys, Esc too, are ignored
  ASSERT_TRUE(tmux.WaitForText("DONE")) << tmux.last_capture();
  EXPECT_EQ(tmux.WaitForExit(), 0);
  // The answer n shows in the file: Header's second argument goes from 8310 to 0 and the text is
  // unchanged.
  EXPECT_EQ(ReadFile(out_), test::Cat({test::Header(16, 0), test::Text("text")}));
}

TEST_F(TerminalTest, SignalWhileAQuestionWaitsRemovesTheEmptyOutput) {
  WriteFile(in_, test::Cat({test::Header(16, 8310), test::Text("text")}));
  TmuxSession tmux(Command(in_ + " " + out_));
  ASSERT_TRUE(tmux.WaitForText("Is input file locked")) << tmux.last_capture();
  // The output is being written under a temporary name beside it.
  ASSERT_EQ(test::AllEntriesIn(dir_.path()).size(), 2u);
  // The program runs inside tmux, so its pid is looked up by binary and input path; the signal
  // must reach tova itself and not the session around it.
  pid_t pid = test::ProcessRunning(test::TovaBinary(), in_);
  // Has to stop the test here, since kill() with 0 or a negative pid signals a whole process group
  // or more.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(tmux.WaitForExit(), 128 + 15);
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  // Neither the temporary file nor GOOD.DOC may remain, only the input.
  EXPECT_EQ(test::AllEntriesIn(dir_.path()), std::vector<std::string>{"BAD.DOC"});
}

TEST_F(TerminalTest, ResizedTerminalIsDrawnAgain) {
  WriteFile(in_, test::Cat({test::Header(16, 8310), test::Text("text")}));
  TmuxSession tmux(Command(in_ + " " + out_));
  // The whole row with both sides of the frame, so that a window drawn only in part does not
  // match.
  const std::string question = "        │    Is input file locked (password protected)? [Y]      │";
  ASSERT_TRUE(tmux.WaitForText("Is input file locked")) << tmux.last_capture();
  // Without the wipe, the question drawn before the resize would satisfy the wait below; now only
  // a fresh drawing can.
  tmux.WipeScreen();
  tmux.Resize(90, 30);
  ASSERT_TRUE(tmux.WaitForText(question)) << tmux.last_capture();
  EXPECT_EQ(Row(tmux.Capture(), 1), "TOVA -- The Mendwell For WPerf5.x Version 3.0");
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
}

TEST_F(TerminalTest, UsageTextOnTheConsole) {
  // Thirty rows, because the check of row 26 needs a taller screen than the usual 24.
  TmuxSession tmux(Command("stray"), 80, 30);
  EXPECT_EQ(tmux.WaitForExit(), 2);
  std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 7), "Usage: >TOVA") << screen;
  EXPECT_EQ(Row(screen, 26), "                 --version  the version of TOVA") << screen;
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
}

}  // namespace
}  // namespace tova
