// What tova-scan --repair-into promises of its folder whatever goes wrong
// around it: each copy there is the repair of the very bytes its manifest
// record names, and each has exactly one record. A disk that fills, a
// manifest a stopped run left cut in a line, two runs into one folder, an
// input swapped while it is scanned, a folder of the walk swapped for a
// link, threads and processes and memory the system refuses, exports that
// cannot be written.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "support/copy_records.h"
#include "support/run_process.h"
#include "support/spawned.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "util/sha256.h"

namespace tova::test {
namespace {

using Json = nlohmann::json;

// Under AddressSanitizer the program reserves more address space than any
// limit on it leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A document that needs the Ordinary Way: a stray code in its text.
Bytes Damaged(const std::string& words) { return Cat({Header(16), Text(words), {0xC8}, Text(" here.")}); }

std::string Name(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "DOC%03d.WP", k);
  return name;
}

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Field(const Json& object, const char* name) {
  const auto at = object.find(name);
  return at != object.end() && at->is_string() ? at->get<std::string>() : std::string();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t found = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

const std::vector<std::string> kNone;

// A tmpfs of the given size on folder for the test's time (root only): a
// disk that fills.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
    ::mkdir(folder.c_str(), 0755);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  bool Resize(const std::string& size) {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, ("size=" + size).c_str()) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// What inotify says happens in some folders, in the order it happened.
class Watch {
 public:
  Watch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~Watch() {
    if (fd_ >= 0) ::close(fd_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  // The watch's number, or -1.
  int Add(const std::string& folder, uint32_t mask) {
    return fd_ < 0 ? -1 : ::inotify_add_watch(fd_, folder.c_str(), mask);
  }
  struct Event {
    int watch = -1;
    uint32_t mask = 0;
    std::string name;  // "" for the folder itself
  };
  // The next event, waiting up to timeout_ms for it.
  bool Next(Event& event, int timeout_ms) {
    if (at_ >= size_) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, timeout_ms) <= 0) return false;
      const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n <= 0) return false;
      size_ = static_cast<size_t>(n);
      at_ = 0;
    }
    inotify_event header;
    std::memcpy(&header, buffer_ + at_, sizeof header);
    event.watch = header.wd;
    event.mask = header.mask;
    event.name = header.len > 0 ? std::string(buffer_ + at_ + sizeof header) : std::string();
    at_ += sizeof header + header.len;
    return true;
  }

 private:
  int fd_;
  alignas(inotify_event) char buffer_[1 << 16];
  size_t size_ = 0;
  size_t at_ = 0;
};

class RecordFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(ScanBinary())) GTEST_SKIP() << "no tova-scan";
    ::mkdir(in_.c_str(), 0755);
  }
  ProcessResult Scan(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {ScanBinary(), "--no-progress"});
    return RunProcess(arguments);
  }
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteFile(in_ + "/" + name, bytes);
    return in_ + "/" + name;
  }
  // The copy tova-scan makes of each file of folder alone, by the file's
  // path.
  std::map<std::string, Bytes> CopiesAlone(const std::string& folder, const std::string& into) {
    const ProcessResult r = Scan({"--no-reader", "-r", folder, "--repair-into", into});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(CopyFolderFaults(into), kNone);
    std::map<std::string, Bytes> copies;
    for (const std::string& copy : FilesBelow(into)) copies[folder + copy.substr(into.size())] = ReadFile(copy);
    return copies;
  }
  TempDir dir_;
  const std::string in_ = dir_ / "in";
  const std::string out_ = dir_ / "out";
};

