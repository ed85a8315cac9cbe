// The real binary in a real terminal (tmux) as a Unix user expects it to
// behave: signal and suspend keys at its questions, a message that stays,
// typed keys that never reach the shell, what the terminal can draw.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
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


// The screen with wrapped rows joined: a long stderr line fills two rows.
std::string Joined(const std::string& screen) {
  std::string joined;
  for (char c : screen)
    if (c != '\n') joined += c;
  return joined;
}

std::string Text(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}


const char kQuestionRow[] = "        │    Is input file locked (password protected)? [Y]      │";

class TerminalHabitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux not installed";
    if (!test::PathExists(test::TovaBinary())) GTEST_SKIP() << "no tova binary";
    WriteFile(locked_, test::Cat({test::Header(16, 8310), test::Text("text")}));
  }
  std::string Tova(const std::string& arguments) { return test::TovaBinary() + " " + arguments; }

  TempDir dir_;
  std::string locked_ = dir_ / "LOCKED.DOC";
  std::string out_ = dir_ / "OUT.DOC";
};

TEST_F(TerminalHabitsTest, CommonDefaultSizeShowsTheFramedWindow) {
  TmuxSession tmux(Tova(locked_ + " " + out_), 80, 24);
  ASSERT_TRUE(tmux.WaitForText(kQuestionRow)) << tmux.last_capture();
  const std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 9).substr(0, 11), "        ╒") << screen;
  EXPECT_EQ(Row(screen, 21).substr(0, 11), "        ╘") << screen;
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_TRUE(tmux.WaitForText("DONE")) << tmux.last_capture();
}

