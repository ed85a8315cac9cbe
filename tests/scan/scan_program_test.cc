// tova-scan run as a user runs it: exit status, the report's lines and
// JSON Lines, folders, threads, the progress bar.

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

#include "scan/run/chunked_slots.h"
#include "scan/run/ordered_pool.h"
#include "scan/run/progress_bar.h"
#include "scan/run/scan_program.h"
#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "util/sha256.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::Cat;
using test::Text;

// A final newline starts no extra line here, so the size of the result is the number of lines
// written, and empty output gives an empty list. An empty line in the middle would be counted.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test gets a fresh fixture and so its own folder and documents. Scan runs the real program
// as a separate process, so the tests judge only its exit status and what it writes.
class ScanProgramTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test's body from running, so a build without the program shows up as
  // skipped tests, not failed ones.
  void SetUp() override {
    if (test::ScanBinary().empty() || !test::PathExists(test::ScanBinary())) GTEST_SKIP() << "no tova-scan binary";
  }
  // The report as the evidence makes it, without the reader's say (its
  // verdicts have tests of their own).
  test::ProcessResult Scan(std::vector<std::string> arguments) {
    // Both go in front, the program's path first as the process to start, so a test's own
    // arguments keep their order and can end in file names.
    arguments.insert(arguments.begin(), {test::ScanBinary(), "--no-reader"});
    return test::RunProcess(arguments);
  }
  // Returns the full path, which the tests hand to the scan and expect back in its report. A name
  // may hold a subfolder, which the tests create beforehand.
  std::string Put(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ / name;
    test::WriteFile(path, bytes);
    return path;
  }

  test::TempDir dir_;
  // 16 bytes of text behind a prefix of 90, hence the size of 106 that the JSON test expects.
  const Bytes sound_ = test::IndexedDocument(Text("A sound letter.\n"));
  // Nine bytes of text stand before the C8, so the damage lies at offset 90 + 9 = 99. The whole
  // text is 9 + 1 + 9 = 19 bytes. The expected reports below rest on these numbers, so a change of
  // wording here changes them too.
  const Bytes damaged_ = test::IndexedDocument(Cat({Text("A damaged"), {0xC8}, Text(" letter.\n")}));
};

TEST_F(ScanProgramTest, ExitStatusSaysTheWorstThatWasFound) {
  const std::string sound = Put("SOUND.WP", sound_);
  const std::string damaged = Put("DAMAGED.WP", damaged_);
  const std::string locked = Put("LOCKED.WP", Cat({test::Header(16, 8310), Text("ciphered")}));
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{sound}, 0},
      {{sound, sound}, 0},
      {{sound, damaged}, 1},
      {{locked}, 1},  // not known to be sound
      {{Put("NOTES.TXT", Text("just notes, no document at all"))}, 0},  // no WP5 document: no damage in one
      {{sound, dir_ / "MISSING.WP"}, 2},
      {{damaged, dir_ / "MISSING.WP"}, 2},
      {{dir_.path()}, 2},  // a folder without -r
      {{"-r", dir_.path()}, 1},
      {{"--help"}, 0},
      {{}, 2},
      {{"--frobnicate", sound}, 2},
      {{"--wp-version", "2", sound}, 2},
      {{"--force", sound}, 2},  // only with --repair-into
      {{"--jobs", "0", sound}, 2},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    const test::ProcessResult r = Scan(c.arguments);
    EXPECT_EQ(r.exit_code, c.status) << shown << "\n" << r.out << r.err;
  }
  const test::ProcessResult usage = Scan({"--frobnicate", sound});
  EXPECT_EQ(usage.err, "tova-scan: unknown option '--frobnicate'\nTry 'tova-scan --help'.\n");
  EXPECT_EQ(usage.out, "");
}