// A disk that fills in the middle of a run fails the copies that find no
// room and the records that find none (taking their copies away again),
// each saying why; no line of the manifest is left cut. Given room, the
// next run writes the rest after whole lines.
TEST_F(RecordFaultsTest, ADiskThatFillsLeavesEveryCopyWithItsRecord) {
  SmallDisk disk(out_, "64k");
  if (!disk.mounted()) GTEST_SKIP() << "needs root and a tmpfs mount";
  // Copies of half a kilobyte to six, and a record of over one each: far
  // more than the disk holds.
  constexpr int kDocuments = 48;
  for (int k = 0; k < kDocuments; ++k) {
    std::string words;
    for (int n = 0; n < 10 + 20 * (k % 12); ++n) {
      words += "letter " + std::to_string(k) + ", line " + std::to_string(n) + ". ";
    }
    Put(Name(k), Damaged(words));
  }
  const std::vector<std::string> scan = {"--no-reader", "--json", "-j3", "-r", in_, "--repair-into", out_};
  ProcessResult r = Scan(scan);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(CopyFolderFaults(out_), kNone);
  const JsonObjects report = ParseJsonLines(r.out);
  EXPECT_EQ(report.faults, kNone);
  EXPECT_EQ(report.objects.size(), static_cast<size_t>(kDocuments));
  const std::vector<std::string> copies = FilesBelow(out_);
  size_t repaired = 0, failed = 0;
  for (const Json& o : report.objects) {
    SCOPED_TRACE(Field(o, "file"));
    const std::string outcome = Field(o, "repair_outcome");
    if (outcome == "repaired") {
      ++repaired;
      EXPECT_NE(std::find(copies.begin(), copies.end(), Field(o, "repaired_to")), copies.end());
    } else {
      ++failed;
      EXPECT_EQ(outcome, "failed");
      EXPECT_NE(Field(o, "repair_reason").find("No space left on device"), std::string::npos) << o.dump();
    }
  }
  EXPECT_GT(repaired, 0u) << "the disk took some copies";
  EXPECT_GT(failed, 0u) << "and then filled";
  EXPECT_EQ(copies.size(), repaired);
  // The fixity checks that find no room say so, with the system's reason.
  for (const std::string& line : LinesOf(r.err)) {
    if (line.find("cannot append") == std::string::npos) continue;
    EXPECT_NE(line.find(": No space left on device"), std::string::npos) << line;
  }
  ASSERT_TRUE(disk.Resize("4m"));
  r = Scan(scan);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(CopyFolderFaults(out_), kNone);
  EXPECT_EQ(FilesBelow(out_).size(), static_cast<size_t>(kDocuments));
}

// A record the manifest will not take takes its copy away again: the copy
// fails with the manifest's reason, and no copy is left without its
// record. The manifest a folder; the manifest grown to the largest file
// the run may write (RLIMIT_FSIZE), a few records in.
TEST_F(RecordFaultsTest, ACopyWhoseRecordIsRefusedIsTakenAway) {
  constexpr int kDocuments = 12;
  for (int k = 0; k < kDocuments; ++k) Put(Name(k), Damaged("a letter " + std::to_string(k)));
  struct Case {
    const char* what;
    std::vector<std::string> limit;  // what the scan runs under
    bool manifest_a_folder;
    std::string cause;
  };
  const Case cases[] = {
      {"the manifest is a folder", {}, true, "cannot open the manifest '%/tova-manifest.jsonl': Is a directory"},
      {"the manifest may grow no further", {"/usr/bin/prlimit", "--fsize=6144"}, false,
       "cannot append to the manifest '%/tova-manifest.jsonl': File too large"},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.limit.empty() && ::access(c.limit[0].c_str(), X_OK) != 0) continue;
    const std::string out = dir_ / ("out" + std::to_string(++folder));
    ::mkdir(out.c_str(), 0755);
    if (c.manifest_a_folder) ::mkdir((out + "/tova-manifest.jsonl").c_str(), 0755);
    std::vector<std::string> argv = c.limit;
    for (const std::string& a : {ScanBinary(), std::string("--no-progress"), std::string("--no-reader"),
                                 std::string("--json"), std::string("-r"), in_, std::string("--repair-into"), out}) {
      argv.push_back(a);
    }
    const ProcessResult r = RunProcess(argv);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    std::string cause = c.cause;
    cause.replace(cause.find('%'), 1, out);
    const JsonObjects report = ParseJsonLines(r.out);
    ASSERT_EQ(report.objects.size(), static_cast<size_t>(kDocuments)) << r.err;
    size_t repaired = 0;
    for (const Json& o : report.objects) {
      if (Field(o, "repair_outcome") == "repaired") {
        ++repaired;
        continue;
      }
      EXPECT_EQ(Field(o, "repair_outcome"), "failed") << o.dump();
      EXPECT_EQ(Field(o, "repair_reason"), cause + ": the copy is not kept");
    }
    if (c.manifest_a_folder) {
      EXPECT_EQ(repaired, 0u);
    } else {
      // The few records of over a kilobyte the limit leaves room for.
      EXPECT_GT(repaired, 0u);
      EXPECT_LT(repaired, static_cast<size_t>(kDocuments));
      EXPECT_EQ(CopyFolderFaults(out), kNone);
    }
    EXPECT_EQ(FilesBelow(out).size(), repaired);
  }
}

