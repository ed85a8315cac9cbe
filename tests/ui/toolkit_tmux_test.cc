// The toolkit in a real terminal (tmux) and through pipes, driven through
// the demo program.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/tmux_session.h"

namespace tova::test {
namespace {

const std::string kDemo = TOVA_TOOLKIT_DEMO;

std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= screen.size()) {
    const size_t end = screen.find('\n', start);
    if (end == std::string::npos) {
      if (start < screen.size()) lines.push_back(screen.substr(start));
      break;
    }
    lines.push_back(screen.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}


int ReadPid(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  return std::atoi(std::string(bytes.begin(), bytes.end()).c_str());
}

class ToolkitTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(ToolkitTmuxTest, FramedWindowQuestionAndSaneTerminalAfterwards) {
  TmuxSession tmux("(" + kDemo + "; code=$?; echo after-exit; exit $code)", 80, 25);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitForText("Continue the demo? [Y]")) << tmux.last_capture();
  const std::vector<std::string> rows = Lines(tmux.Capture());
  ASSERT_GE(rows.size(), 21u) << tmux.last_capture();
  EXPECT_EQ(rows[0], "Toolkit demo");
  std::string top = "        ╒";
  for (int i = 0; i < 56; ++i) top += "═";
  top += "╕";
  EXPECT_EQ(rows[8], top);
  EXPECT_EQ(rows[9].rfind("        │ Demo window", 0), 0u) << rows[9];
  EXPECT_EQ(rows[14], "        │" + std::string(56, ' ') + "│");
  EXPECT_EQ(rows[20].rfind("        ╘═", 0), 0u) << rows[20];
  EXPECT_NE(rows[20].find("═╛"), std::string::npos) << rows[20];
  EXPECT_NE(rows[11].find("    Continue the demo? [Y] "), std::string::npos) << rows[11];

  // Keys that are not an answer change nothing.
  tmux.SendKeys({"x", "Escape"});
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 3) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitForText("after-exit")) << tmux.last_capture();
  const std::vector<std::string> after = Lines(tmux.Capture());
  ASSERT_GE(after.size(), 3u);
  // The console lines stay and the shell goes on right below them; the
  // window is gone.
  EXPECT_EQ(after[0], "Toolkit demo");
  EXPECT_EQ(after[1], "Answer: N");
  EXPECT_EQ(after[2], "after-exit");
  EXPECT_EQ(tmux.last_capture().find("╒"), std::string::npos) << tmux.last_capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
}

TEST_F(ToolkitTmuxTest, EditingKeysFromARealTerminal) {
  TmuxSession tmux(kDemo, 80, 25);
  ASSERT_TRUE(tmux.WaitForText("Continue the demo?")) << tmux.last_capture();
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("Name: A.DOC")) << tmux.last_capture();
  // Left and Backspace keep the preset; typing inserts.
  tmux.SendKeys({"Left", "BSpace", "Home", "Right"});
  tmux.SendText("x");
  tmux.SendKeys({"End"});
  tmux.SendText("!");
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForText("Name: Ax.DC!")) << tmux.last_capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
}

TEST_F(ToolkitTmuxTest, LoneEscLeavesThePrompt) {
  TmuxSession tmux(kDemo, 80, 25);
  ASSERT_TRUE(tmux.WaitForText("Continue the demo?")) << tmux.last_capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Name: A.DOC")) << tmux.last_capture();
  tmux.SendText("zz");
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForText("Name: A.DOC (Esc)")) << tmux.last_capture();
}

// A fatal signal while a question waits in raw mode, on a drawn screen and
// in line mode: the terminal comes back and the cleanup hook runs.
TEST_F(ToolkitTmuxTest, FatalSignalsRestoreTheTerminalAndRunTheCleanup) {
  struct Case {
    const char* redirect;
    int signal_number;
  };
  for (const Case& c : {Case{"", SIGTERM}, Case{" >/dev/null", SIGHUP}, Case{" >/dev/null", SIGINT}}) {
    SCOPED_TRACE(std::string("redirect '") + c.redirect + "' signal " + std::to_string(c.signal_number));
    TempDir dir;
    const std::string pid_file = dir / "pid";
    const std::string cleanup_file = dir / "empty-output";
    TmuxSession tmux(kDemo + " --pid " + pid_file + " --cleanup " + cleanup_file + c.redirect, 80, 25);
    ASSERT_TRUE(tmux.WaitForText("Continue the demo? [Y]")) << tmux.last_capture();
    ASSERT_TRUE(WaitForFile(pid_file));
    ASSERT_TRUE(PathExists(cleanup_file));
    ASSERT_EQ(kill(ReadPid(pid_file), c.signal_number), 0);
    EXPECT_EQ(tmux.WaitForExit(), 128 + c.signal_number) << tmux.Capture();
    EXPECT_TRUE(tmux.TerminalSettingsRestored());
    EXPECT_FALSE(PathExists(cleanup_file));
  }
}