TEST_F(ScanProgramTest, OneLinePerFileThenTheSummary) {
  const std::string sound = Put("SOUND.WP", sound_);
  const std::string damaged = Put("DAMAGED.WP", damaged_);
  const std::string notes = Put("NOTES.TXT", Text("just notes, no document at all"));
  const test::ProcessResult r = Scan({sound, damaged, notes, dir_ / "MISSING.WP"});
  // A short line a file, and, indented below, the command that repairs it.
  EXPECT_EQ(r.out, sound + ": WP5 document; no damage found\n" + damaged +
                       ": WP5 document; repair the Ordinary Way (2 repairs, 1 byte to drop)\n"
                       "    tova " + damaged + " " + dir_ / "DAMAGED.FIX\n" + notes +
                       ": not a WP5 header\n" + dir_ / "MISSING.WP" +
                       ": unreadable: No such file or directory\n");
  // The summary goes to standard error, and no progress bar without a
  // terminal; it ends with what to do next.
  EXPECT_EQ(r.err,
            "4 files: 1 with no damage found, 1 damaged (1 to repair the Ordinary Way, 0 by Drastic Surgery, 0 better "
            "kept as they are), 0 beyond help, 1 not WP5, 1 unreadable; 1 byte would be dropped\n"
            "To write the repairs: tova-scan --no-reader " + sound + " " + damaged + " " + notes + " " + dir_ / "MISSING.WP" +
            " --repair-into REPAIRED\n");
}

TEST_F(ScanProgramTest, DetailListsEveryRepair) {
  const std::string damaged = Put("DAMAGED.WP", damaged_);
  const test::ProcessResult r = Scan({"--detail", damaged});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[2], "    prefix 90 bytes, text from 5A hex, 19 bytes of text, index chain sound");
  EXPECT_EQ(lines[3], "    input 63, output 63 hex: **FIX** written");
  EXPECT_EQ(lines[4], "    input 63, output 6A hex: 1 byte of invalid codes (C8-CF) removed");
}