// Ctrl-C, Ctrl-\ and a SIGTERM from outside while a question waits; the
// output that existed before stays as it was.
TEST_F(TerminalHabitsTest, InterruptAndQuitKeysEndTheRunAtAQuestion) {
  WriteFile(out_, {'o', 'l', 'd'});
  for (const auto& [key, signal_number] :
       {std::pair{"C-c", SIGINT}, std::pair{"C-\\", SIGQUIT}, std::pair{"", SIGTERM}}) {
    SCOPED_TRACE(key);
    // The shell that waits for the run must outlive the key, as an
    // interactive shell does.
    TmuxSession tmux("trap : INT QUIT; " + Tova(locked_ + " " + out_));
    ASSERT_TRUE(tmux.WaitForText(kQuestionRow)) << tmux.last_capture();
    if (*key != '\0') {
      tmux.SendKeys({key});
    } else {
      ASSERT_EQ(::kill(test::ProcessRunning(test::TovaBinary(), locked_), SIGTERM), 0);
    }
    EXPECT_EQ(tmux.WaitForExit(), 128 + signal_number) << tmux.Capture();
    EXPECT_TRUE(tmux.TerminalSettingsRestored());
    EXPECT_EQ(ReadFile(out_), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(test::AllEntriesIn(dir_.path()), (std::vector<std::string>{"LOCKED.DOC", "OUT.DOC"}));
  }
}

// An interactive shell with job control: Ctrl-Z stops the run with the
// terminal given back, fg brings it back drawn again and answering keys.
TEST_F(TerminalHabitsTest, SuspendAtAQuestionAndContinueWithFg) {
  if (test::RunProcess({"/bin/sh", "-c", "command -v bash"}).exit_code != 0) GTEST_SKIP() << "needs bash";
  TmuxSession tmux("bash --norc --noprofile -i", 80, 25, {"PS1=$ "});
  ASSERT_TRUE(tmux.WaitForText("$")) << tmux.last_capture();
  const std::string stty = "stty -g > " + dir_.path() + "/";
  tmux.SendText(stty + "before\n");
  tmux.SendText(Tova(locked_ + " " + out_) + "\n");
  ASSERT_TRUE(tmux.WaitForText(kQuestionRow)) << tmux.last_capture();
  tmux.SendKeys({"C-z"});
  ASSERT_TRUE(tmux.WaitForText("Stopped")) << tmux.last_capture();
  tmux.SendText(stty + "during; fg\n");
  ASSERT_TRUE(test::WaitForFile(dir_ / "during"));
  // Drawn again over what the shell printed meanwhile.
  ASSERT_TRUE(tmux.WaitForText(kQuestionRow)) << tmux.last_capture();
  for (int i = 0; i < 100 && tmux.Capture().find("Stopped") != std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(tmux.last_capture().find("Stopped"), std::string::npos) << tmux.last_capture();
  tmux.SendKeys({"n"});  // raw mode again: the key answers without Enter
  ASSERT_TRUE(tmux.WaitForText("DONE")) << tmux.last_capture();
  tmux.SendText(stty + "after; exit\n");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(Text(dir_ / "before"), Text(dir_ / "during"));
  EXPECT_EQ(Text(dir_ / "before"), Text(dir_ / "after"));
  EXPECT_EQ(ReadFile(out_), test::Cat({test::Header(16, 0), test::Text("text")}));
}

// A stop and a continue sent from outside, as a job-control shell or a
// supervisor sends them.
TEST_F(TerminalHabitsTest, StopAndContinueSentFromOutside) {
  TmuxSession tmux(Tova(locked_ + " " + out_));
  ASSERT_TRUE(tmux.WaitForText(kQuestionRow)) << tmux.last_capture();
  const pid_t pid = test::ProcessRunning(test::TovaBinary(), locked_);
  ASSERT_GT(pid, 0);
  tmux.WipeScreen();
  ASSERT_EQ(::kill(pid, SIGCONT), 0);  // what the screen showed is unknown now
  ASSERT_TRUE(tmux.WaitForText(kQuestionRow)) << tmux.last_capture();
  ASSERT_EQ(::kill(pid, SIGTSTP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tmux.WipeScreen();
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_TRUE(tmux.WaitForText(kQuestionRow)) << tmux.last_capture();
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
}

TEST_F(TerminalHabitsTest, FatalMessageStaysWholeWithTheSystemsReason) {
  const std::string input = dir_ / "IN.DOC";
  WriteFile(input, test::Document(test::Text("text"), 16));
  TmuxSession tmux(Tova(input + " " + out_ + " -g" + input + "X"));
  EXPECT_EQ(tmux.WaitForExit(6000), 1);
  std::string screen = Joined(tmux.Capture());
  // The window showed 52 characters; stderr has the whole text.
  EXPECT_NE(screen.find("tova: FATAL ERROR: -g option valid only for Drastic Surgery, but -d not used"),
            std::string::npos)
      << screen;
  TmuxSession missing(Tova(input + " '" + dir_ / "new dir/x.wp'"));
  EXPECT_EQ(missing.WaitForExit(6000), 1);
  screen = Joined(missing.Capture());
  EXPECT_NE(screen.find("tova: FATAL ERROR: Unable to create output file"), std::string::npos) << screen;
  EXPECT_NE(screen.find("tova: cannot create '" + dir_ / "new dir/x.wp" + "': No such file or directory"),
            std::string::npos)
      << screen;
}

TEST_F(TerminalHabitsTest, TerminalIsNoOutputFile) {
  const std::string input = dir_ / "IN.DOC";
  WriteFile(input, test::Document(test::Text("binary \x01\x02 bytes"), 16));
  TmuxSession tmux(Tova(input + " /dev/stdout"));
  EXPECT_EQ(tmux.WaitForExit(6000), 1);
  const std::string screen = Joined(tmux.Capture());
  EXPECT_EQ(screen.find("binary"), std::string::npos) << screen;
  EXPECT_NE(screen.find("tova: FATAL ERROR: Unable to create output file"), std::string::npos) << screen;
  EXPECT_NE(screen.find("tova: cannot create '/dev/stdout': it is a terminal"),
            std::string::npos)
      << screen;
}

// Keys pressed while the fatal message shows are no commands for the shell.
TEST_F(TerminalHabitsTest, KeysTypedDuringTheFatalPauseAreDiscarded) {
  if (test::RunProcess({"/bin/sh", "-c", "command -v bash"}).exit_code != 0) GTEST_SKIP() << "needs bash";
  const std::string input = dir_ / "IN.DOC";
  WriteFile(input, test::Cat({test::Header(-3), test::Text("text")}));
  TmuxSession tmux("bash -c '" + Tova(input + " " + out_) + "; read -r -t 1 line; echo \"after:[$line]\"'");
  ASSERT_TRUE(tmux.WaitForText("FATAL ERROR")) << tmux.last_capture();
  tmux.SendText("echo leaked");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("after:[")) << tmux.last_capture();
  EXPECT_NE(tmux.Capture().find("after:[]"), std::string::npos) << tmux.last_capture();
  EXPECT_EQ(tmux.last_capture().find("leaked"), std::string::npos) << tmux.last_capture();
}

// What the terminal's terminfo entry and the locale say it can draw.
TEST_F(TerminalHabitsTest, ColourAndFramesFollowTheTerminalAndTheLocale) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool colour;
    const char* frame_top;  // as tmux shows it: a line-drawing set cell keeps its letter
    bool line_drawing_set;
  };
  const Case cases[] = {
      {"vt100: no colours", {"TERM=vt100"}, false, "        ╒══", false},
      {"xterm-mono", {"TERM=xterm-mono"}, false, "        ╒══", false},
      {"C locale: the line-drawing set", {"LC_ALL=C"}, true, "        lqq", true},
      {"vt100 in the C locale", {"TERM=vt100", "LC_ALL=C"}, false, "        lqq", true},
      {"colours and UTF-8", {}, true, "        ╒══", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession tmux(Tova(locked_ + " " + out_), 80, 25, c.environment);
    ASSERT_TRUE(tmux.WaitForText("Is input file locked")) << tmux.last_capture();
    const std::string styled = tmux.CaptureWithAttributes();
    EXPECT_EQ(styled.find("\x1b[44m") != std::string::npos, c.colour) << styled;
    // tmux marks cells of the line-drawing set with SO.
    EXPECT_EQ(styled.find("\x0elqqq") != std::string::npos, c.line_drawing_set) << styled;
    EXPECT_EQ(Row(tmux.Capture(), 9).rfind(c.frame_top, 0), 0u) << tmux.last_capture();
    tmux.SendKeys({"n"});
    EXPECT_EQ(tmux.WaitForExit(), 0);
  }
}

// Line mode (the console to a file) with keys from the terminal: the keys
// taken are shown, and each answer ends its line.
TEST_F(TerminalHabitsTest, LineModeShowsTheKeysTakenFromATerminal) {
  const std::string input = dir_ / "IN.DOC";
  Bytes foreign = test::Document(test::Text("some text"), 16);
  foreign[1] = 'X';
  WriteFile(input, foreign);
  TmuxSession tmux(Tova(input + " " + out_ + " > " + dir_ / "console.log"));
  ASSERT_TRUE(tmux.WaitForText("Are you sure input file is a WP5 doc file? [Y]")) << tmux.last_capture();
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)0")) << tmux.last_capture();
  tmux.SendKeys({"1", "Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 1), "Are you sure input file is a WP5 doc file? [Y] Y") << screen;
  EXPECT_EQ(Row(screen, 2), "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)1") << screen;
  EXPECT_NE(Text(dir_ / "console.log").find("Working.\nDONE\n"), std::string::npos);
}

}  // namespace
}  // namespace tova
