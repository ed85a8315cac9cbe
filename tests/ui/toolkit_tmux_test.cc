// The toolkit in a real terminal (tmux) and through pipes, driven through
// the demo program.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>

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

  // Keys that are not an answer change nothing, Ctrl-C included.
  tmux.SendKeys({"x", "C-c", "Escape"});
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

TEST_F(ToolkitTmuxTest, SigtermRestoresTheTerminal) {
  TempDir dir;
  const std::string pid_file = dir / "pid";
  TmuxSession tmux(kDemo + " " + pid_file, 80, 25);
  ASSERT_TRUE(tmux.WaitForText("Continue the demo?")) << tmux.last_capture();
  const int pid = std::atoi(reinterpret_cast<const char*>(ReadFile(pid_file).data()));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
}

TEST_F(ToolkitTmuxTest, TerminateRestoresTheTerminal) {
  TmuxSession tmux("(" + kDemo + " --terminate 2>/dev/null; code=$?; echo after-exit; exit $code)", 80, 25);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGABRT) << tmux.Capture();
  EXPECT_TRUE(tmux.TerminalSettingsRestored());
  // The screen stays as it was; the shell goes on below it.
  ASSERT_TRUE(tmux.WaitForText("after-exit")) << tmux.last_capture();
  EXPECT_NE(tmux.last_capture().find("Demo window"), std::string::npos);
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

}  // namespace
}  // namespace tova::test
