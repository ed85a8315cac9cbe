// A file named as the output survives every run that fails before writing
// a byte; a finished run replaces it; nothing is ever left beside it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

extern char** environ;

namespace tova {
namespace {

using test::AllEntriesIn;
using test::Bytes;
using test::ReadFile;
using test::RunProcess;
using test::TempDir;
using test::WriteFile;

const Bytes kPrecious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's', '\n'};

test::ProcessResult Tova(const std::vector<std::string>& arguments, const std::string& keys = "") {
  return test::RunTova(arguments, keys);
}

class ExistingOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::PathExists(test::TovaBinary())) GTEST_SKIP() << "no tova binary";
    WriteFile(keep_, kPrecious);
  }
  // The output is as it was and nothing stands beside the two files.
  void ExpectKept(const std::string& what) {
    EXPECT_EQ(ReadFile(keep_), kPrecious) << what;
    EXPECT_EQ(AllEntriesIn(dir_.path()), (std::vector<std::string>{"IN.DOC", "keep.txt"})) << what;
  }

  TempDir dir_;
  std::string in_ = dir_ / "IN.DOC";
  std::string keep_ = dir_ / "keep.txt";
};

TEST_F(ExistingOutputTest, SurvivesEveryFailedPrefixCheck) {
  Bytes foreign = test::Document(test::Text("some text"), 16);
  foreign[1] = 'X';
  struct Case {
    const char* what;
    Bytes input;
    std::string keys;
    std::string message;
  };
  const Case cases[] = {
      {"too short", {0xFF, 'W'}, "", "Problem with input file"},
      {"negative pointer", test::Cat({test::Header(-20), test::Text("text")}), "", "Bad file prefix"},
      {"pointer at the end", test::Cat({test::Header(20), test::Text("text")}), "",
       "Either no text or bad file prefix"},
      {"declined foreign header", foreign, "n", "Input must be WP5 doc file"},
      {"locked", test::Cat({test::Header(16, 8310), test::Text("text")}), "y", "TOVA cannot process locked files"},
  };
  for (const Case& c : cases) {
    WriteFile(in_, c.input);
    auto r = Tova({in_, keep_}, c.keys);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_NE(r.err.find("FATAL ERROR: " + c.message + "\n"), std::string::npos) << c.what << ": " << r.err;
    ExpectKept(c.what);
  }
}

TEST_F(ExistingOutputTest, SurvivesKeyboardInputThatEndsAndAMissingDonor) {
  WriteFile(in_, test::Cat({test::Header(16, 8310), test::Text("text")}));
  auto ended = Tova({in_, keep_}, "");
  EXPECT_EQ(ended.exit_code, 1);
  ExpectKept("keyboard input ended");
  WriteFile(in_, test::Document(test::Text("text"), 16));
  auto donor = Tova({in_, keep_, "-d10", "-g" + dir_ / "NONE.WP"});
  EXPECT_EQ(donor.exit_code, 1);
  ExpectKept("missing donor");
}