TEST_F(ScanProgramTest, JsonLinesHoldTheNamedFields) {
  const std::string sound = Put("SOUND.WP", sound_);
  const std::string damaged = Put("DAMAGED.WP", damaged_);
  const test::ProcessResult r = Scan({"--json", sound, damaged, dir_ / "MISSING.WP"});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  // The time of the file's last change is the one thing of the line that
  // varies: it is checked in its form, then the line as a whole.
  std::string line = lines[0];
  const std::regex modified("\"modified\":\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\"");
  ASSERT_TRUE(std::regex_search(line, modified)) << line;
  line = std::regex_replace(line, modified, "\"modified\":\"T\"");
  EXPECT_EQ(line, "{\"schema\":2,\"file\":\"" + sound +
                      "\",\"puid\":\"x-fmt/394\",\"format_name\":\"WordPerfect for MS-DOS/Windows Document\","
                      "\"format_version\":\"5.1\",\"mime\":\"application/vnd.wordperfect\",\"basis\":\"header\","
                      "\"status\":\"well-formed\",\"damage\":[],\"sha256\":\"" + Sha256OfFile(sound) +
                      "\",\"modified\":\"T\","
                      "\"header\":\"wp5\",\"message\":null,\"size\":106,\"pointer\":90,\"prefix_size\":90,"
                      "\"text_size\":16,\"index_chain\":\"sound\",\"index_chain_problem\":null,\"messages\":[],"
                      "\"warnings\":[],"
                      "\"repairs\":[],\"repair_count\":0,\"bytes_dropped\":0,\"bytes_added\":0,\"cut_short\":false,"
                      "\"recommendation\":\"none\",\"start\":null,\"start_basis\":null,\"command\":null,"
                      "\"hint\":null,\"header_kind\":\"sound\",\"header_basis\":null,\"pointer_doubt\":null,"
                      "\"key_is_damage\":false,\"readable\":null,\"words\":null,\"input_reader_status\":\"not-read\","
                      "\"strict_words\":null,\"candidates\":[],\"chosen\":null,\"reason\":null,"
                      "\"decided_by\":\"evidence\",\"reading_diff\":null,\"reading_diff_cut\":false}");
  EXPECT_NE(lines[1].find("\"repairs\":[{\"kind\":\"marker\",\"input_offset\":99,\"output_offset\":99,\"dropped\":0,"
                          "\"added\":7,\"code\":0,\"subgroup\":0,\"depth\":0},{\"kind\":\"invalid-bytes-removed\","
                          "\"input_offset\":99,\"output_offset\":106,\"dropped\":1,\"added\":0,\"code\":200,"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find("\"recommendation\":\"ordinary\""), std::string::npos);
  EXPECT_NE(lines[2].find("\"header\":\"unreadable\",\"message\":\"No such file or directory\""), std::string::npos);
  EXPECT_NE(lines[2].find("\"index_chain\":null"), std::string::npos);
  // The summary keeps out of the JSON.
  EXPECT_EQ(Lines(r.err).size(), 2u) << r.err;
  EXPECT_EQ(Lines(r.err)[0].rfind("3 files: ", 0), 0u);
  // Every line is JSON to a real parser, where there is one.
  if (::access("/usr/bin/python3", X_OK) == 0) {
    const test::ProcessResult parsed = test::RunProcess(
        {"/usr/bin/python3", "-c",
         "import json,sys\nfor l in sys.stdin: o=json.loads(l); print(o['file'].split('/')[-1], o['header'], "
         "o['recommendation'], len(o['repairs']))"},
        r.out);
    EXPECT_EQ(parsed.out, "SOUND.WP wp5 none 0\nDAMAGED.WP wp5 ordinary 2\nMISSING.WP unreadable cannot 0\n")
        << parsed.err;
  }
}

TEST_F(ScanProgramTest, FoldersAreWalkedWithR) {
  ::mkdir((dir_ / "b").c_str(), 0755);
  ::mkdir((dir_ / "a").c_str(), 0755);
  ::mkdir((dir_ / "a/deep").c_str(), 0755);
  Put("b/TWO.WP", sound_);
  Put("a/deep/ONE.WP", damaged_);
  Put("a/ZERO.WP", sound_);
  Put("a/.hidden.wp", sound_);
  ASSERT_EQ(::symlink((dir_ / "a").c_str(), (dir_ / "c-link").c_str()), 0);  // not followed
  ASSERT_EQ(::mkfifo((dir_ / "b/fifo").c_str(), 0644), 0);                  // passed over
  const test::ProcessResult r = Scan({"-r", dir_.path()});
  std::vector<std::string> names;
  for (const std::string& line : Lines(r.out)) {
    if (line.rfind("    ", 0) != 0) names.push_back(line.substr(0, line.find(':')));
  }
  EXPECT_EQ(names, (std::vector<std::string>{dir_ / "a/.hidden.wp", dir_ / "a/ZERO.WP", dir_ / "a/deep/ONE.WP",
                                             dir_ / "b/TWO.WP"}));
  EXPECT_EQ(r.exit_code, 1);
}

TEST_F(ScanProgramTest, TheReportIsTheSameOnOneThreadAndOnMany) {
  for (int k = 0; k < 60; ++k) {
    Put("DOC" + std::to_string(100 + k) + ".WP", k % 3 == 0 ? damaged_ : k % 7 == 0 ? Text("no document") : sound_);
  }
  const test::ProcessResult one = Scan({"--json", "-j", "1", "-r", dir_.path()});
  const test::ProcessResult many = Scan({"--json", "--jobs=16", "-r", dir_.path()});
  EXPECT_EQ(one.out, many.out);
  EXPECT_EQ(Lines(one.err)[0], Lines(many.err)[0]);
  EXPECT_EQ(Lines(one.out).size(), 60u);
}

TEST(OrderedPool, DeliversEveryIndexOnceAndInOrder) {
  for (int jobs : {1, 3, 16}) {
    // Each index has an int of its own, so workers can write side by side without a lock. A
    // vector<bool> packs its elements together and would not allow that.
    std::vector<int> worked(500, 0);
    std::vector<size_t> delivered;
    RunInOrder(
        worked.size(), jobs, 2 * static_cast<size_t>(jobs),
        [&](size_t index, int worker) {
          EXPECT_LT(worker, jobs);
          // Indexes 0, 37, 74 and so on finish after their neighbours, so delivery in order of
          // completion would show up as an unsorted list.
          if (index % 37 == 0) ::usleep(2000);  // some finish late
          worked[index] += 1;
        },
        [&](size_t index) {
          // An index may be delivered only when its work is done: a 0 here means that it came too
          // early, a 2 that it was worked twice.
          EXPECT_EQ(worked[index], 1);
          delivered.push_back(index);
        },
        [](size_t) {});
    ASSERT_EQ(delivered.size(), worked.size());
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
    EXPECT_EQ(std::count(worked.begin(), worked.end(), 1), 500);
  }
}

// Every slot is its own and stays where it is, across the chunks' edges.
TEST(ChunkedSlots, EachSlotIsItsOwnAndNeverMoves) {
  ChunkedSlots<size_t> slots;
  const size_t edges[] = {0, 255, 256, 767, 768, 1791, 1792, 100000, 1000003};
  std::vector<size_t*> at;
  for (size_t index : edges) {
    slots[index] = index + 1;
    at.push_back(&slots[index]);
  }
  for (size_t k = 0; k < std::size(edges); ++k) {
    EXPECT_EQ(&slots[edges[k]], at[k]);
    EXPECT_EQ(slots[edges[k]], edges[k] + 1);
  }
  EXPECT_EQ(slots[1000], 0u) << "a slot not written holds its value-initialised item";
  EXPECT_THROW(slots[ChunkedSlots<size_t>::kMost], std::length_error);
}

// Items found while the first are done (a walk that goes on): every one is
// worked once and delivered in order, also where they come in bursts with
// pauses between, none is worked before it is told of, and the run ends
// once the supply is whole; an empty supply closed at once delivers none.
TEST(OrderedPool, ItemsFoundWhileTheRunGoesOnAreEachDeliveredOnceInOrder) {
  for (int jobs : {1, 4, 16}) {
    SCOPED_TRACE(jobs);
    constexpr size_t kItems = 10000;
    std::vector<std::atomic<int>> worked(kItems);
    std::atomic<size_t> told{0};
    ItemSupply items;
    std::thread finder([&] {
      for (size_t k = 0; k < kItems; ++k) {
        told.store(k + 1);
        items.Add();
        if (k % 997 == 0) ::usleep(3000);
      }
      items.Close();
    });
    std::vector<size_t> delivered;
    RunInOrder(
        items, jobs, 4 * static_cast<size_t>(jobs),
        [&](size_t index, int) {
          EXPECT_LT(index, told.load());
          worked[index] += 1;
        },
        [&](size_t index) { delivered.push_back(index); }, [](size_t) {});
    finder.join();
    ASSERT_EQ(delivered.size(), kItems);
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
    for (size_t k = 0; k < kItems; ++k) EXPECT_EQ(worked[k].load(), 1) << k;
    ItemSupply none;
    none.Close();
    size_t any = 0;
    RunInOrder(none, jobs, 8, [&](size_t, int) { ++any; }, [&](size_t) { ++any; }, [](size_t) {});
    EXPECT_EQ(any, 0u);
  }
}

// While a slow first item holds up delivery and the rest of its batch is
// done, the delivering thread sleeps: it takes next to no processor time,
// where looking again and again would take all of one.
TEST(OrderedPool, TheDelivererSleepsWhileASlowItemHoldsUpItsBatch) {
  // This clock counts the calling thread alone, not the workers. The measurement therefore speaks
  // for the deliverer only as long as RunInOrder delivers on the thread that called it.
  const auto thread_cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  const double before = thread_cpu();
  size_t delivered = 0;
  RunInOrder(
      200, 4, 128,
      [](size_t index, int) {
        // The other items return at once, so for about 0.3 s nothing can be delivered although
        // work is finished.
        if (index == 0) ::usleep(300000);
      },
      [&](size_t) { ++delivered; }, [](size_t) {});
  EXPECT_EQ(delivered, 200u);
  // A loop that kept looking would use close to 0.3 s, so the limit of 0.1 lies well below that
  // and still leaves room for the delivery of 200 items.
  EXPECT_LT(thread_cpu() - before, 0.1) << "seconds of processor time while waiting 0.3 s";
}

TEST(ProgressBar, FillsAsFilesAreDoneAndLeavesTheLastColumnFree) {
  // 40 columns: 27 for the bar, its brackets, " n/4 files", one free.
  EXPECT_EQ(ProgressBar::Text(0, 4, 40), "[>" + std::string(26, ' ') + "] 0/4 files");
  // Half of 27 is 13.5, rounded down to 13 cells; the arrow takes the next one and 13 blanks make
  // up the 27.
  EXPECT_EQ(ProgressBar::Text(2, 4, 40), "[" + std::string(13, '=') + ">" + std::string(13, ' ') + "] 2/4 files");
  // A full bar has no room for the arrow, so all 27 cells are filled.
  EXPECT_EQ(ProgressBar::Text(4, 4, 40), "[" + std::string(27, '=') + "] 4/4 files");
  // No files at all counts as finished, a case that a plain division by the total could not
  // handle.
  EXPECT_EQ(ProgressBar::Text(0, 0, 40), "[" + std::string(27, '=') + "] 0/0 files");
  EXPECT_EQ(ProgressBar::Text(5, 9, 40).size(), 39u);
  // Never narrower than ten, never wider than fifty.
  EXPECT_EQ(ProgressBar::Text(1, 2, 12), "[=====>    ] 1/2 files");
  // 50 cells and two brackets make 52, and " 1/2 files" is 10 more.
  EXPECT_EQ(ProgressBar::Text(1, 2, 300).size(), 52u + 10u);
}

TEST_F(ScanProgramTest, ProgressBarOnATerminal) {
  // script(1) runs the scan on a terminal of its own and keeps everything
  // written to it.
  if (::access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no script(1)";
  ::mkdir((dir_ / "docs").c_str(), 0755);
  // All are sound, so the exit status expected below is 0.
  for (int k = 0; k < 30; ++k) Put("docs/DOC" + std::to_string(k) + ".WP", sound_);
  const std::string report = dir_ / "report.txt";
  const std::string typescript = dir_ / "typescript";
  // The -e makes script return the status of its command. Only standard output is redirected to
  // the report, so the terminal receives what goes to standard error. The command passes through a
  // shell, hence the quotes around the paths.
  const test::ProcessResult r = test::RunProcess(
      {"/usr/bin/script", "-q", "-e", "-c", "'" + test::ScanBinary() + "' -r '" + dir_ / "docs" + "' >'" + report + "'",
       typescript});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const Bytes screen = test::ReadFile(typescript);
  const std::string seen(screen.begin(), screen.end());
  // The bar at its end, then erased: the last thing on the terminal.
  const std::string full = "\r[" + std::string(50, '=') + "] 30/30 files\033[K\r\033[K";
  EXPECT_NE(seen.find(full), std::string::npos) << seen;
  const Bytes lines = test::ReadFile(report);
  EXPECT_EQ(Lines(std::string(lines.begin(), lines.end())).size(), 30u);
  // The bar starts with a carriage return, so one in the report would mean that the bar had leaked
  // into it.
  EXPECT_EQ(std::string(lines.begin(), lines.end()).find('\r'), std::string::npos);
}

}  // namespace
}  // namespace tova::scan

