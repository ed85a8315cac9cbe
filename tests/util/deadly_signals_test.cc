// A signal sent while the deadly signals are held comes when the hold ends,
// and not before; a hold inside another gives back the outer one's mask.

#include "util/deadly_signals.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace
}  // namespace tova
