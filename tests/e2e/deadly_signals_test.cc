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
#include <map>
#include <random>
#include <regex>
#include <thread>

#include "support/copy_records.h"
#include "support/spawned.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "util/sha256.h"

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


// What a stop says it leaves: "stopped by SIGxxx after N of M files (K
// files written and recorded)".
struct StopLine {
  bool found = false;
  std::string signal;
  size_t delivered = 0, files = 0, written = 0;
};

StopLine StopLineOf(const std::string& err) {
  static const std::regex line("tova-scan: stopped by SIG([A-Z0-9+]+) after ([0-9]+) of ([0-9]+) files? \\(([0-9]+) "
                               "files? written and recorded\\)\n");
  std::smatch m;
  StopLine stop;
  if (!std::regex_search(err, m, line)) return stop;
  stop.found = true;
  stop.signal = m[1];
  stop.delivered = std::stoul(m[2]);
  stop.files = std::stoul(m[3]);
  stop.written = std::stoul(m[4]);
  return stop;
}

std::string TextOfFile(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

size_t FilesRecorded(const Manifest& manifest) {
  size_t files = 0;
  for (const CopyRecord& record : manifest.records) files += record.kind != "fixity";
  return files;
}

// A damaged document of about size bytes: a stray code every two kilobytes,
// so that its JSON record, a repair for each, is a long line.
Bytes OftenDamaged(size_t size, int k) {
  Bytes text;
  for (int n = 0; text.size() < size; ++n) {
    const std::string line = "line " + std::to_string(n) + " of letter " + std::to_string(k) + ". ";
    for (int i = 0; i < 90; ++i) text.insert(text.end(), line.begin(), line.end());
    text.push_back(0xC8);
  }
  return Document(text, 16);
}

// The documents of a scan that a signal stops: in/DOC100.WP and on, each
// a quarter of a MiB, most of them damaged.
constexpr int kOftenDamaged = 96;
void WriteOftenDamaged(const std::string& folder) {
  ::mkdir(folder.c_str(), 0755);
  for (int k = 0; k < kOftenDamaged; ++k) {
    WriteFile(folder + "/DOC" + std::to_string(100 + k) + ".WP", OftenDamaged(256 << 10, k));
  }
}

// A stop in the middle of a run with --json and --repair-into: the report
// holds whole lines, one for each file the stop says was done; the copies
// in the folder are each what their one record says, and the records are
// as many as the stop says were written.
TEST_F(DeadlySignalsTest, TovaScanStoppedLeavesWholeLinesAndRecordedCopies) {
  WriteOftenDamaged(dir_ / "in");
  const uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const std::pair<int, const char*> stops[] = {{SIGINT, "INT"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGQUIT, "QUIT"}};
  int stopped = 0;
  for (const auto& [s, name] : stops) {
    for (const bool to_pipe : {false, true}) {
      SCOPED_TRACE(std::string("SIG") + name + (to_pipe ? ", the report to a pipe" : ", the report to a file"));
      const std::string out = dir_ / ("out-" + std::string(name) + (to_pipe ? "-pipe" : "-file"));
      SpawnStreams streams;
      streams.err = dir_ / "err.txt";
      streams.out = dir_ / "report.jsonl";
      int ends[2] = {-1, -1};
      if (to_pipe) {
        ASSERT_EQ(::pipe(ends), 0);
        streams.out_fd = ends[1];
      }
      std::string piped;
      std::thread drain;
      int status = -2;
      {
        Spawned scan({ScanBinary(), "-j2", "--no-progress", "--no-reader", "--json", "-r", dir_ / "in",
                      "--repair-into", out},
                     streams);
        if (to_pipe) {
          ::close(ends[1]);
          drain = std::thread([&piped, fd = ends[0]] {
            char buffer[1 << 16];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<size_t>(n));
            ::close(fd);
          });
        }
        // From the first copy on: the scan has its routine for signals then.
        for (int i = 0; i < 10000 && !PathExists(out) && scan.Running(); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        status = SignalAtRandomMoment(scan, s, random, 150);
      }
      if (drain.joinable()) drain.join();
      if (status == -2) continue;  // finished first
      ++stopped;
      EXPECT_EQ(status, 128 + s);
      const std::string err = TextOfFile(streams.err);
      const StopLine stop = StopLineOf(err);
      ASSERT_TRUE(stop.found) << err;
      EXPECT_EQ(stop.signal, name);
      EXPECT_EQ(stop.files, static_cast<size_t>(kOftenDamaged));
      const JsonObjects report = ParseJsonLines(to_pipe ? piped : TextOfFile(streams.out));
      EXPECT_EQ(report.faults, std::vector<std::string>{});
      EXPECT_EQ(report.objects.size(), stop.delivered) << err;
      EXPECT_EQ(CopyFolderFaults(out), std::vector<std::string>{});
      EXPECT_EQ(FilesRecorded(ReadManifest(out)), stop.written) << err;
      EXPECT_EQ(Leftovers(out), std::vector<std::string>{});
    }
  }
  EXPECT_GT(stopped, 0) << "no run was still going when its signal came";
}

// A stop while the sources are hashed again at the end of a run (every
// copy recorded by then) is an orderly stop too: it says so, and counts
// the copies, not the checks; every line of the manifest is whole.
TEST_F(DeadlySignalsTest, TovaScanStoppedWhileHashingTheSourcesAgainSaysSo) {
  constexpr int kDocuments = 3;
  ::mkdir((dir_ / "in").c_str(), 0755);
  const Bytes words = Text("a long letter of many words, ");
  for (int k = 0; k < kDocuments; ++k) {
    Bytes text;
    while (text.size() < (32u << 20)) text.insert(text.end(), words.begin(), words.end());
    text.insert(text.end(), {0xC8, static_cast<uint8_t>('0' + k)});
    WriteFile(dir_ / ("in/BIG" + std::to_string(k) + ".WP"), Document(text, 16));
  }
  int stopped = 0;
  for (int attempt = 0; attempt < 4 && stopped == 0; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const std::string out = dir_ / ("out" + std::to_string(attempt));
    SpawnStreams streams;
    streams.err = dir_ / "err.txt";
    Spawned scan({ScanBinary(), "-j1", "--no-progress", "--no-reader", "-r", dir_ / "in", "--repair-into", out},
                 streams);
    // Until the manifest records every copy: the checks come next.
    const std::string manifest = out + "/tova-manifest.jsonl";
    for (int i = 0; i < 60000 && scan.Running(); ++i) {
      if (PathExists(manifest) && FilesRecorded(ReadManifest(out)) == kDocuments) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!scan.Running()) continue;
    scan.Signal(SIGTERM);
    const int status = scan.Wait();
    if (status != 128 + SIGTERM) continue;  // it had ended
    ++stopped;
    const std::string err = TextOfFile(streams.err);
    EXPECT_EQ(err.rfind("tova-scan: stopped by SIGTERM after 3 of 3 files (3 files written and recorded)\n", 0), 0u)
        << err;
    EXPECT_NE(err.find("; 3 copies written ("), std::string::npos) << err;
    const Manifest records = ReadManifest(out);
    EXPECT_EQ(records.faults, std::vector<std::string>{});
    EXPECT_EQ(FilesRecorded(records), 3u);
    EXPECT_EQ(CopyFolderFaults(out), std::vector<std::string>{});
  }
  EXPECT_GT(stopped, 0) << "every run ended before its signal";
}

// SIGKILL gives no routine a turn: a run killed at any moment may leave a
// manifest cut in its last line, and the next run ends that line before it
// appends, so that each of its own records is a whole line.
TEST_F(DeadlySignalsTest, TovaScanKilledLeavesAManifestTheNextRunGoesOnWith) {
  WriteOftenDamaged(dir_ / "in");
  const uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string out = dir_ / ("out" + std::to_string(trial));
    const std::vector<std::string> run = {ScanBinary(), "-j2", "--no-progress", "--no-reader", "-r", dir_ / "in",
                                          "--repair-into", out};
    {
      Spawned scan(run);
      for (int i = 0; i < 10000 && !PathExists(out) && scan.Running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (SignalAtRandomMoment(scan, SIGKILL, random, 150) == -2) continue;
    }
    const std::string before = PathExists(out + "/tova-manifest.jsonl") ? TextOfFile(out + "/tova-manifest.jsonl") : "";
    // The kill leaves the temporary files of the copies in progress: the
    // next run passes them over, and takes no copy there as its input.
    EXPECT_EQ(Spawned(run).Wait(120000), 1);
    const std::string after = TextOfFile(out + "/tova-manifest.jsonl");
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << "what was there stays";
    std::string added = after.substr(before.size());
    if (!before.empty() && before.back() != '\n') {
      ASSERT_EQ(added.substr(0, 1), "\n");
      added.erase(0, 1);
    }
    const Manifest records = ParseManifest(added);
    EXPECT_EQ(records.faults, std::vector<std::string>{});
    // No copy is recorded twice, and each the second run recorded is what
    // its record says.
    std::map<std::string, int> repairs;
    for (const CopyRecord& record : ParseManifest(before).records) repairs[record.written] += record.kind == "repair";
    for (const CopyRecord& record : records.records) {
      if (record.kind != "repair") continue;
      repairs[record.written] += 1;
      EXPECT_EQ(Sha256OfFile(record.written), record.written_sha256) << record.written;
    }
    for (const auto& [copy, count] : repairs) EXPECT_LE(count, 1) << copy;
  }
}

}  // namespace
}  // namespace tova::test