namespace tova::scan {
namespace {

// --html writes the page of every file at the end, whatever the report on
// standard output, and the page says what made it.
TEST_F(ScanProgramTest, TheHtmlPageOfAScan) {
  const std::string sound = Put("SOUND.WP", sound_);
  const std::string damaged = Put("DAMAGED.WP", damaged_);
  const std::string page = dir_ / "report.html";
  const test::ProcessResult r = Scan({"--only-damaged", "--html", page, sound, damaged});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;
  const Bytes bytes = test::ReadFile(page);
  const std::string html(bytes.begin(), bytes.end());
  ASSERT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << html.substr(0, 200);
  for (const std::string& name : {sound, damaged}) {
    EXPECT_NE(html.find(name.substr(name.rfind('/') + 1)), std::string::npos) << name;
  }
  EXPECT_NE(html.find("--html"), std::string::npos) << "the command line is in the provenance";
  EXPECT_EQ(test::AllEntriesIn(dir_.path()),
            (std::vector<std::string>{"DAMAGED.WP", "SOUND.WP", "report.html"}))
      << "nothing else is left beside it";
  // A page that cannot be written makes the exit status 2 and says why.
  const test::ProcessResult refused = Scan({"--html", dir_ / "no/such/folder/report.html", sound});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("the HTML page was not written"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace tova::scan
