// The terminal survives every way a run can end: continues sent in the
// middle of its changes, an output stopped with Ctrl-S, a size no screen
// has.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/pty_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::test {
namespace {

class TerminalLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(TovaBinary())) GTEST_SKIP() << "no tova binary";
  }
  TempDir dir_;
};

// A continue (SIGCONT) may come while raw mode is taken or given back; the
// terminal ends as it was in every run.
TEST_F(TerminalLimitsTest, ContinuesNeverLeaveTheTerminalRaw) {
  // A damaged signature: tova asks whether it is a WP5 file, and which one.
  Bytes input = Document(Text("a short letter"), 16);
  input[1] = 'X';
  WriteFile(dir_ / "IN.WP", input);
  // Thirty runs, or as many as fit in 15 s where each is slow (a sanitized
  // build takes each signal slowly), but at least eight.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  for (int run = 0; run < 30 && (run < 8 || std::chrono::steady_clock::now() < until); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // The leak check of a sanitized build stops the process's threads with
    // ptrace at its end, which a storm of continues keeps from finishing.
    PtyProcess tova({TovaBinary(), dir_ / "IN.WP", dir_ / "OUT.WP"}, 80, 24, {"ASAN_OPTIONS=detect_leaks=0"});
    std::atomic<bool> done{false};
    std::thread continues([&] {
      while (!done) ::kill(tova.pid(), SIGCONT);
    });
    // Every continue costs the program a wake-up and the terminal's
    // settings asked again: under the storm a sanitized build may take
    // seconds to draw a question.
    const bool asked = tova.WaitForOutput("WP5 doc file?", 60000);
    tova.Type("y");
    const bool asked_version = tova.WaitForOutput("Enter 0 or 1", 60000);
    tova.Type("1\r");
    const int status = tova.Wait(60000);
    done = true;
    continues.join();
    ASSERT_TRUE(asked && asked_version) << tova.Output();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(SameSettings(tova.Settings(), tova.initial_settings())) << "the terminal was left changed";
  }
}

// With the terminal's output stopped, the bytes that restore the screen
// cannot go out: the run ends anyway, its settings given back.
TEST_F(TerminalLimitsTest, AStoppedOutputDoesNotHoldUpTheEnd) {
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(s));
    PtyProcess tova({TovaBinary()}, 80, 24);
    ASSERT_TRUE(tova.WaitForOutput("Input File Name")) << tova.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tova.FlowOn(false);
    const auto sent = std::chrono::steady_clock::now();
    ::kill(tova.pid(), s);
    const int status = tova.Wait(3000);
    const auto took = std::chrono::steady_clock::now() - sent;
    tova.FlowOn(true);
    EXPECT_EQ(status, 128 + s);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_TRUE(SameSettings(tova.Settings(), tova.initial_settings()));
  }
}

// A terminal that says it is 46341 cells square (whose cell count overflows
// a 32-bit int) or 10000 square: drawn from its top-left corner, and the
// dialog works as anywhere.
TEST_F(TerminalLimitsTest, AHugeTerminalIsDrawnAsAUsableOne) {
  for (const int side : {46341, 10000}) {
    SCOPED_TRACE(std::to_string(side));
    PtyProcess tova({TovaBinary()}, side, side);
    ASSERT_TRUE(tova.WaitForOutput("Input File Name", 20000)) << tova.Output().substr(0, 2000);
    // An empty name: tova asks whether to try again (the writer moves over
    // blank cells, so one word of the question is looked for).
    tova.Type("x\x7f\r");
    ASSERT_TRUE(tova.WaitForOutput("quit", 20000));
    tova.Type("n");
    EXPECT_EQ(tova.Wait(20000), 0);
    EXPECT_TRUE(SameSettings(tova.Settings(), tova.initial_settings()));
  }
}

}  // namespace
}  // namespace tova::test
