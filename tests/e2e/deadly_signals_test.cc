// Every signal whose default action ends a program ends tova and tova-scan
// the same clean way, at any moment of a long run: no temporary file is
// left, an existing output keeps its bytes, and the exit status is the
// signal's (128 + its number).

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "support/spawned.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::test {
namespace {

// Deadly by default, as the signal(7) table says; SIGPIPE separately.
const std::vector<int>& SignalsToSend() {
  static const std::vector<int> signals = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGALRM,  SIGUSR1,
                                           SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,    SIGPWR,
                                           SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  return signals;
}

// Names in folder (and below it) that a run made and left.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : AllEntriesIn(folder)) {
    const std::string path = folder + "/" + name;
    if (name.find(".tova-") != std::string::npos) found.push_back(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      for (const std::string& deeper : Leftovers(path)) found.push_back(deeper);
    }
  }
  return found;
}

Bytes RandomText(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes text(size);
  for (uint8_t& b : text) b = static_cast<uint8_t>(random());
  return text;
}

// Sends signal_number at a moment of the run chosen by random, while the
// program still runs; returns its exit status, or -2 when it ended first
// (also on its way out as the signal came).
int SignalAtRandomMoment(Spawned& program, int signal_number, std::mt19937& random, int most_ms) {
  std::uniform_int_distribution<int> moment(1, most_ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
  if (!program.Running()) return -2;
  program.Signal(signal_number);
  const int status = program.Wait();
  return status < 128 ? -2 : status;
}

class DeadlySignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(TovaBinary()) || !PathExists(ScanBinary())) GTEST_SKIP() << "no tova binaries";
  }
  TempDir dir_;
};

TEST_F(DeadlySignalsTest, TovaEndsCleanlyOnEachSignal) {
  const std::string in = dir_ / "IN.WP";
  WriteFile(in, Document(RandomText(24 << 20, 7), 16));
  const Bytes precious = Text("precious");
  // A signal that comes as the run ends, its output finished, finds the
  // whole repair in place: that is no loss either.
  const std::string whole = dir_ / "WHOLE.WP";
  ASSERT_EQ(Spawned({TovaBinary(), in, whole}).Wait(), 0);
  const Bytes repaired = ReadFile(whole);
  const uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const bool existing : {false, true}) {
    for (const int s : SignalsToSend()) {
      SCOPED_TRACE(std::string(existing ? "existing output, " : "new output, ") + "signal " + std::to_string(s));
      const std::string out = dir_ / "OUT.WP";
      ::unlink(out.c_str());
      ::unlink((out + ".partial").c_str());
      if (existing) WriteFile(out, precious);
      Spawned tova({TovaBinary(), in, out});
      const int status = SignalAtRandomMoment(tova, s, random, 150);
      if (status == -2) continue;  // finished first: nothing to see
      EXPECT_EQ(status, 128 + s);
      EXPECT_EQ(Leftovers(dir_.path()), std::vector<std::string>{});
      if (existing) {
        const Bytes now = ReadFile(out);
        EXPECT_TRUE(now == precious || now == repaired) << "the existing output keeps its bytes";
      }
    }
  }
}