// A manifest that does not end in a line end (a run stopped in the middle
// of one) gets one before the next record: each record stays a line of its
// own, and what was there stays as it was.
TEST_F(RecordFaultsTest, AManifestCutInALineIsEndedBeforeTheNextRecord) {
  const std::string whole = R"({"schema":2,"kind":"repair","source":"old.wp","written":"old-copy.wp"})"
                            "\n";
  struct Case {
    const char* what;
    std::string before;
  };
  const Case cases[] = {
      {"an empty manifest", ""},
      {"whole lines", whole},
      {"a line cut short at its end", whole + R"({"schema":2,"kind":"rep)"},
  };
  const std::string letter = Put("LETTER.WP", Damaged("a letter"));
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir_ / ("out" + std::to_string(++folder));
    ::mkdir(out.c_str(), 0755);
    WriteFile(out + "/tova-manifest.jsonl", Text(c.before));
    const ProcessResult r = Scan({"--no-reader", letter, "--repair-into", out});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::string now = TextOf(ReadFile(out + "/tova-manifest.jsonl"));
    ASSERT_EQ(now.compare(0, c.before.size(), c.before), 0) << now;
    std::string added = now.substr(c.before.size());
    if (!c.before.empty() && c.before.back() != '\n') {
      ASSERT_EQ(added.substr(0, 1), "\n") << now;
      added.erase(0, 1);
    }
    const Manifest manifest = ParseManifest(added);
    EXPECT_EQ(manifest.faults, kNone) << now;
    ASSERT_EQ(manifest.records.size(), 2u) << now;
    EXPECT_EQ(manifest.records[0].kind, "repair");
    EXPECT_EQ(manifest.records[0].written, out + "/LETTER.WP");
    EXPECT_EQ(manifest.records[1].kind, "fixity");
  }
}

// Two runs at once into one folder, with files of the same names: each
// name goes to the run that gives it first, the other finds it taken and
// says so; no copy is replaced, and each has the one record of the run
// that wrote it.
TEST_F(RecordFaultsTest, TwoRunsIntoOneFolderNeverReplaceEachOthersCopies) {
  constexpr int kDocuments = 100;
  const std::string first = dir_ / "A";
  const std::string second = dir_ / "B";
  for (const std::string& folder : {first, second}) ::mkdir(folder.c_str(), 0755);
  for (int k = 0; k < kDocuments; ++k) {
    WriteFile(first + "/" + Name(k), Damaged("the first archive's letter " + std::to_string(k)));
    WriteFile(second + "/" + Name(k), Damaged("the second archive's letter " + std::to_string(k) + ", longer"));
  }
  std::map<std::string, Bytes> expected = CopiesAlone(first, dir_ / "alone-A");
  expected.merge(CopiesAlone(second, dir_ / "alone-B"));
  ASSERT_EQ(expected.size(), 2u * kDocuments);
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string fixed = dir_ / ("fixed" + std::to_string(trial));
    const std::string reports[] = {dir_ / "A.jsonl", dir_ / "B.jsonl"};
    {
      SpawnStreams a_streams, b_streams;
      a_streams.out = reports[0];
      b_streams.out = reports[1];
      const std::vector<std::string> run = {ScanBinary(), "--no-progress", "--no-reader", "-j1", "--json",
                                            "--repair-into", fixed, "-r"};
      std::vector<std::string> a_run = run, b_run = run;
      a_run.push_back(first);
      b_run.push_back(second);
      Spawned a(a_run, a_streams);
      Spawned b(b_run, b_streams);
      EXPECT_EQ(a.Wait(120000), 1);
      EXPECT_EQ(b.Wait(120000), 1);
    }
    EXPECT_EQ(CopyFolderFaults(fixed), kNone);
    std::map<std::string, std::string> source_of;  // by the copy's path
    for (const CopyRecord& record : ReadManifest(fixed).records) {
      if (record.kind == "repair") source_of[record.written] = record.source;
    }
    std::map<std::string, int> written_by;  // how many runs say they wrote it
    for (const std::string& report : reports) {
      const JsonObjects lines = ParseJsonLines(TextOf(ReadFile(report)));
      EXPECT_EQ(lines.faults, kNone);
      EXPECT_EQ(lines.objects.size(), static_cast<size_t>(kDocuments));
      for (const Json& o : lines.objects) {
        const std::string file = Field(o, "file");
        const std::string copy = fixed + file.substr(file.rfind('/'));
        SCOPED_TRACE(file);
        if (Field(o, "repair_outcome") == "repaired") {
          written_by[copy] += 1;
          EXPECT_EQ(source_of[copy], file);
          EXPECT_TRUE(ReadFile(copy) == expected[file]) << "the repair of the file its record names";
        } else {
          EXPECT_EQ(Field(o, "repair_skip"), "exists") << o.dump();
          EXPECT_EQ(Field(o, "repair_reason"), "'" + copy + "' exists (--force replaces it)");
          EXPECT_NE(source_of[copy], file);
        }
      }
    }
    EXPECT_EQ(written_by.size(), static_cast<size_t>(kDocuments));
    for (const auto& [copy, runs] : written_by) EXPECT_EQ(runs, 1) << copy;
  }
}

