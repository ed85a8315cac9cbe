// One file's triage: the header verdict, the layout of the file, the index
// chain, the repairs counted and the recommendation, on small fixtures.

#include "scan/analysis/triage.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/report/json_lines.h"
#include "util/shell_words.h"
#include "scan/report/text_report.h"
#include "scan/analysis/evidence_decision.h"
#include "scan/analysis/identification.h"
#include "scan/report/json_writer.h"
#include "scan/report/repeat_command.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::Cat;
using test::Text;

// Small WP5 fixtures are written to a temporary folder, triaged, and checked from header verdict
// to the command a user would type. Triaged is the common path: TriageFile fills the findings and
// facts, and EvidenceDecision turns the findings into a recommendation, so the two must run in
// that order. Cases feeds the parameterised test, while the single tests look at unreadable files,
// the cap on kept repairs, the printed lines and warnings about a text's end. Shell quoting and
// JSON escaping are checked directly, without a file.
struct TriageCase {
  const char* name;
  Bytes file;
  HeaderVerdict header;
  std::string recommendation;
  const char* index_chain;  // "sound", "broken" or "" for none
  int64_t repairs;          // -1: some
  std::string command;      // for IN.WP into REPAIRED.WP
};

// Works on its own copy, so one sound document can be the base of several damaged ones. The at()
// call throws on an offset past the end instead of writing there.
Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// Bytes that read as no WP5 text, as a cipher leaves a document's.
Bytes Ciphered(size_t count) {
  Bytes bytes(count);
  // 37 and 53 share no factor, so any 53 bytes in a row hold each value from C8 to FC hex once:
  // C8, ED, DD and so on. None of them is ASCII.
  for (size_t k = 0; k < count; ++k) bytes[k] = static_cast<uint8_t>(0xC8 + (k * 37) % 53);
  return bytes;
}

std::vector<TriageCase> Cases() {
  const Bytes sound = test::IndexedDocument(Text("A sound paragraph.\n"));
  const Bytes damaged_text = test::IndexedDocument(Cat({Text("before"), {0xC9, 0xCA}, Text("after")}));
  const Bytes zeroed_block = test::Document(Text("text of the letter"), 100);  // 84 zero bytes after the header
  Bytes not_wp5 = WithByte(sound, 1, 'X');
  // Two faults in one header: the row expects one repair more than for the changed byte 1 alone,
  // and one more answer piped to the command.
  Bytes not_wp5_keyed = WithByte(not_wp5, 12, 7);
  return {
      {"sound", sound, HeaderVerdict::kWp5, "none", "sound", 0, ""},
      {"header and text only", test::Document(Text("plain")), HeaderVerdict::kWp5, "none", "sound", 0,
       ""},
      {"damaged text", damaged_text, HeaderVerdict::kWp5, "ordinary", "sound", -1,
       "tova IN.WP REPAIRED.WP"},
      {"index bytes zeroed", zeroed_block, HeaderVerdict::kWp5, "drastic", "broken", 0,
       "tova IN.WP REPAIRED.WP -d64"},
      // The rest of the header is WP5's: its version byte says 5.1.
      {"not a WP5 header", not_wp5, HeaderVerdict::kNotWp5, "ordinary", "sound", 1,
       "printf 'y1\\n' | tova IN.WP REPAIRED.WP"},
      {"not a WP5 header, key set", not_wp5_keyed, HeaderVerdict::kNotWp5, "ordinary", "sound", 2,
       "printf 'y1\\nn' | tova IN.WP REPAIRED.WP"},
      // A key on a document whose prefix and text read plain is damage.
      {"key on a plain document", WithByte(sound, 12, 7), HeaderVerdict::kWp5, "ordinary", "sound", 1,
       "printf 'n' | tova IN.WP REPAIRED.WP"},
      {"locked", Cat({test::Header(16, 8310), Ciphered(700)}), HeaderVerdict::kLocked, "cannot", "",
       0, ""},
      {"pointer negative", Cat({test::Header(-3), Text("text")}), HeaderVerdict::kPointerNegative,
       "cannot", "", 0, ""},
      {"pointer past the end", Cat({test::Header(500), Text("text")}), HeaderVerdict::kPointerPastEnd,
       "cannot", "", 0, ""},
      {"pointer into the header", Cat({test::Header(8), Text("text")}), HeaderVerdict::kPointerBelow16,
       "ordinary", "sound", 1, "tova IN.WP REPAIRED.WP"},
      {"fewer than 16 bytes", Text("short"), HeaderVerdict::kNotWp5, "cannot", "", 0, ""},
      {"a text file", Text("Dear Sir, this is no word processor's file at all.\n"), HeaderVerdict::kNotWp5,
       "cannot", "", 0, ""},
  };
}

