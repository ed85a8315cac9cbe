// tova-scan merge: the shards of a run made one file sorted by path, and
// what keeps it from being made.

#include "scan/run/merge_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tova::scan {
namespace {

using test::TempDir;

// The file is given as ready JSON, quotes included, so that a test can also pass {"bytes":
// base64}. What is added in more must bring its own leading comma. Every record says 3 bytes
// dropped, whatever became of the file.
std::string Record(const std::string& file_json, const std::string& status = "well-formed",
                   const std::string& recommendation = "none", const std::string& more = "") {
  return "{\"schema\":2,\"file\":" + file_json + ",\"status\":\"" + status + "\",\"recommendation\":\"" +
         recommendation + "\",\"bytes_dropped\":3" + more + "}\n";
}
// The name is put between the quotes as it stands, so a line end in it has to be given as a JSON
// escape.
std::string Named(const std::string& name) { return Record("\"" + name + "\""); }
// The time is the same in every line, so it cannot decide the order of a merge. Only the source
// and the kind differ between lines.
std::string ManifestLine(const std::string& source, const std::string& kind = "repair") {
  return "{\"schema\":2,\"time\":\"2026-01-01T00:00:00Z\",\"kind\":\"" + kind + "\",\"source\":\"" + source +
         "\",\"written\":\"fixed/" + source + "\"}\n";
}

// Goes through bytes so that a CR or a line end reaches the file exactly as the test wrote it.
void Write(const std::string& path, const std::string& text) {
  test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
std::string Read(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The exit status and what was said on the error stream, where both the summary and the refusals
// go.
struct MergeRun {
  int status;
  std::string err;
};
// Runs the command inside the test's own process. The input takes the place of standard input,
// which is read where "-" is among the arguments; what goes to the output stream is dropped.
MergeRun Merge(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::ostringstream out, err;
  std::istringstream in(input);
  const int status = RunMerge(arguments, out, err, &in);
  return {status, err.str()};
}

// Byte order of the paths, not of the lines' text nor a walk's: "a\nz"
// (0x0A, written escaped) before "a-b" (0x2D) before "a/x" (0x2F); a name
// that is no UTF-8 by its bytes ("caf\xE9", in base64). Each line as it
// was, a CR before its line end taken off.
TEST(MergeCommand, SortsTheShardsLinesByTheBytesOfTheirPathsAndCountsTheRun) {
  TempDir dir;
  const std::string latin1 = Record("{\"bytes\":\"Y2Fm6Q==\"}");  // caf\xE9
  const std::string repaired =
      Record("\"a/x.wp\"", "damaged", "drastic", ",\"repair_outcome\":\"repaired\",\"repaired_to\":\"f/a/x.wp\"");
  Write(dir / "0.jsonl", repaired + latin1);
  std::string crlf = Named("a-b.wp");
  // The last character is the line end, so inserting one before the end puts the CR right in front
  // of it.
  crlf.insert(crlf.size() - 1, "\r");
  // The "\n" between the two records is a blank line, which must not turn up in the merged file.
  Write(dir / "1.jsonl", Named("a\\nz.wp") + "\n" + crlf);
  const MergeRun run = Merge({dir / "all.jsonl", dir / "0.jsonl", dir / "1.jsonl", "-"}, Named("caf.wp"));
  ASSERT_EQ(run.status, 0) << run.err;
  // The lines come from three inputs and are mixed by path. caf.wp, from standard input, stands
  // before the Latin-1 name because '.' is 2E and the byte after "caf" there is E9. That name
  // keeps its base64 form in the output.
  EXPECT_EQ(Read(dir / "all.jsonl"), Named("a\\nz.wp") + Named("a-b.wp") + repaired + Named("caf.wp") + latin1);
}

TEST(MergeCommand, TheSummaryIsTheRunsCountedFromItsRecords) {
  TempDir dir;
  // o.wp is the one file with a copy. A null outcome and a skipped one both write nothing, so they
  // count neither as copies nor as failures.
  Write(dir / "0.jsonl",
        Named("s.wp") + Record("\"o.wp\"", "damaged", "ordinary", ",\"repair_outcome\":\"repaired\"") +
            Record("\"u.wp\"", "unreadable", "cannot", ",\"repair_outcome\":null"));
  Write(dir / "1.jsonl", Record("\"k.wp\"", "damaged", "keep", ",\"repair_outcome\":\"skipped\""));
  const MergeRun run = Merge({dir / "all.jsonl", dir / "0.jsonl", dir / "1.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  // All four records carry 3 bytes dropped, but the sum is 3 and not 12: only the copy that was
  // written adds to it. A file already repaired still counts among those to repair the Ordinary
  // Way, since that count follows the recommendation.
  EXPECT_EQ(run.err,
            "4 files: 1 with no damage found, 2 damaged (1 to repair the Ordinary Way, 0 by Drastic Surgery, 1 "
            "better kept as they are), 0 beyond help, 0 not WP5, 1 unreadable; 1 copy written (3 bytes dropped), 0 "
            "failed\n");
}

TEST(MergeCommand, ManifestsAreMergedTheSameWay) {
  TempDir dir;
  // No option says that these are manifests; the command tells by the lines themselves. As with
  // records, a-c.wp comes before a/c.wp because 2D is less than 2F.
  Write(dir / "m0.jsonl", ManifestLine("b.wp") + ManifestLine("a/c.wp"));
  Write(dir / "m1.jsonl", ManifestLine("a-c.wp"));
  const MergeRun run = Merge({dir / "m.jsonl", dir / "m0.jsonl", dir / "m1.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(dir / "m.jsonl"), ManifestLine("a-c.wp") + ManifestLine("a/c.wp") + ManifestLine("b.wp"));
  EXPECT_EQ(run.err, "3 files written: 3 repaired copies, 0 texts, 0 ODT\n");
}

// A shard's fixity checks come at the end of its manifest; merged, each
// follows its source's copy. One source has one line of each kind.
TEST(MergeCommand, AManifestsFixityChecksFollowTheirCopies) {
  TempDir dir;
  Write(dir / "m0.jsonl", ManifestLine("b.wp") + ManifestLine("a.wp") + ManifestLine("b.wp", "fixity") +
                              ManifestLine("a.wp", "fixity"));
  Write(dir / "m1.jsonl", ManifestLine("c.wp") + ManifestLine("c.wp", "fixity"));
  const MergeRun run = Merge({dir / "m.jsonl", dir / "m0.jsonl", dir / "m1.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(dir / "m.jsonl"), ManifestLine("a.wp") + ManifestLine("a.wp", "fixity") + ManifestLine("b.wp") +
                                       ManifestLine("b.wp", "fixity") + ManifestLine("c.wp") +
                                       ManifestLine("c.wp", "fixity"));
  // A fixity line is no file written, so six lines make three copies, and the checks are counted
  // apart.
  EXPECT_EQ(run.err, "3 files written: 3 repaired copies, 0 texts, 0 ODT; 3 sources checked again\n");
  // m0.jsonl already has a fixity line for a.wp, so this second one is refused, though a repair
  // line and a fixity line for one source go together.
  Write(dir / "m2.jsonl", ManifestLine("a.wp", "fixity"));
  EXPECT_EQ(Merge({dir / "n.jsonl", dir / "m0.jsonl", dir / "m2.jsonl"}).status, 2);
}

// Each refusal names what is wrong, and nothing is written: OUT keeps
// what it held.
TEST(MergeCommand, RefusesWhatWouldMakeAWrongRunAndSaysWhy) {
  TempDir dir;
  Write(dir / "0.jsonl", Named("a.wp") + Named("b.wp"));
  Write(dir / "1.jsonl", Named("c.wp") + "\n" + Named("b.wp"));
  Write(dir / "bad.jsonl", Named("d.wp") + "{\"file\":\"e.wp\",\"status\":\"odd\"}\n");
  Write(dir / "m.jsonl", ManifestLine("f.wp"));
  // All the cases share this file, so a case that wrote to it would also fail the ones after it.
  Write(dir / "out.jsonl", "as it was\n");
  // The cases cover a path in two shards, a shard that is not there, one named twice, a bad
  // record, records mixed with a manifest, an output that is also an input, no input at all, and
  // an unknown option. Only the last two, which are wrong use of the command line, add the hint
  // about --help.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{dir / "out.jsonl", dir / "0.jsonl", dir / "1.jsonl"},
       "the file 'b.wp' is in two lines: '" + dir / "0.jsonl" + "' line 2 and '" + dir / "1.jsonl" + "' line 3"},
      {{dir / "out.jsonl", dir / "0.jsonl", dir / "2.jsonl"},
       "cannot open '" + dir / "2.jsonl" + "': No such file or directory"},
      {{dir / "out.jsonl", dir / "0.jsonl", dir / "0.jsonl"}, "'" + dir / "0.jsonl" + "' is named twice"},
      {{dir / "out.jsonl", dir / "bad.jsonl"}, dir / "bad.jsonl" + ":2: unknown status 'odd'"},
      {{dir / "out.jsonl", dir / "0.jsonl", dir / "m.jsonl"},
       "'" + dir / "m.jsonl" + "' holds a manifest, '" + dir / "0.jsonl" +
           "' a scan's records: merge one kind at a time"},
      {{dir / "1.jsonl", dir / "0.jsonl", dir / "1.jsonl"},
       "the merged file '" + dir / "1.jsonl" + "' would replace its input '" + dir / "1.jsonl" + "'"},
      {{dir / "out.jsonl"}, "no JSON Lines to merge\nTry 'tova-scan merge --help' for more information."},
      {{"--frobnicate", dir / "out.jsonl", dir / "0.jsonl"},
       "unknown option '--frobnicate'\nTry 'tova-scan merge --help' for more information."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const MergeRun run = Merge(c.arguments);
    // The whole error text is compared, so a refusal must print nothing besides its one message,
    // and no summary.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tova-scan merge: " + c.error + "\n");
    EXPECT_EQ(Read(dir / "out.jsonl"), "as it was\n");
  }
}

}  // namespace
}  // namespace tova::scan