TEST_F(ToolkitTmuxTest, TerminateRestoresTheTerminalAndRunsTheCleanup) {
  TempDir dir;
  const std::string cleanup_file = dir / "temporary-output";
  TmuxSession tmux("(" + kDemo + " --cleanup " + cleanup_file +
                       " --terminate 2>/dev/null; code=$?; echo after-exit; exit $code)",
                   80, 25);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGABRT) << tmux.Capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  EXPECT_FALSE(PathExists(cleanup_file));
  // The screen is left as a normal end leaves it: the window gone, the
  // console line kept, the shell below it.
  ASSERT_TRUE(tmux.WaitForText("after-exit")) << tmux.last_capture();
  EXPECT_EQ(tmux.last_capture().find("Demo window"), std::string::npos) << tmux.last_capture();
  EXPECT_EQ(Row(tmux.last_capture(), 1), "Toolkit demo") << tmux.last_capture();
  EXPECT_EQ(Row(tmux.last_capture(), 2), "after-exit") << tmux.last_capture();
}

TEST_F(ToolkitTmuxTest, ScreenDrawnWithKeysFromAPipe) {
  TmuxSession tmux("printf 'n' | " + kDemo, 80, 25);
  EXPECT_EQ(tmux.WaitForExit(), 3) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForText("Answer: N")) << tmux.last_capture();
}

TEST_F(ToolkitTmuxTest, ColoursAndNoColor) {
  {
    TmuxSession tmux(kDemo, 80, 25);
    ASSERT_TRUE(tmux.WaitForText("Continue the demo?")) << tmux.last_capture();
    // Yellow on blue: the window text of a colour display.
    const std::string styled = tmux.CaptureWithAttributes();
    EXPECT_NE(styled.find("\x1b[93m"), std::string::npos) << styled;
    EXPECT_NE(styled.find("\x1b[44m"), std::string::npos) << styled;
    tmux.SendKeys({"n"});
    EXPECT_EQ(tmux.WaitForExit(), 3);
  }
  TmuxSession tmux(kDemo, 80, 25, {"NO_COLOR=1"});
  ASSERT_TRUE(tmux.WaitForText("Continue the demo?")) << tmux.last_capture();
  const std::string styled = tmux.CaptureWithAttributes();
  EXPECT_EQ(styled.find("\x1b[44m"), std::string::npos) << styled;
  EXPECT_EQ(styled.find("\x1b[93m"), std::string::npos) << styled;
  EXPECT_NE(styled.find("Continue the demo?"), std::string::npos) << styled;
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 3);
}