// The file at path, triaged and decided by the evidence.
FileReport Triaged(const std::string& path, const TriageOptions& options = {}) {
  // Fresh buffers for each call keep one file's triage from leaking into the next. They are gone
  // once the report is returned, so nothing read from the report may point into them.
  repair::StreamBuffers buffers;
  HeldBytes held;
  FileReport report;
  // TriageFile gets the path through the report alone, so it has to be set before the call.
  report.listing.path = path;
  InputOpener opener;
  TriageFile(report, options, buffers, held, opener);
  report.decision = EvidenceDecision(report.findings, false);
  return report;
}

std::string Recommended(const FileReport& r) {
  return std::string(RecommendationName(r.decision.recommendation, r.decision.plan));
}

class TriageTable : public testing::TestWithParam<TriageCase> {};

TEST_P(TriageTable, VerdictsAndRecommendation) {
  const TriageCase& c = GetParam();
  test::TempDir dir;
  // The file is read under its temporary path, but the expected commands use the bare name, which
  // is passed to TovaCommand separately.
  const std::string path = dir / "IN.WP";
  test::WriteFile(path, c.file);
  FileReport report = Triaged(path);
  const Findings& f = report.findings;
  // Names are compared rather than enum values, so that a failure prints readable verdicts.
  EXPECT_EQ(HeaderVerdictName(f.header), HeaderVerdictName(c.header)) << f.message;
  EXPECT_EQ(Recommended(report), c.recommendation) << f.message;
  // An unset index_chain gives "", as expected for the rows whose recommendation is "cannot"; it
  // is not the same as a broken chain.
  const std::string chain = !f.index_chain ? "" : f.index_chain->sound ? "sound" : "broken";
  EXPECT_EQ(chain, c.index_chain);
  // A count of 0 does not mean a healthy file: the row with zeroed index bytes counts no repairs
  // and is still recommended the drastic way.
  if (c.repairs >= 0) {
    EXPECT_EQ(f.repair_count, c.repairs);
  } else {
    EXPECT_GT(f.repair_count, 0);
  }
  EXPECT_EQ(report.facts.size, static_cast<int64_t>(c.file.size()));
  // The plan is dereferenced only when the decision repairs; otherwise the command is empty, which
  // the rows for sound and hopeless files expect.
  const std::string command =
      report.decision.repairs() ? TovaCommand(*report.decision.plan, "IN.WP", "REPAIRED.WP") : "";
  EXPECT_EQ(command, c.command);
  // Prefix and text must add up to the whole file: a 97-byte file with a prefix of 90 leaves 7
  // bytes of text.
  if (f.prefix_size) {
    EXPECT_EQ(*f.text_size, static_cast<int64_t>(c.file.size()) - *f.prefix_size);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TriageTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TriageCase>& info) {
                           // GoogleTest takes only letters, digits and underscores here, and the
                           // names must be unique. Two rows whose names differ only in punctuation
                           // would collide.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // The cast matters because std::isalnum is undefined for a negative
                             // char.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(Triage, FilesThatCannotBeRead) {
  test::TempDir dir;
  const FileReport missing = Triaged(dir / "NONE.WP");
  EXPECT_TRUE(missing.unreadable());
  EXPECT_EQ(missing.findings.message, "No such file or directory");
  EXPECT_EQ(Recommended(missing), "cannot");
  const FileReport folder = Triaged(dir.path());
  EXPECT_TRUE(folder.unreadable());
  // The message is taken from the report itself, so this checks the shape of the line and not the
  // system's wording for a folder.
  EXPECT_EQ(SummaryLine(folder), dir.path() + ": unreadable: " + folder.findings.message);
}

TEST(Triage, RepairsAreKeptOnlyWhenAsked) {
  test::TempDir dir;
  // Damage in two separate places gives more than one repair, without which a cap of 1 would leave
  // nothing to cut.
  test::WriteFile(dir / "IN.WP", test::Document(Cat({Text("a"), {0xC8}, Text("b"), {0xFF, 0xFF}, Text("c")})));
  TriageOptions options;
  const Findings counted = Triaged(dir / "IN.WP", options).findings;
  ASSERT_GT(counted.repair_count, 1);
  EXPECT_TRUE(counted.repairs.empty());
  options.keep_repairs = true;
  const Findings kept = Triaged(dir / "IN.WP", options).findings;
  EXPECT_EQ(static_cast<int64_t>(kept.repairs.size()), kept.repair_count);
  EXPECT_EQ(kept.bytes_dropped, counted.bytes_dropped);
  // The cap shortens the list of repairs only; repair_count still holds the full number, from
  // which the closing "more" line is worked out.
  options.max_kept_repairs = 1;
  const FileReport capped = Triaged(dir / "IN.WP", options);
  EXPECT_EQ(capped.findings.repairs.size(), 1u);
  EXPECT_EQ(capped.findings.repair_count, kept.repair_count);
  const std::vector<std::string> lines = DetailLines(capped);
  ASSERT_EQ(lines.size(), 3u);  // the layout, the one repair kept, and the count of the rest
  EXPECT_EQ(lines.back(), "    ... and " + std::to_string(kept.repair_count - 1) + " more");
}

TEST(Triage, TheLineOfAFile) {
  test::TempDir dir;
  test::WriteFile(dir / "IN.WP", test::IndexedDocument(Cat({Text("ab"), {0xC8, 0xC9}, Text("cd.")})));
  FileReport report = Triaged(dir / "IN.WP");
  // Replaced after the triage, since the file had to be opened under its temporary path while the
  // printed line needs a fixed one.
  report.listing.path = "letters/IN.WP";
  // Two repairs: the run of invalid bytes, and the marker in its place.
  EXPECT_EQ(SummaryLine(report),
            "letters/IN.WP: WP5 document; repair the Ordinary Way (2 repairs, 2 bytes to drop)\n"
            "    tova letters/IN.WP letters/IN.FIX");
  // 5A hex is 90, the first offset after the prefix. The 7 bytes are "ab", the two invalid bytes
  // and "cd.".
  EXPECT_EQ(DetailLines(report)[0], "    prefix 90 bytes, text from 5A hex, 7 bytes of text, index chain sound");
}

TEST(TovaCommand, QuotesNamesForTheShell) {
  EXPECT_EQ(ShellQuoted("letters/a-1.wp"), "letters/a-1.wp");
  EXPECT_EQ(ShellQuoted("my letter.wp"), "'my letter.wp'");
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added, and the quoting opened again.
  EXPECT_EQ(ShellQuoted("it's.wp"), "'it'\\''s.wp'");
  EXPECT_EQ(ShellQuoted("$HOME;rm"), "'$HOME;rm'");
  // Unquoted, an empty name would vanish from the command and shift the arguments after it.
  EXPECT_EQ(ShellQuoted(""), "''");
  // A byte that is no UTF-8 (a Latin-1 name) as GNU ls quotes it, UTF-8 as
  // it is.
  EXPECT_EQ(ShellQuoted("archive/caf\xe9-latin1/a.wp"), "$'archive/caf\\351-latin1/a.wp'");
  // E9 hex is 351 octal. For valid UTF-8 the two functions differ: ShellQuoted still puts quotes
  // around it, ShownName leaves it bare.
  EXPECT_EQ(ShownName("caf\xe9-latin1"), "$'caf\\351-latin1'");
  EXPECT_EQ(ShellQuoted("B\xc3\xbcrger.wp"), "'B\xc3\xbcrger.wp'");
  EXPECT_EQ(ShownName("B\xc3\xbcrger.wp"), "B\xc3\xbcrger.wp");
}

TEST(JsonString, EscapesWhatJsonMustAndKeepsUtf8) {
  EXPECT_EQ(JsonString("plain"), "\"plain\"");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonString("line\nnext\ttab\x01"), "\"line\\nnext\\ttab\\u0001\"");
  // The literals are split because a hex escape would otherwise swallow the "c" that follows as
  // another digit.
  EXPECT_EQ(JsonString("Br\xC3\xBC" "cke \xE2\x82\xAC"), "\"Br\xC3\xBC" "cke \xE2\x82\xAC\"");
  // Bytes of a name that are not UTF-8 (a Latin-1 file name, a cut sequence,
  // an overlong form, a surrogate).
  EXPECT_EQ(JsonString("Br\xFC" "cke"), "\"Br\\u00FCcke\"");
  // Bytes that form no valid sequence are escaped one by one, each as the code point of the same
  // number, so the output stays valid UTF-8.
  EXPECT_EQ(JsonString("cut \xE2\x82"), "\"cut \\u00E2\\u0082\"");
  EXPECT_EQ(JsonString("\xC0\xAF"), "\"\\u00C0\\u00AF\"");
  EXPECT_EQ(JsonString("\xED\xA0\x80"), "\"\\u00ED\\u00A0\\u0080\"");
}

}  // namespace
}  // namespace tova::scan