// A file too large to hold is read again for its copy: where another
// version has taken its name meanwhile (the same size and time, other
// bytes), the copy fails, said, rather than be the repair of bytes the
// record does not name. The other version takes the name as soon as the
// scan has opened the file for the second time (its triage); inotify says
// whether that came before the copy's read.
TEST_F(RecordFaultsTest, ALargeFileSwappedWhileScannedGivesNoCopyOfOtherBytes) {
  const std::string versions = dir_ / "versions";
  ::mkdir(versions.c_str(), 0755);
  const Bytes words = Repeat(Text("a letter of many words. "), (24u << 20) / 24);
  const std::string judged = versions + "/V1.WP";
  const std::string other = versions + "/V2.WP";
  WriteFile(judged, Cat({Header(16), words, {0xC8}, Text(" first.")}));
  WriteFile(other, Cat({Header(16), words, {0xC8}, Text(" other.")}));
  const timespec same_time[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string& version : {judged, other}) ASSERT_EQ(::utimensat(AT_FDCWD, version.c_str(), same_time, 0), 0);
  const std::string judged_sha = Sha256OfFile(judged);
  const std::map<std::string, Bytes> alone = CopiesAlone(versions, dir_ / "alone");
  const std::string big = in_ + "/BIG.WP";
  struct Case {
    const char* what;
    std::vector<std::string> input;
    bool swap;  // the other version takes the name on the scan's second open
  };
  const Case cases[] = {{"a file named, swapped", {big}, true},
                        {"a file walked, swapped", {"-r", in_}, true},
                        {"a file walked, left alone", {"-r", in_}, false}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(big.c_str());
    ASSERT_EQ(::link(judged.c_str(), big.c_str()), 0);
    const std::string out = dir_ / ("out" + std::to_string(++run));
    Watch watch;
    // A close between opens keeps inotify from making two opens one event.
    ASSERT_GE(watch.Add(in_, IN_OPEN | IN_CLOSE_NOWRITE | IN_MOVED_TO), 0);
    SpawnStreams streams;
    streams.out = dir_ / "report.jsonl";
    std::vector<std::string> argv = {ScanBinary(), "--no-progress", "--no-reader", "--json", "--repair-into", out};
    argv.insert(argv.end(), c.input.begin(), c.input.end());
    Spawned scan(argv, streams);
    int opens = 0;
    bool swapped = false;
    bool in_time = false;  // the other version had the name before the copy's read
    bool decided = false;
    Watch::Event event;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!watch.Next(event, 20)) {
        if (!scan.Running()) break;
        continue;
      }
      if (event.name != "BIG.WP") continue;
      const bool opened = (event.mask & IN_OPEN) != 0;
      if (opened && ++opens == 2 && c.swap) {
        const std::string swap = dir_ / "swap";
        ASSERT_EQ(::link(other.c_str(), swap.c_str()), 0);
        ASSERT_EQ(::rename(swap.c_str(), big.c_str()), 0);
        swapped = true;
      } else if (swapped && !decided && (opened || (event.mask & IN_MOVED_TO) != 0)) {
        // The copy's open, or the other version's taking the name, first.
        decided = true;
        in_time = !opened;
      }
    }
    ASSERT_EQ(swapped, c.swap) << "the scan opened the file " << opens << " times";
    EXPECT_EQ(scan.Wait(), in_time ? 2 : 1);
    const JsonObjects report = ParseJsonLines(TextOf(ReadFile(streams.out)));
    ASSERT_EQ(report.objects.size(), 1u) << TextOf(ReadFile(streams.out));
    const Json& line = report.objects[0];
    EXPECT_EQ(Field(line, "sha256"), judged_sha) << "the version the scan judged";
    EXPECT_EQ(CopyFolderFaults(out), kNone);
    const Manifest manifest = ReadManifest(out);
    if (in_time) {
      EXPECT_EQ(Field(line, "repair_outcome"), "failed");
      EXPECT_EQ(Field(line, "repair_reason"), "the file changed while it was scanned");
      EXPECT_EQ(FilesBelow(out), kNone);
      EXPECT_TRUE(manifest.records.empty()) << manifest.text;
    } else {
      // Too late to matter (or not at all): the copy was read from the
      // version judged, and its record says what it holds.
      if (swapped) std::cout << "the swap came after the copy's read\n";
      EXPECT_EQ(Field(line, "repair_outcome"), "repaired");
      EXPECT_TRUE(ReadFile(out + "/BIG.WP") == alone.at(judged));
      ASSERT_FALSE(manifest.records.empty());
      EXPECT_EQ(manifest.records[0].source_sha256, judged_sha);
    }
  }
}