// A terminal too small for the program's windows is used in line mode; the
// answer still takes one key, in raw mode.
TEST_F(ToolkitTmuxTest, SmallTerminalRunsInLineMode) {
  for (const auto& [width, height] : {std::pair{79, 30}, std::pair{100, 20}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    TmuxSession tmux(kDemo, width, height);
    ASSERT_TRUE(tmux.WaitForText("Continue the demo? [Y]")) << tmux.last_capture();
    tmux.SendKeys({"n"});
    EXPECT_EQ(tmux.WaitForExit(), 3) << tmux.Capture();
    const std::vector<std::string> rows = Lines(tmux.Capture());
    ASSERT_GE(rows.size(), 5u) << tmux.last_capture();
    EXPECT_EQ(rows[0], "tova: the terminal is smaller than 80x21; running in line mode");
    EXPECT_EQ(rows[1], "Toolkit demo");
    EXPECT_EQ(rows[2], "Demo window");
    EXPECT_EQ(rows[3], "Continue the demo? [Y] N");
    EXPECT_EQ(rows[4], "Answer: N");
    EXPECT_EQ(tmux.last_capture().find("╒"), std::string::npos);
    EXPECT_TRUE(tmux.TerminalSettingsRestored());
  }
}

// Background runs from a shell with job control. The job gets the default
// actions of SIGTTOU and SIGTTIN, as an interactive shell gives them.
class BackgroundRunTest : public ToolkitTmuxTest {
 protected:
  void SetUp() override {
    ToolkitTmuxTest::SetUp();
    if (IsSkipped()) return;
    if (RunProcess({"/bin/sh", "-c", "command -v bash && env --default-signal=SIGTTOU true"}).exit_code != 0)
      GTEST_SKIP() << "needs bash and env --default-signal";
  }
  std::string InBackground(const std::string& command, const std::string& after_stop = "") {
    return "bash -c 'set -m; stty -g > " + dir_.path() + "/before; env --default-signal=SIGTTOU,SIGTTIN " +
           command + " & wait $!; code=$?; stty -g > " + dir_.path() + "/during; " + after_stop +
           " exit $code'";
  }
  bool SettingsUnchanged() const { return ReadFile(dir_ / "before") == ReadFile(dir_ / "during"); }

  TempDir dir_;
};

TEST_F(BackgroundRunTest, RunThatAsksNothingLeavesTheTerminalAlone) {
  TmuxSession tmux(InBackground(kDemo + " --quiet >" + dir_.path() + "/log 2>&1"), 80, 25);
  // Not 128 + SIGTTOU (stopped by a change of the terminal settings), nor 4
  // (the settings changed while it ran).
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_TRUE(SettingsUnchanged());
  const std::vector<uint8_t> log = ReadFile(dir_ / "log");
  EXPECT_EQ(std::string(log.begin(), log.end()), "Toolkit demo\n");
}

TEST_F(BackgroundRunTest, QuestionStopsTheRunUntilItIsInTheForeground) {
  for (const std::string& redirect : {" >" + dir_.path() + "/log 2>&1", std::string()}) {
    SCOPED_TRACE("redirect '" + redirect + "'");
    // The files of the round before would answer the waits below at once.
    for (const char* name : {"before", "during", "stop"}) ::unlink((dir_ / name).c_str());
    // The code goes to a file too: once in the foreground the run draws its
    // screen again, over what the shell printed.
    TmuxSession tmux(
        InBackground(kDemo + redirect, "echo stopped-by-$code > " + dir_.path() + "/stop; fg >/dev/null; code=$?;"),
        80, 25);
    // A read of the terminal from the background would stop it the same way.
    ASSERT_TRUE(WaitForFile(dir_ / "stop")) << tmux.Capture();
    const std::vector<uint8_t> stop = ReadFile(dir_ / "stop");
    EXPECT_EQ(std::string(stop.begin(), stop.end()), "stopped-by-" + std::to_string(128 + SIGTTIN) + "\n");
    EXPECT_TRUE(SettingsUnchanged());
    // In the foreground now: raw mode, the key answers without Enter.
    tmux.SendKeys({"n"});
    EXPECT_EQ(tmux.WaitForExit(), 3) << tmux.Capture();
    EXPECT_TRUE(tmux.TerminalSettingsRestored());
  }
}

// Line mode: pipes for every standard stream, no terminal at all.
TEST(ToolkitLineModeTest, ConsoleToStdoutQuestionsToStderr) {
  const ProcessResult run = RunProcess({kDemo}, "y\nB.DOC\n", {"TERM=xterm"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Toolkit demo\nAnswer: Y\nName: B.DOC\n");
  EXPECT_EQ(run.err, "Demo window\nContinue the demo? [Y] Y\nName: B.DOC\n");
}

TEST(ToolkitLineModeTest, InputThatEndsEndsTheQuestion) {
  const ProcessResult run = RunProcess({kDemo}, "", {"TERM=xterm"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "Toolkit demo\n");
  EXPECT_EQ(run.err, "Demo window\nContinue the demo? [Y] \nkeyboard input ended while a question waited\n");
}

// Keys from a pipe that stays open, so that the question waits for the
// signal; the cleanup hook runs in line mode too.
TEST(ToolkitLineModeTest, FatalSignalRunsTheCleanup) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    TempDir dir;
    const std::string pid_file = dir / "pid";
    const std::string cleanup_file = dir / "empty-output";
    const std::string sender = "while [ ! -s " + pid_file + " ]; do sleep 0.01; done; kill -" +
                               std::to_string(signal_number) + " $(cat " + pid_file + ")";
    const ProcessResult run = RunProcess(
        {"/bin/sh", "-c", "{ " + sender + "; } | " + kDemo + " --pid " + pid_file + " --cleanup " + cleanup_file},
        "", {"TERM=xterm"});
    EXPECT_EQ(run.exit_code, 128 + signal_number) << run.err;
    EXPECT_EQ(run.out, "Toolkit demo\n");
    EXPECT_FALSE(PathExists(cleanup_file));
  }
}

}  // namespace
}  // namespace tova::test
