// --shard K/N, -o FILE and --bag on the command line, the files a shard
// takes, and the names of the shards' manifests.

#include <gtest/gtest.h>

#include <map>

#include "scan/report/manifest.h"
#include "scan/run/scan_command_line.h"
#include "scan/run/shard.h"

namespace tova::scan {
namespace {

// Table rows of arguments go through ParseScanCommandLine, which must give either the exact error
// text or the parsed shard. FilesOfShard is then run over small generated lists for each shard
// index in turn, to show that the shards together cover the list without overlap. The last test
// ties ManifestName, which writes a manifest's name, to IsManifestName, which recognises one. The
// three tests share no state and can run in any order.
struct LineCase {
  std::vector<std::string> arguments;
  std::string error;  // "" when sound
  Shard shard;        // read when sound
};

TEST(ShardCommandLine, ShardOutputAndBagAreReadAndCheckedTogether) {
  // K counts from zero, so 3/4 is the last of four shards and 4/4 is refused; 1/0 fails because no
  // K fits below zero shards. A row that names no shard expects the value of an empty Shard{}.
  const LineCase cases[] = {
      {{"--shard", "0/4", "A"}, "", {0, 4}},
      {{"--shard=3/4", "A"}, "", {3, 4}},
      {{"--shard", "0/1", "A"}, "", {0, 1}},
      {{"--shard", "4/4", "A"}, "--shard takes K/N with K from 0 to N-1, not '4/4'", {}},
      {{"--shard", "1/0", "A"}, "--shard takes K/N with K from 0 to N-1, not '1/0'", {}},
      {{"--shard", "-1/4", "A"}, "--shard takes K/N with K from 0 to N-1, not '-1/4'", {}},
      {{"--shard", "1 /4", "A"}, "--shard takes K/N with K from 0 to N-1, not '1 /4'", {}},
      {{"--shard", "2", "A"}, "--shard takes K/N with K from 0 to N-1, not '2'", {}},
      {{"A", "--shard"}, "option '--shard' needs a value", {}},
      {{"-o", "r.jsonl", "A"}, "", {}},
      {{"-or.jsonl", "--output=r.jsonl", "A"}, "", {}},
      {{"-o", "", "A"}, "--output needs a file for the report", {}},
      {{"--bag", "A"}, "--bag makes a bag of the --repair-into folder: it needs --repair-into", {}},
      {{"--bag", "--repair-into", "D", "--shard", "1/2", "A"}, "--bag makes the bag of a whole run, not of one --shard", {1, 2}},
      {{"--bag", "--repair-into", "D", "--text-into", "D/data/txt", "--odt-into", "elsewhere", "A"}, "", {}},
      {{"--bag", "--repair-into", "D/", "--text-into", "./D/txt", "A"},
       "with --bag, a folder inside 'D/' is the bag's: give 'D/data/...' for the text and ODT", {}},
      {{"--bag", "--repair-into", "D", "--odt-into", "D", "A"},
       "with --bag, a folder inside 'D' is the bag's: give 'D/data/...' for the text and ODT", {}},
  };
  for (const LineCase& c : cases) {
    std::string shown;
    // The joined arguments name the failing row. An empty argument shows as a doubled space.
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ParsedScanCommandLine parsed = ParseScanCommandLine(c.arguments);
    EXPECT_EQ(parsed.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(parsed.options.shard.index, c.shard.index);
      EXPECT_EQ(parsed.options.shard.count, c.shard.count);
    }
  }
  const ParsedScanCommandLine bag = ParseScanCommandLine({"--bag", "--repair-into", "D", "-o", "r.jsonl", "A"});
  EXPECT_EQ(bag.options.CopiesFolder(), "D/data");
  EXPECT_EQ(bag.options.output, "r.jsonl");
  // Without --bag the copies go straight into the --repair-into folder; the data folder below it
  // belongs to bags.
  EXPECT_EQ(ParseScanCommandLine({"--repair-into", "D", "A"}).options.CopiesFolder(), "D");
}

// N shards take every file of any list once, each file by its place.
TEST(ShardFiles, TheShardsOfAListTakeEveryFileOnceInTheListsOrder) {
  // Starting at no files and going up to five shards covers an empty list and lists shorter than
  // the shard count, where some shards get nothing.
  for (size_t files = 0; files <= 9; ++files) {
    std::vector<ListedFile> list;
    // The number in the name is the file's place in the list, which the checks below read back
    // with substr(1).
    for (size_t k = 0; k < files; ++k) list.push_back({"f" + std::to_string(k), "", "", ""});
    for (int count = 1; count <= 5; ++count) {
      // Counted across the shards of one split, so it must outlive the loop over index.
      std::map<std::string, int> taken;
      for (int index = 0; index < count; ++index) {
        std::string previous;
        for (const ListedFile& f : FilesOfShard(list, {index, count})) {
          taken[f.path] += 1;
          // With 7 files and 3 shards, shard 1 takes f1 and f4: the places that leave 1 when
          // divided by 3.
          EXPECT_EQ(std::stoul(f.path.substr(1)) % static_cast<size_t>(count), static_cast<size_t>(index));
          EXPECT_TRUE(previous.empty() || std::stoul(previous.substr(1)) < std::stoul(f.path.substr(1)));
          previous = f.path;
        }
      }
      // The size catches a file that no shard took; the counts after it catch one taken twice.
      EXPECT_EQ(taken.size(), files) << files << " files, " << count << " shards";
      for (const auto& [path, times] : taken) EXPECT_EQ(times, 1) << path;
    }
  }
}

TEST(ShardManifests, EachShardHasItsManifestAndAWalkKnowsThemAll) {
  // A run in one shard keeps the plain name, with no K-of-N part.
  EXPECT_EQ(ManifestName(0, 1), kManifestName);
  EXPECT_EQ(ManifestName(2, 4), "tova-manifest.2-of-4.jsonl");
  for (const char* name : {"tova-manifest.jsonl", "tova-manifest.0-of-4.jsonl", "tova-manifest.12-of-100.jsonl"}) {
    EXPECT_TRUE(IsManifestName(name)) << name;
  }
  // Near misses: a missing N, a K that is no number, an empty middle, text before or after the
  // name, and K and N without their dashes.
  for (const char* name : {"tova-manifest.2-of-.jsonl", "tova-manifest.x-of-4.jsonl", "tova-manifest..jsonl",
                           "my-tova-manifest.jsonl", "tova-manifest.2-of-4.jsonl.wp", "tova-manifest.2of4.jsonl"}) {
    EXPECT_FALSE(IsManifestName(name)) << name;
  }
}

}  // namespace
}  // namespace tova::scan