// What lies outside a walked tree, under the names of a folder of it and
// names of its own, with bytes none of the tree's has: its checksums and
// sizes, to look for in a report.
struct Outside {
  std::set<std::string> sha256;
  std::set<int64_t> sizes;
};

Outside PutOutside(const std::string& folder, int documents) {
  ::mkdir(folder.c_str(), 0755);
  Outside outside;
  for (int k = 0; k <= documents; ++k) {
    const std::string path = folder + "/" + (k < documents ? Name(k) : std::string("ONLY-OUTSIDE.WP"));
    WriteFile(path, Damaged(std::string(400 + 37 * static_cast<size_t>(k), 'q')));
    outside.sha256.insert(Sha256OfFile(path));
    outside.sizes.insert(static_cast<int64_t>(ReadFile(path).size()));
  }
  return outside;
}

// Every line of a report, and every record of the copies, is of a file of
// the tree: none names a file only the outside folder has, holds its
// checksum or its size.
void ExpectNothingFromOutside(const JsonObjects& report, const std::string& copies, const Outside& outside) {
  EXPECT_EQ(report.faults, kNone);
  for (const Json& o : report.objects) {
    SCOPED_TRACE(Field(o, "file"));
    EXPECT_EQ(Field(o, "file").find("ONLY-OUTSIDE"), std::string::npos) << o.dump();
    EXPECT_EQ(outside.sha256.count(Field(o, "sha256")), 0u) << o.dump();
    if (o["size"].is_number_integer()) {
      EXPECT_EQ(outside.sizes.count(o["size"].get<int64_t>()), 0u) << o.dump();
    }
  }
  EXPECT_EQ(CopyFolderFaults(copies), kNone);
  for (const CopyRecord& record : ReadManifest(copies).records) {
    EXPECT_EQ(outside.sha256.count(record.source_sha256), 0u) << record.source;
  }
}