TEST_F(ExistingOutputTest, FinishedRunReplacesItAndKeepsItsPermissions) {
  const Bytes doc = test::Document(test::Text("a sound text"), 16);
  WriteFile(in_, doc);
  ::chmod(keep_.c_str(), 0640);
  auto r = Tova({in_, keep_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(keep_), doc);
  struct stat st {};
  ASSERT_EQ(::stat(keep_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(AllEntriesIn(dir_.path()), (std::vector<std::string>{"IN.DOC", "keep.txt"}));
}

TEST_F(ExistingOutputTest, LinkNamedAsOutputKeepsItsLink) {
  ASSERT_EQ(::symlink("keep.txt", (dir_ / "link.wp").c_str()), 0);
  WriteFile(in_, test::Cat({test::Header(-1), test::Text("text")}));
  EXPECT_EQ(Tova({in_, dir_ / "link.wp"}).exit_code, 1);
  EXPECT_EQ(ReadFile(keep_), kPrecious);
  const Bytes doc = test::Document(test::Text("through the link"), 16);
  WriteFile(in_, doc);
  EXPECT_EQ(Tova({in_, dir_ / "link.wp"}).exit_code, 0);
  struct stat st {};
  ASSERT_EQ(::lstat((dir_ / "link.wp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(keep_), doc);
  EXPECT_EQ(AllEntriesIn(dir_.path()), (std::vector<std::string>{"IN.DOC", "keep.txt", "link.wp"}));
}

// A write refused at the very first byte (the file size limit here) leaves
// no empty file behind and an existing file as it was.
TEST_F(ExistingOutputTest, FailureAtTheFirstWrite) {
  WriteFile(in_, test::Document(test::Text("text"), 16));
  // SIGXFSZ keeps its default action here: the run must not die of it.
  const std::string limited = "ulimit -f 0; exec \"$0\" \"$1\" \"$2\"";
  auto existing = RunProcess({"/bin/sh", "-c", limited, test::TovaBinary(), in_, keep_});
  EXPECT_EQ(existing.exit_code, EFBIG) << existing.err;
  EXPECT_NE(existing.err.find("File too large"), std::string::npos) << existing.err;
  ExpectKept("first write refused");
  auto fresh = RunProcess({"/bin/sh", "-c", limited, test::TovaBinary(), in_, dir_ / "NEW.WP"});
  EXPECT_EQ(fresh.exit_code, EFBIG) << fresh.err;
  ExpectKept("first write of a new file refused");
}

// A folder that takes no new file, with an output file that may be
// written: the file is written in place, and only once bytes come.
TEST_F(ExistingOutputTest, FileInAFolderThatTakesNoNewFile) {
  if (::geteuid() != 0 || ::access("/usr/sbin/runuser", X_OK) != 0) GTEST_SKIP() << "needs root and runuser";
  const std::string folder = dir_ / "locked";
  ::mkdir(folder.c_str(), 0755);
  const std::string out = folder + "/OUT.WP";
  WriteFile(out, kPrecious);
  ::chown(out.c_str(), 65534, 65534);  // nobody
  ::chmod(dir_.path().c_str(), 0755);
  WriteFile(in_, test::Cat({test::Header(-1), test::Text("text")}));
  ::chmod(in_.c_str(), 0644);
  auto failed = RunProcess({"/usr/sbin/runuser", "-u", "nobody", "--", test::TovaBinary(), in_, out});
  EXPECT_EQ(failed.exit_code, 1) << failed.err;
  EXPECT_EQ(ReadFile(out), kPrecious);
  const Bytes doc = test::Document(test::Text("in place"), 16);
  WriteFile(in_, doc);
  auto finished = RunProcess({"/usr/sbin/runuser", "-u", "nobody", "--", test::TovaBinary(), in_, out});
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  EXPECT_EQ(ReadFile(out), doc);
  EXPECT_EQ(AllEntriesIn(folder), std::vector<std::string>{"OUT.WP"});
}

TEST_F(ExistingOutputTest, WriteProtectedFileIsNotReplaced) {
  if (::geteuid() != 0 || ::access("/usr/sbin/runuser", X_OK) != 0) GTEST_SKIP() << "needs root and runuser";
  ::chmod(dir_.path().c_str(), 0777);
  ::chown(keep_.c_str(), 65534, 65534);  // nobody's, and read-only
  ::chmod(keep_.c_str(), 0444);
  WriteFile(in_, test::Document(test::Text("text"), 16));
  ::chmod(in_.c_str(), 0644);
  auto r = RunProcess({"/usr/sbin/runuser", "-u", "nobody", "--", test::TovaBinary(), in_, keep_});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "FATAL ERROR: Unable to create output file\ntova: cannot create '" + keep_ +
                       "': Permission denied\n");
  ExpectKept("write-protected");
}

// A fatal signal in the middle of the scan: the bytes written so far take
// the output's name, as a fatal error would leave them.
// The existing file stays exactly as it was; the partial repair is kept
// beside it.
TEST_F(ExistingOutputTest, SignalAfterBytesWereWrittenKeepsThemBesideTheFile) {
  std::mt19937 random(20261220);
  Bytes text(48 << 20);
  for (uint8_t& b : text) b = static_cast<uint8_t>(random());
  WriteFile(in_, test::Document(text, 16));
  const std::string tova = test::TovaBinary();
  std::vector<char*> argv = {const_cast<char*>(tova.c_str()), const_cast<char*>(in_.c_str()),
                             const_cast<char*>(keep_.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tova.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Wait until the temporary file beside the output holds bytes.
  bool writing = false;
  for (int i = 0; i < 10000 && !writing; ++i) {
    for (const std::string& name : AllEntriesIn(dir_.path())) {
      struct stat st {};
      if (name[0] == '.' && ::stat((dir_ / name).c_str(), &st) == 0 && st.st_size > 0) writing = true;
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(writing) << "the scan ended before the signal";
  if (WIFEXITED(status)) GTEST_SKIP() << "the scan finished before the signal came";
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(AllEntriesIn(dir_.path()), (std::vector<std::string>{"IN.DOC", "keep.txt", "keep.txt.partial"}));
  EXPECT_EQ(ReadFile(keep_), kPrecious);
  const Bytes partial = ReadFile(keep_ + ".partial");
  ASSERT_GE(partial.size(), 16u);  // the header at least
  // What was kept is the beginning of the whole repair.
  ASSERT_EQ(Tova({in_, dir_ / "WHOLE.WP"}).exit_code, 0);
  const Bytes whole = ReadFile(dir_ / "WHOLE.WP");
  ASSERT_LE(partial.size(), whole.size());
  EXPECT_TRUE(std::equal(partial.begin(), partial.end(), whole.begin()));
}

// A reader that goes away (tova IN OUT | head -c 300) ends the run with a
// refused write of the progress lines.
TEST_F(ExistingOutputTest, AReaderThatGoesAwayCostsNoFile) {
  std::mt19937 random(20261221);
  Bytes text(32 << 20);
  for (uint8_t& b : text) b = static_cast<uint8_t>(random());
  WriteFile(in_, test::Document(text, 16));
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const std::string tova = test::TovaBinary();
  std::vector<char*> argv = {const_cast<char*>(tova.c_str()), const_cast<char*>(in_.c_str()),
                             const_cast<char*>(keep_.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tova.c_str(), &actions, &attributes, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[1]);
  // head -c 300: the banner and a few dots, then the reader is gone.
  char taken[300];
  size_t got = 0;
  while (got < sizeof taken) {
    const ssize_t n = ::read(pipe_ends[0], taken + got, sizeof taken - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 0) GTEST_SKIP() << "the run printed nothing more after 300 bytes";
  EXPECT_EQ(WEXITSTATUS(status), EPIPE);
  EXPECT_EQ(ReadFile(keep_), kPrecious) << "the existing output keeps its bytes";
  const std::vector<std::string> entries = AllEntriesIn(dir_.path());
  if (entries.size() == 3) {
    EXPECT_EQ(entries, (std::vector<std::string>{"IN.DOC", "keep.txt", "keep.txt.partial"}));
  } else {
    EXPECT_EQ(entries, (std::vector<std::string>{"IN.DOC", "keep.txt"}));
  }
}

}  // namespace
}  // namespace tova
