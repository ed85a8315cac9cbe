// A signal sent while the deadly signals are held comes when the hold ends,
// and not before; a hold inside another gives back the outer one's mask.
// The process's one handler is set once: a later call changes what it
// runs, a signal ignored stays ignored, and a signal still ends the
// process by its default action, its open outputs ended first.

#include "util/deadly_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/test_files.h"
#include "util/open_outputs.h"
#include "util/output_file.h"

namespace tova {
namespace {

std::atomic<int> g_delivered{0};
extern "C" void CountDelivery(int) { g_delivered.fetch_add(1); }

bool Blocked(int signal_number) {
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, signal_number) == 1;
}

TEST(DeadlySignalsHeld, ASignalSentMeanwhileComesAtTheEndOfTheOutermostHold) {
  struct sigaction counting {};
  struct sigaction previous {};
  counting.sa_handler = CountDelivery;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR2, &counting, &previous), 0);
  g_delivered = 0;
  {
    DeadlySignalsHeld outer;
    {
      DeadlySignalsHeld inner;
      raise(SIGUSR2);
      EXPECT_EQ(g_delivered.load(), 0);
    }
    EXPECT_TRUE(Blocked(SIGUSR2)) << "the inner hold gives back the outer one's mask";
    EXPECT_TRUE(Blocked(SIGRTMAX));
    EXPECT_EQ(g_delivered.load(), 0);
  }
  EXPECT_EQ(g_delivered.load(), 1);
  EXPECT_FALSE(Blocked(SIGUSR2));
  sigaction(SIGUSR2, &previous, nullptr);
}

int g_pipe = -1;
extern "C" void SayFirst(int) { (void)!::write(g_pipe, "1", 1); }
extern "C" void SaySecond(int) {
  (void)!::write(g_pipe, "2", 1);
  EndOpenOutputs(OpenOutputsEnd::kRemove);
}

// In a child, whose handlers are its own: what the handler said on the
// pipe, and how the child ended.
TEST(HandleDeadlySignals, SetOnceRunsTheLastHandlerAndEndsByTheSignal) {
  test::TempDir dir;
  const std::string output = dir / "out.wp";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ends[0]);
    g_pipe = ends[1];
    signal(SIGHUP, SIG_IGN);  // as nohup leaves it
    HandleDeadlySignals(SayFirst);
    struct sigaction first {};
    sigaction(SIGTERM, nullptr, &first);
    HandleDeadlySignals(SaySecond);
    struct sigaction second {};
    sigaction(SIGTERM, nullptr, &second);
    struct sigaction hangup {};
    sigaction(SIGHUP, nullptr, &hangup);
    if (first.sa_handler != second.sa_handler || hangup.sa_handler != SIG_IGN) ::_exit(3);
    raise(SIGHUP);  // ignored
    OutputFile done;  // finished: it left the open outputs
    if (!done.Create(dir / "done.wp").ok()) ::_exit(4);
    done.Write("y", 1);
    done.Finish();
    OutputFile open;
    if (!open.Create(output).ok()) ::_exit(4);
    open.Write("x", 1);
    raise(SIGTERM);
    ::_exit(5);
  }
  ::close(ends[1]);
  char said[8] = {};
  const ssize_t n = ::read(ends[0], said, sizeof said);
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(std::string(said, n > 0 ? static_cast<size_t>(n) : 0), "2");
  EXPECT_EQ(test::AllEntriesIn(dir.path()), std::vector<std::string>{"done.wp"})
      << "the open output's temporary file went, the finished one stays";
}

}  // namespace
}  // namespace tova