// A folder of the tree swapped for a link to one outside it once the walk
// has listed its files, before the scan comes to them (inotify says when
// the scan opens the tree's first file, and whether it had opened one of
// that folder before the swap): the scan reads nothing through the link.
TEST_F(RecordFaultsTest, AFolderSwappedForALinkLeadsNoReadOutOfTheTree) {
  constexpr int kDocuments = 6;
  ::mkdir((in_ + "/a").c_str(), 0755);
  ::mkdir((in_ + "/z").c_str(), 0755);
  // The first file takes the scan a while: the swap comes meanwhile.
  Put("a/FIRST.WP", Damaged(TextOf(Repeat(Text("a long letter. "), (16u << 20) / 15))));
  for (int k = 0; k < kDocuments; ++k) Put("z/" + Name(k), Damaged("the tree's letter " + std::to_string(k)));
  const Outside outside = PutOutside(dir_ / "outside", kDocuments);
  Watch watch;
  const int first_folder = watch.Add(in_ + "/a", IN_OPEN);
  const int swapped_folder = watch.Add(in_ + "/z", IN_OPEN | IN_MOVE_SELF);
  ASSERT_GE(first_folder, 0);
  ASSERT_GE(swapped_folder, 0);
  SpawnStreams streams;
  streams.out = dir_ / "report.jsonl";
  Spawned scan({ScanBinary(), "--no-progress", "--no-reader", "-j1", "--json", "-r", in_, "--repair-into", out_},
               streams);
  bool swapped = false;
  bool in_time = false;
  bool decided = false;
  Watch::Event event;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!watch.Next(event, 20)) {
      if (!scan.Running()) break;
      continue;
    }
    // The walk opens the folders themselves too (events with no name).
    if (event.watch == first_folder && event.name == "FIRST.WP" && !swapped) {
      ASSERT_EQ(::rename((in_ + "/z").c_str(), (dir_ / "z-away").c_str()), 0);
      ASSERT_EQ(::symlink((dir_ / "outside").c_str(), (in_ + "/z").c_str()), 0);
      swapped = true;
    } else if (event.watch == swapped_folder && swapped && !decided &&
               ((event.mask & IN_MOVE_SELF) != 0 || !event.name.empty())) {
      decided = true;
      in_time = (event.mask & IN_MOVE_SELF) != 0;
    }
  }
  ASSERT_TRUE(swapped);
  EXPECT_EQ(scan.Wait(), 2) << "the files behind the link are unreadable";
  const JsonObjects report = ParseJsonLines(TextOf(ReadFile(streams.out)));
  ASSERT_EQ(report.objects.size(), 1u + kDocuments);
  ExpectNothingFromOutside(report, out_, outside);
  if (!in_time) std::cout << "the scan read a file of the folder before the swap\n";
  for (const Json& o : report.objects) {
    if (Field(o, "file").find("/z/") == std::string::npos) continue;
    SCOPED_TRACE(Field(o, "file"));
    if (in_time || Field(o, "status") == "unreadable") {
      EXPECT_EQ(Field(o, "status"), "unreadable");
      EXPECT_EQ(Field(o, "message"), "a folder on its way became a link");
    }
  }
}

// Folders of a tree swapped for links and back while tova-scan walks it
// and scans, again and again: whatever a walk finds, it reads nothing
// outside the tree.
TEST_F(RecordFaultsTest, FoldersSwappedForLinksDuringWalksLeadNoReadOutOfTheTree) {
  constexpr int kFolders = 30;
  constexpr int kDocuments = 4;
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = "s" + std::to_string(10 + f);
    ::mkdir((in_ + "/" + folder).c_str(), 0755);
    for (int k = 0; k < kDocuments; ++k) {
      Put(folder + "/" + Name(k), Damaged("letter " + folder + "/" + std::to_string(k)));
    }
  }
  const Outside outside = PutOutside(dir_ / "outside", kDocuments);
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  // Three folders, each in turn traded for a link and back (an atomic
  // exchange of the two names: the folder's name never goes missing).
  const std::string link = dir_ / "link";
  ASSERT_EQ(::symlink((dir_ / "outside").c_str(), link.c_str()), 0);
  std::thread swapper([&] {
    for (int k = 0; !done.load(); ++k) {
      const std::string folder = in_ + "/s" + std::to_string(10 + k % 3);
      if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) break;
      swaps.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string out = dir_ / ("out" + std::to_string(run));
    const ProcessResult r =
        Scan({"--no-reader", "-j4", "--json", "-r", in_, "--repair-into", out});
    EXPECT_LT(r.exit_code, 3) << r.err;
    ExpectNothingFromOutside(ParseJsonLines(r.out), out, outside);
  }
  done.store(true);
  swapper.join();
  EXPECT_GT(swaps.load(), 0);
}


// The scan as another user, nobody, where the test runs as root (root is
// not held to a limit of processes, nor kept out of a folder); the command
// as it is otherwise.
std::vector<std::string> AsNobody(std::vector<std::string> argv) {
  if (::geteuid() == 0) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "nobody", "--"});
  return argv;
}