namespace tova::scan {
namespace {

// A wiped last sector and a last word cut off are said, and no damage.
TEST(Triage, TheEndOfTheTextIsWarnedOfNotCalledDamage) {
  struct Case {
    const char* name;
    Bytes text;
    std::string warning;
  };
  const Case cases[] = {
      {"a line end", Text("The last line.\n"), ""},
      {"a code", Cat({Text("The last line."), test::FixedCode(0xC1)}), ""},
      {"zero bytes", Cat({Text("The last line is cut"), Bytes(487, 0)}), "ends in 487 zero bytes: its end may be lost"},
      {"a few zero bytes", Cat({Text("The last line."), Bytes(3, 0)}), ""},
      {"inside a word", Text("The last line is cu"), "ends inside a word: its end may be lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const Bytes doc = test::IndexedDocument(c.text);
    test::WriteFile(dir / "IN.WP", doc);
    const FileReport report = Triaged(dir / "IN.WP");
    EXPECT_EQ(report.decision.recommendation, Recommendation::kNone);
    const std::vector<Warning> warnings = WarningsOf(report.findings, report.facts.size);
    // An assertion and not an expectation, because warnings[0] is read below.
    ASSERT_EQ(warnings.size(), c.warning.empty() ? 0u : 1u);
    if (c.warning.empty()) continue;
    EXPECT_EQ(warnings[0].message, c.warning);
    // The zero-byte warning points at the first of the 487 zeros, the cut word's at the last byte
    // of the file.
    const int64_t expected = c.warning.find("zero") != std::string::npos
                                 ? static_cast<int64_t>(doc.size()) - 487
                                 : static_cast<int64_t>(doc.size()) - 1;
    EXPECT_EQ(warnings[0].offset, expected);
  }
}

}  // namespace
}  // namespace tova::scan
