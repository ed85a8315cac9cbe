// Large scans read ahead and write behind on helper threads. Through real
// files on disk: the output is still the plain reference's, a write the
// system refuses behind the scan or a read refused ahead of it is reported
// as if it had happened in turn, the file keeps exactly the loads written
// before, and no helper thread outlives the run or takes a signal.

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>

#include "reference_documents.h"
#include "reference_ordinary_way.h"
#include "repair/helper_thread.h"
#include "repair/ordinary_way.h"
#include "repair/stream_buffers.h"
#include "repair_harness.h"
#include "support/doc_generator.h"
#include "support/test_files.h"
#include "util/fatal.h"
#include "util/output_file.h"

namespace tova::test {
namespace {

// The engine's helper threads (tova-read, tova-write), found by the names
// they are given: a sanitizer's own threads and any other thread of the
// process do not count.
std::vector<std::string> HelperIds() {
  std::vector<std::string> ids;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      if (name.rfind("tova-", 0) == 0) ids.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  return ids;
}

int ThreadCount() { return static_cast<int>(HelperIds().size()); }

// The threads beyond before that are left. A thread joined a moment ago may
// still be listed while the system takes it down, so they are given a
// second to go; one that was never ended stays.
int ThreadsLeftBeyond(int before) {
  for (int tries = 0; tries < 1000 && ThreadCount() > before; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ThreadCount() - before;
}

// Whether every helper thread blocks the signals the program handles or
// ignores, so that they reach the main thread.
bool OtherThreadsBlockSignals() {
  for (const std::string& id : HelperIds()) {
    std::ifstream status("/proc/self/task/" + id + "/status");
    std::string line;
    unsigned long long blocked = 0;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE, SIGXFSZ}) {
      if (!(blocked & (1ULL << (signal - 1)))) return false;
    }
  }
  return true;
}

struct DiskRun {
  Bytes output;  // the output file as the run left it
  int dots = 0;
  std::vector<size_t> loads;
  int most_threads = 0;  // the most threads seen at a refill
  int threads_after = 0;
  bool helpers_block_signals = true;
  std::exception_ptr failure;  // the IoFailure the run ended with, if any
};

// The Ordinary Way from an open input file into a new file on disk, as the
// program runs it: the output is finished, or abandoned after a refused
// read or write.
DiskRun RepairOnDisk(PosixFile& input, const std::string& output_path, bool overlap_allowed = true) {
  DiskRun run;
  OutputFile output;
  EXPECT_TRUE(output.Create(output_path).ok());
  ScriptedQuestions questions;
  repair::StreamBuffers buffers;
  buffers.set_overlap_allowed(overlap_allowed);
  repair::ScanState state;
  const int before = ThreadCount();
  buffers.window().set_on_refill([&] {
    ++run.dots;
    const int now = ThreadCount();
    run.most_threads = std::max(run.most_threads, now);
    if (now > before && run.dots % 16 == 0 && !OtherThreadsBlockSignals()) run.helpers_block_signals = false;
  });
  buffers.output().set_on_write_out([&run](size_t size) { run.loads.push_back(size); });
  try {
    const Result<repair::DocumentText> text = repair::CopyCheckedPrefix(input, output, buffers, questions);
    EXPECT_TRUE(text.ok());
    if (text.ok()) {
      EXPECT_TRUE(repair::RepairText(buffers, state, *text).ok());
    }
    output.Finish();
  } catch (const IoFailure&) {
    run.failure = std::current_exception();
    output.Abandon();
  }
  run.threads_after = ThreadsLeftBeyond(before);
  run.most_threads -= before;
  run.output = ReadFile(output_path);
  return run;
}

DiskRun RepairFileOnDisk(const TempDir& dir, const Bytes& doc, bool overlap_allowed = true) {
  WriteFile(dir / "in.wp", doc);
  PosixFile input;
  EXPECT_TRUE(input.OpenForReading(dir / "in.wp").ok());
  return RepairOnDisk(input, dir / "out.wp", overlap_allowed);
}

// Sound generated text damaged here and there (zeroed and noisy sectors,
// stray bytes, broken length words, cuts), piece by piece, until it holds
// at least size bytes.
Bytes DamagedText(size_t size, uint32_t seed) {
  DamagedTextGenerator damage(seed);
  Bytes text;
  for (uint32_t piece = 0; text.size() < size; ++piece) {
    Bytes part = GeneratedText(256 * 1024, seed + piece);
    for (int k = 0; k < 3; ++k) damage.Damage(part);
    text.insert(text.end(), part.begin(), part.end());
  }
  return text;
}

template <typename Failure>
void ExpectFailure(const std::exception_ptr& failure, const std::string& operation, const std::string& file,
                   int error_number) {
  ASSERT_TRUE(failure) << "the run did not fail";
  try {
    std::rethrow_exception(failure);
  } catch (const Failure& f) {
    EXPECT_EQ(f.operation(), operation);
    EXPECT_EQ(f.file(), file);
    EXPECT_EQ(f.error_number(), error_number);
  }
}

// Documents from just below the size that overlaps its I/O to several
// megabytes: the same output, dots and loads as the reference, helper
// threads only for the large ones, and none left afterwards.
TEST(OverlappedIo, LargeDocumentsOnDiskComeOutAsTheReferenceSays) {
  const auto threshold = static_cast<size_t>(repair::kOverlapAbove);
  Bytes at_threshold = GeneratedText(threshold, 1);
  at_threshold.resize(threshold);
  struct Case {
    const char* name;
    Bytes text;
    int helpers;  // threads expected during the scan
  };
  const Case cases[] = {
      {"sound text at the threshold", at_threshold, 0},
      {"sound text just above the threshold (read ahead only)", Bytes(threshold + 1, 'a'), 1},
      {"sound text of 6 MiB", GeneratedText(6 * 1024 * 1024, 2), 2},
      {"damaged text of 5 MiB", DamagedText(5 * 1024 * 1024, 21), 2},
      {"mixed damaged text of 4 MiB", DamagedTextGenerator(77).Text(4 * 1024 * 1024), 2},
      {"random bytes, 3 MiB", RandomBytes(3 * 1024 * 1024, 5), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes doc = Document(c.text);
    const DiskRun run = RepairFileOnDisk(dir, doc);
    const ReferenceRun ref = ReferenceRepair(doc);
    EXPECT_FALSE(run.failure);
    EXPECT_EQ(run.output.size(), ref.output.size());
    EXPECT_TRUE(run.output == ref.output);
    EXPECT_EQ(run.dots, ref.dots);
    EXPECT_TRUE(run.loads == ref.text_writes);
    if (c.helpers == 0) {
      EXPECT_EQ(run.most_threads, 0);
    } else {
      EXPECT_GE(run.most_threads, c.helpers);
    }
    EXPECT_EQ(run.threads_after, 0);
    EXPECT_TRUE(run.helpers_block_signals);
  }
}

// A program with a scan on every core turns the helpers off: a large scan
// then reads and writes on its own thread, to the same bytes.
TEST(OverlappedIo, LargeScanWithoutHelpersComesOutTheSame) {
  for (const Bytes& text : {GeneratedText(6 * 1024 * 1024, 3), DamagedText(3 * 1024 * 1024, 8)}) {
    TempDir dir;
    const Bytes doc = Document(text);
    const DiskRun run = RepairFileOnDisk(dir, doc, false);
    const ReferenceRun ref = ReferenceRepair(doc);
    EXPECT_TRUE(run.output == ref.output);
    EXPECT_EQ(run.dots, ref.dots);
    EXPECT_TRUE(run.loads == ref.text_writes);
    EXPECT_EQ(run.most_threads, 0);
  }
}

// While one lives, files may grow to limit bytes only, and a write beyond
// fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = SIG_DFL;
};

// The file may grow only to the end of a given load of the reference: the
// write that crosses it stores what fits and the next is refused. The run
// ends with that refusal, whichever thread met it (a batch written behind
// the scan, seen at a later hand-over or at the end, or the last batch,
// written by the scan itself), and the file holds exactly the loads before.
TEST(OverlappedIo, AWriteRefusedPartWayLeavesTheLoadsWrittenBeforeIt) {
  const Bytes text = DamagedText(4 * 1024 * 1024, 9);
  const Bytes doc = Document(text);
  const ReferenceRun ref = ReferenceRepair(doc);
  const std::vector<size_t>& loads = ref.text_writes;
  const size_t n = loads.size();
  ASSERT_GE(n, 100u);
  for (size_t before : {size_t{0}, size_t{5}, n / 2, n - 30, n - 1}) {
    SCOPED_TRACE("refused: load " + std::to_string(before + 1) + " of " + std::to_string(n));
    const auto first = loads.begin();
    const size_t limit = 16 + std::accumulate(first, first + static_cast<std::ptrdiff_t>(before), size_t{0});
    TempDir dir;
    WriteFile(dir / "in.wp", doc);
    PosixFile input;
    ASSERT_TRUE(input.OpenForReading(dir / "in.wp").ok());
    DiskRun run;
    {
      FileSizeLimit limited(limit);
      run = RepairOnDisk(input, dir / "out.wp");
    }
    ExpectFailure<IoFailure>(run.failure, "write", dir / "out.wp", EFBIG);
    ASSERT_EQ(run.output.size(), limit);
    EXPECT_TRUE(std::equal(run.output.begin(), run.output.end(), ref.output.begin()));
    EXPECT_EQ(run.threads_after, 0);
  }
}

// An input whose reads are refused from offset at on, on disk. Records
// whether the refused read was made by a thread other than the one that
// opened it.
struct InputRefusedAt : PosixFile {
  explicit InputRefusedAt(int64_t at) : at(at) {}
  size_t Read(void* into, size_t count) override {
    if (position + static_cast<int64_t>(count) > at) {
      refused_on_other_thread = std::this_thread::get_id() != opener;
      throw IoFailure("read", Name(), EIO);
    }
    const size_t got = PosixFile::Read(into, count);
    position += static_cast<int64_t>(got);
    return got;
  }
  int64_t at;
  int64_t position = 0;
  std::thread::id opener = std::this_thread::get_id();
  bool refused_on_other_thread = false;
};

// A read refused ahead of the scan ends the run when the scan reaches that
// block, not before: the file holds every load written out until then.
TEST(OverlappedIo, AReadRefusedAheadEndsTheRunWhereTheScanReachesIt) {
  const Bytes text = GeneratedText(5 * 1024 * 1024, 13);  // sound: the output is the input
  const Bytes doc = Document(text);
  const ReferenceRun ref = ReferenceRepair(doc);
  constexpr int64_t kBlock = repair::kReadAheadSize;
  for (int64_t at : {16 + 3 * kBlock + kBlock / 2, 16 + 6 * kBlock + 100}) {
    SCOPED_TRACE(at);
    TempDir dir;
    WriteFile(dir / "in.wp", doc);
    InputRefusedAt input(at);
    ASSERT_TRUE(input.OpenForReading(dir / "in.wp").ok());
    const DiskRun run = RepairOnDisk(input, dir / "out.wp");
    ExpectFailure<IoFailure>(run.failure, "read", dir / "in.wp", EIO);
    EXPECT_TRUE(input.refused_on_other_thread);
    ASSERT_LE(run.loads.size(), ref.text_writes.size());
    EXPECT_TRUE(std::equal(run.loads.begin(), run.loads.end(), ref.text_writes.begin()));
    const size_t written = std::accumulate(run.loads.begin(), run.loads.end(), size_t{0});
    ASSERT_EQ(run.output.size(), 16 + written);
    EXPECT_TRUE(std::equal(run.output.begin(), run.output.end(), ref.output.begin()));
    // The refused block starts here; everything before it but the window's
    // unscanned tail and the OutputBuffer's bytes had been repaired.
    const int64_t block_start = 16 + (at - 16) / kBlock * kBlock;
    EXPECT_LE(static_cast<int64_t>(written), block_start - 16);
    EXPECT_GE(static_cast<int64_t>(written), block_start - 16 - repair::kInputWindowSize - repair::kOutputBufferSize);
    EXPECT_EQ(run.threads_after, 0);
  }
}

// The helper runs each job on a thread of its own that blocks the signals,
// and hands a job's exception to the caller once.
TEST(HelperThread, RunsJobsElsewhereAndHandsOverTheirFailureOnce) {
  repair::HelperThread helper("tova-test");
  std::thread::id ran_on;
  bool interrupt_blocked = false;
  helper.Post([&] {
    ran_on = std::this_thread::get_id();
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    interrupt_blocked = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
  });
  helper.Wait();
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_TRUE(interrupt_blocked);
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_FALSE(sigismember(&mine, SIGINT));

  helper.Post([] { throw IoFailure("write", "OUT.DOC", ENOSPC); });
  try {
    helper.Wait();
    ADD_FAILURE() << "the job's failure was not handed over";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.error_number(), ENOSPC);
  }
  EXPECT_NO_THROW(helper.Wait());

  // Stopping keeps a failure for the next Wait; a reset forgets it.
  helper.Post([] { throw IoFailure("read", "IN.DOC", EIO); });
  helper.Stop();
  EXPECT_THROW(helper.Wait(), IoFailure);
  helper.Post([] { throw IoFailure("read", "IN.DOC", EIO); });
  helper.Reset();
  EXPECT_NO_THROW(helper.Wait());
}

}  // namespace
}  // namespace tova::test