// A user id that no account and no process has, for a run held to a limit
// of processes (RLIMIT_NPROC counts every process of the user: nobody's,
// which other tests run, would take from it); 0 when none is found.
uid_t UnusedUserId() {
  std::set<uid_t> running;
  for (const std::string& entry : AllEntriesIn("/proc")) {
    struct stat st {};
    if (entry.find_first_not_of("0123456789") == std::string::npos && ::stat(("/proc/" + entry).c_str(), &st) == 0) {
      running.insert(st.st_uid);
    }
  }
  for (uid_t uid = 60000 + static_cast<uid_t>(::getpid()) % 4000; uid < 65000; ++uid) {
    if (::getpwuid(uid) == nullptr && running.count(uid) == 0) return uid;
  }
  return 0;
}

// Where the system starts no more threads or processes (RLIMIT_NPROC, for
// a user of its own: root is not held to it), a run either says it cannot
// start and ends, or does the work on the threads it has, says once that
// the reader could not be started, and reports every file with the reader
// unavailable: never an abort, never a run cut short without its summary.
TEST_F(RecordFaultsTest, ARunWithoutThreadsOrProcessesSaysSoAndEndsWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user under a limit of processes";
  if (::access("/usr/bin/setpriv", X_OK) != 0 || ::access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "no setpriv or prlimit";
  }
  const uid_t user = UnusedUserId();
  if (user == 0) GTEST_SKIP() << "no user id free";
  const std::string id = std::to_string(user);
  constexpr int kDocuments = 12;
  for (int k = 0; k < kDocuments; ++k) Put(Name(k), Damaged("a letter " + std::to_string(k)));
  // The user writes the copies into a folder anyone may write.
  const std::string shared = dir_ / "shared";
  ::mkdir(shared.c_str(), 0777);
  ::chmod(shared.c_str(), 0777);
  struct Case {
    int processes;
    const char* said;
  };
  const Case cases[] = {
      // The scan's own process only: not even the thread that takes signals.
      {1, "tova-scan: cannot start a thread: Resource temporarily unavailable\n"},
      {2, "tova-scan: the system started 0 of the 2 threads asked for: the scan ran on 1\n"},
      {3, "tova-scan: the system started 1 of the 2 threads asked for: the scan ran on 1\n"},
  };
  for (const auto& [processes, said] : cases) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const std::string out = shared + "/out" + std::to_string(processes);
    // The leak checker's own thread is refused too: it is left out.
    const ProcessResult r = RunProcess({"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
                                        "/usr/bin/prlimit", "--nproc=" + std::to_string(processes), ScanBinary(),
                                        "--no-progress", "--json", "-j2", "-r", in_, "--repair-into", out},
                                       "", {"ASAN_OPTIONS=detect_leaks=0"});
    if (processes == 1) {
      EXPECT_EQ(r.exit_code, 2) << r.err;
      EXPECT_EQ(r.err, said);
      EXPECT_EQ(r.out, "");
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(Count(r.err, "tova-scan: the WP5 reader cannot be started: "), 1u) << r.err;
    EXPECT_NE(r.err.find(std::to_string(kDocuments) + " files: "), std::string::npos) << r.err;
    const JsonObjects report = ParseJsonLines(r.out);
    EXPECT_EQ(report.faults, kNone);
    EXPECT_EQ(report.objects.size(), static_cast<size_t>(kDocuments));
    for (const Json& o : report.objects) {
      EXPECT_EQ(Field(o, "input_reader_status"), "reader-unavailable") << Field(o, "file");
      EXPECT_EQ(Field(o, "repair_outcome"), "repaired") << Field(o, "file");
    }
    EXPECT_EQ(CopyFolderFaults(out), kNone);
    EXPECT_EQ(FilesBelow(out).size(), static_cast<size_t>(kDocuments));
  }
}