// An output FIFO with no reader holds tova in its open: a signal still ends
// it there, and says that nothing was written.
TEST_F(DeadlySignalsTest, TovaWaitingForAFifosReaderEndsOnASignal) {
  const std::string in = dir_ / "IN.WP";
  const std::string fifo = dir_ / "OUT.FIFO";
  WriteFile(in, Document(Text("small"), 16));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const int s : {SIGINT, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(s));
    const std::string err = dir_ / "err.txt";
    SpawnStreams streams;
    streams.err = err;
    Spawned tova({TovaBinary(), in, fifo}, streams);
    // Until it sits in the open (openat in /proc/PID/syscall), or 5 s.
    const std::string syscall_file = "/proc/" + std::to_string(tova.pid()) + "/syscall";
    for (int i = 0; i < 500; ++i) {
      const Bytes now = ReadFile(syscall_file);
      if (std::string(now.begin(), now.end()).rfind(std::to_string(SYS_openat) + " ", 0) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    tova.Signal(s);
    EXPECT_EQ(tova.Wait(5000), 128 + s);
    const Bytes said = ReadFile(err);
    EXPECT_EQ(std::string(said.begin(), said.end()),
              std::string(s == SIGINT ? "tova: interrupted" : "tova: stopped by SIGTERM") + "; nothing written\n");
  }
}

// The line a signal leaves on stderr says what the run leaves: the name of
// the partial repair, beside an existing file or in its place.
TEST_F(DeadlySignalsTest, TovaSaysWhereThePartialRepairIsKept) {
  const std::string in = dir_ / "IN.WP";
  WriteFile(in, Document(RandomText(48 << 20, 5), 16));
  const std::string out = dir_ / "OUT.WP";
  const std::string err = dir_ / "err.txt";
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing output" : "new output");
    ::unlink(out.c_str());
    ::unlink((out + ".partial").c_str());
    if (existing) WriteFile(out, Text("precious"));
    SpawnStreams streams;
    streams.err = err;
    Spawned tova({TovaBinary(), in, out}, streams);
    // Until the temporary file beside the output holds bytes.
    bool writing = false;
    for (int i = 0; i < 10000 && !writing && tova.Running(); ++i) {
      for (const std::string& name : AllEntriesIn(dir_.path())) {
        struct stat st {};
        writing = writing || (name.find(".tova-") != std::string::npos &&
                              ::stat((dir_ / name).c_str(), &st) == 0 && st.st_size > 0);
      }
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    tova.Signal(SIGINT);
    const int status = tova.Wait();
    if (status == 0) GTEST_SKIP() << "the repair finished before the signal";
    ASSERT_EQ(status, 128 + SIGINT);
    const Bytes said = ReadFile(err);
    EXPECT_EQ(std::string(said.begin(), said.end()),
              existing ? "tova: interrupted; the partial repair is kept as '" + out + ".partial'; '" + out +
                             "' is as it was\n"
                       : "tova: interrupted; the partial repair is kept as '" + out + "'\n");
  }
}

TEST_F(DeadlySignalsTest, TovaScanEndsCleanlyOnEachSignal) {
  ::mkdir((dir_ / "in").c_str(), 0755);
  for (int k = 0; k < 4; ++k) {
    WriteFile(dir_ / ("in/DOC" + std::to_string(k) + ".WP"), Document(RandomText(8 << 20, 11 + k), 16));
  }
  const uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const int s : SignalsToSend()) {
    SCOPED_TRACE("signal " + std::to_string(s));
    const std::string out = dir_ / ("out" + std::to_string(s));
    const std::string err = dir_ / "err.txt";
    SpawnStreams streams;
    streams.err = err;
    Spawned scan({ScanBinary(), "-j2", "--no-progress", "--no-reader", "-r", dir_ / "in", "--repair-into", out,
                  "--force"},
                 streams);
    // From the first copy on: the scan has its routine for signals then
    // (before it, a signal ends it at once, with nothing to clean up).
    for (int i = 0; i < 10000 && !PathExists(out) && scan.Running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int status = SignalAtRandomMoment(scan, s, random, 400);
    if (status == -2) continue;
    EXPECT_EQ(status, 128 + s);
    EXPECT_EQ(Leftovers(out), std::vector<std::string>{});
    const Bytes said = ReadFile(err);
    const std::string text(said.begin(), said.end());
    // A signal that comes once the summary is out finds nothing left to stop.
    if (text.find("4 copies written") == std::string::npos) {
      EXPECT_NE(text.find("tova-scan: stopped by SIG"), std::string::npos) << text;
    }
    EXPECT_NE(text.find(" written ("), std::string::npos) << "the summary of what was done: " << text;
  }
}

TEST_F(DeadlySignalsTest, TovaScanEndsCleanlyWhenItsReaderGoesAway) {
  ::mkdir((dir_ / "in").c_str(), 0755);
  WriteFile(dir_ / "in/A.WP", Document(Cat({Text("small"), {0xC8}}), 16));
  for (int k = 0; k < 3; ++k) {
    WriteFile(dir_ / ("in/B" + std::to_string(k) + ".WP"), Document(RandomText(8 << 20, 3 + k), 16));
  }
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);  // no one reads the report
  SpawnStreams streams;
  streams.out_fd = pipe_ends[1];
  streams.err = dir_ / "err.txt";
  Spawned scan({ScanBinary(), "-j2", "-r", dir_ / "in", "--repair-into", dir_ / "out"}, streams);
  ::close(pipe_ends[1]);
  EXPECT_EQ(scan.Wait(), 128 + SIGPIPE);
  EXPECT_EQ(Leftovers(dir_ / "out"), std::vector<std::string>{});
}

}  // namespace
}  // namespace tova::test