// Under a limit of address space, from one that leaves too little for the
// program to load up to one that leaves enough, a megabyte at a time: each
// run ends by exit, with every file reported, or with what it could not do
// without said; and each copy it leaves has its record.
TEST_F(RecordFaultsTest, ARunShortOfMemoryEndsSayingSoWithEveryCopyRecorded) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit";
  constexpr int kDocuments = 24;
  for (int k = 0; k < kDocuments; ++k) Put(Name(k), Damaged("a letter " + std::to_string(k)));
  for (const char* jobs : {"-j1", "-j4"}) {
    int whole_in_a_row = 0;
    int started = 0;
    for (int mib = 40; mib <= 512 && whole_in_a_row < 6; ++mib) {
      SCOPED_TRACE(std::string(jobs) + ", " + std::to_string(mib) + " MiB");
      const std::string out = dir_ / ("out" + std::string(jobs) + "-" + std::to_string(mib));
      const ProcessResult r = RunProcess({"/usr/bin/prlimit", "--as=" + std::to_string(mib << 20), ScanBinary(),
                                          "--no-progress", "--json", jobs, "-r", in_, "--repair-into", out});
      if (r.exit_code == 127 && r.err.find("error while loading shared libraries") != std::string::npos) continue;
      ++started;
      ASSERT_LT(r.exit_code, 3) << r.err;
      const JsonObjects report = ParseJsonLines(r.out);
      const bool whole = report.faults.empty() && report.objects.size() == static_cast<size_t>(kDocuments) &&
                         r.err.find(std::to_string(kDocuments) + " files: ") != std::string::npos;
      if (!whole) {
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_TRUE(r.err.find("tova-scan: cannot start a thread: ") != std::string::npos ||
                    r.err.find("tova-scan: out of memory") != std::string::npos)
            << r.err;
      }
      EXPECT_EQ(CopyFolderFaults(out), kNone);
      whole_in_a_row = whole && r.exit_code == 1 ? whole_in_a_row + 1 : 0;
    }
    EXPECT_GT(started, 0);
    EXPECT_EQ(whole_in_a_row, 6) << "a limit that leaves enough was reached";
  }
}

// An export that cannot be written is a failure, named in each form of the
// report with its cause; the reader reads the document all the same.
TEST_F(RecordFaultsTest, AnExportThatCannotBeWrittenIsNamedWithItsCause) {
  if (::geteuid() == 0 && ::access("/usr/sbin/runuser", X_OK) != 0) GTEST_SKIP() << "root, and no runuser";
  const std::string letter = Put("LETTER.WP", Damaged("a letter"));
  // Nobody (or the user, not root) writes nothing in it.
  const std::string locked = dir_ / "locked";
  ::mkdir(locked.c_str(), 0555);
  ::chmod(locked.c_str(), 0555);
  struct Case {
    const char* option;
    std::string folder;
    const char* kind;
    std::string reason;
  };
  const Case cases[] = {
      {"--text-into", locked + "/text", "text", "cannot make the folder '" + locked + "/text': Permission denied"},
      {"--text-into", locked, "text", "cannot create '" + locked + "/LETTER.WP.txt': Permission denied"},
      {"--odt-into", locked, "odt", "cannot create '" + locked + "/LETTER.WP.odt': Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.folder);
    auto scan = [&](const char* form) {
      std::vector<std::string> argv = {ScanBinary(), "--no-progress", letter, c.option, c.folder};
      if (*form != '\0') argv.push_back(form);
      return RunProcess(AsNobody(argv));
    };
    const ProcessResult json = scan("--json");
    EXPECT_EQ(json.exit_code, 2) << json.err;
    const JsonObjects report = ParseJsonLines(json.out);
    ASSERT_EQ(report.objects.size(), 1u) << json.out << json.err;
    const Json& exports = report.objects[0]["exports"];
    ASSERT_EQ(exports.size(), 1u) << json.out;
    EXPECT_EQ(Field(exports[0], "kind"), c.kind);
    EXPECT_EQ(Field(exports[0], "outcome"), "failed");
    EXPECT_EQ(Field(exports[0], "reason"), c.reason);
    EXPECT_TRUE(exports[0]["path"].is_null());
    const ProcessResult text = scan("");
    EXPECT_EQ(text.exit_code, 2);
    EXPECT_NE(text.out.find(std::string(c.kind) + " export failed: " + c.reason + "\n"), std::string::npos)
        << text.out;
    const ProcessResult csv = scan("--csv");
    EXPECT_EQ(csv.exit_code, 2);
    EXPECT_NE(csv.out.find("," + std::string(c.kind) + " failed: " + c.reason + "\r\n"), std::string::npos)
        << csv.out;
    for (const ProcessResult* r : {&json, &text, &csv}) {
      EXPECT_NE(r->err.find(" written (1 failed)\n"), std::string::npos) << r->err;
    }
  }
}

}  // namespace
}  // namespace tova::test
