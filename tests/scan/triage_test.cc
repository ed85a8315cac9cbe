// One file's triage: the header verdict, the layout of the file, the index
// chain, the repairs counted and the recommendation, on small fixtures.

#include "scan/analysis/triage.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/report/json_lines.h"
#include "util/shell_words.h"
#include "scan/report/text_report.h"
#include "scan/analysis/tova_command.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::Cat;
using test::Text;

struct TriageCase {
  const char* name;
  Bytes file;
  HeaderVerdict header;
  Recommendation recommendation;
  const char* index_chain;  // "sound", "broken" or "" for none
  int64_t repairs;          // -1: some
  std::string command;      // for IN.WP into REPAIRED.WP
};

Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// Bytes that read as no WP5 text, as a cipher leaves a document's.
Bytes Ciphered(size_t count) {
  Bytes bytes(count);
  for (size_t k = 0; k < count; ++k) bytes[k] = static_cast<uint8_t>(0xC8 + (k * 37) % 53);
  return bytes;
}

std::vector<TriageCase> Cases() {
  const Bytes sound = test::IndexedDocument(Text("A sound paragraph.\n"));
  const Bytes damaged_text = test::IndexedDocument(Cat({Text("before"), {0xC9, 0xCA}, Text("after")}));
  const Bytes zeroed_block = test::Document(Text("text of the letter"), 100);  // 84 zero bytes after the header
  Bytes not_wp5 = WithByte(sound, 1, 'X');
  Bytes not_wp5_keyed = WithByte(not_wp5, 12, 7);
  return {
      {"sound", sound, HeaderVerdict::kWp5, Recommendation::kNone, "sound", 0, ""},
      {"header and text only", test::Document(Text("plain")), HeaderVerdict::kWp5, Recommendation::kNone, "sound", 0,
       ""},
      {"damaged text", damaged_text, HeaderVerdict::kWp5, Recommendation::kOrdinary, "sound", -1,
       "tova IN.WP REPAIRED.WP"},
      {"index bytes zeroed", zeroed_block, HeaderVerdict::kWp5, Recommendation::kDrastic, "broken", 0,
       "tova IN.WP REPAIRED.WP -d64"},
      // The rest of the header is WP5's: its version byte says 5.1.
      {"not a WP5 header", not_wp5, HeaderVerdict::kNotWp5, Recommendation::kOrdinary, "sound", 1,
       "printf 'y1\\n' | tova IN.WP REPAIRED.WP"},
      {"not a WP5 header, key set", not_wp5_keyed, HeaderVerdict::kNotWp5, Recommendation::kOrdinary, "sound", 2,
       "printf 'y1\\nn' | tova IN.WP REPAIRED.WP"},
      // A key on a document whose prefix and text read plain is damage.
      {"key on a plain document", WithByte(sound, 12, 7), HeaderVerdict::kWp5, Recommendation::kOrdinary, "sound", 1,
       "printf 'n' | tova IN.WP REPAIRED.WP"},
      {"locked", Cat({test::Header(16, 8310), Ciphered(700)}), HeaderVerdict::kLocked, Recommendation::kCannot, "",
       0, ""},
      {"pointer negative", Cat({test::Header(-3), Text("text")}), HeaderVerdict::kPointerNegative,
       Recommendation::kCannot, "", 0, ""},
      {"pointer past the end", Cat({test::Header(500), Text("text")}), HeaderVerdict::kPointerPastEnd,
       Recommendation::kCannot, "", 0, ""},
      {"pointer into the header", Cat({test::Header(8), Text("text")}), HeaderVerdict::kPointerBelow16,
       Recommendation::kOrdinary, "sound", 1, "tova IN.WP REPAIRED.WP"},
      {"fewer than 16 bytes", Text("short"), HeaderVerdict::kNotWp5, Recommendation::kCannot, "", 0, ""},
      {"a text file", Text("Dear Sir, this is no word processor's file at all.\n"), HeaderVerdict::kNotWp5,
       Recommendation::kCannot, "", 0, ""},
  };
}

class TriageTable : public testing::TestWithParam<TriageCase> {};

TEST_P(TriageTable, VerdictsAndRecommendation) {
  const TriageCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir / "IN.WP";
  test::WriteFile(path, c.file);
  repair::StreamBuffers buffers;
  FileReport report = TriageFile(path, TriageOptions{}, buffers);
  report.path = "IN.WP";
  EXPECT_EQ(HeaderVerdictName(report.header), HeaderVerdictName(c.header)) << report.message;
  EXPECT_EQ(RecommendationName(report.recommendation), RecommendationName(c.recommendation)) << report.message;
  const std::string chain = !report.index_chain ? "" : report.index_chain->sound ? "sound" : "broken";
  EXPECT_EQ(chain, c.index_chain);
  if (c.repairs >= 0) {
    EXPECT_EQ(report.repair_count, c.repairs);
  } else {
    EXPECT_GT(report.repair_count, 0);
  }
  EXPECT_EQ(report.file_size, static_cast<int64_t>(c.file.size()));
  EXPECT_EQ(TovaCommand(report, "REPAIRED.WP"), c.command);
  if (report.prefix_size) {
    EXPECT_EQ(*report.text_size, static_cast<int64_t>(c.file.size()) - *report.prefix_size);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TriageTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TriageCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(Triage, FilesThatCannotBeRead) {
  test::TempDir dir;
  repair::StreamBuffers buffers;
  const FileReport missing = TriageFile(dir / "NONE.WP", TriageOptions{}, buffers);
  EXPECT_TRUE(missing.unreadable());
  EXPECT_EQ(missing.message, "No such file or directory");
  EXPECT_EQ(missing.recommendation, Recommendation::kCannot);
  const FileReport folder = TriageFile(dir.path(), TriageOptions{}, buffers);
  EXPECT_TRUE(folder.unreadable());
  EXPECT_EQ(SummaryLine(folder), dir.path() + ": unreadable: " + folder.message);
}

TEST(Triage, RepairsAreKeptOnlyWhenAsked) {
  test::TempDir dir;
  test::WriteFile(dir / "IN.WP", test::Document(Cat({Text("a"), {0xC8}, Text("b"), {0xFF, 0xFF}, Text("c")})));
  repair::StreamBuffers buffers;
  TriageOptions options;
  const FileReport counted = TriageFile(dir / "IN.WP", options, buffers);
  ASSERT_GT(counted.repair_count, 1);
  EXPECT_TRUE(counted.repairs.empty());
  options.keep_repairs = true;
  const FileReport kept = TriageFile(dir / "IN.WP", options, buffers);
  EXPECT_EQ(static_cast<int64_t>(kept.repairs.size()), kept.repair_count);
  EXPECT_EQ(kept.bytes_dropped, counted.bytes_dropped);
  options.max_kept_repairs = 1;
  const FileReport capped = TriageFile(dir / "IN.WP", options, buffers);
  EXPECT_EQ(capped.repairs.size(), 1u);
  EXPECT_EQ(capped.repair_count, kept.repair_count);
  const std::vector<std::string> lines = DetailLines(capped);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "    ... and " + std::to_string(kept.repair_count - 1) + " more");
}

TEST(Triage, TheLineOfAFile) {
  test::TempDir dir;
  test::WriteFile(dir / "IN.WP", test::IndexedDocument(Cat({Text("ab"), {0xC8, 0xC9}, Text("cd")})));
  repair::StreamBuffers buffers;
  FileReport report = TriageFile(dir / "IN.WP", TriageOptions{}, buffers);
  report.path = "letters/IN.WP";
  report.command = TovaCommand(report, "REPAIRED.WP");
  // Two repairs: the run of invalid bytes, and the marker in its place.
  EXPECT_EQ(SummaryLine(report),
            "letters/IN.WP: WP5 document; prefix 90, index chain sound, text 6; 2 repairs (2 bytes dropped, 7 added); "
            "repair the Ordinary Way: tova letters/IN.WP REPAIRED.WP");
}

TEST(TovaCommand, QuotesNamesForTheShell) {
  EXPECT_EQ(ShellQuoted("letters/a-1.wp"), "letters/a-1.wp");
  EXPECT_EQ(ShellQuoted("my letter.wp"), "'my letter.wp'");
  EXPECT_EQ(ShellQuoted("it's.wp"), "'it'\\''s.wp'");
  EXPECT_EQ(ShellQuoted("$HOME;rm"), "'$HOME;rm'");
  EXPECT_EQ(ShellQuoted(""), "''");
}

TEST(JsonString, EscapesWhatJsonMustAndKeepsUtf8) {
  EXPECT_EQ(JsonString("plain"), "\"plain\"");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonString("line\nnext\ttab\x01"), "\"line\\nnext\\ttab\\u0001\"");
  EXPECT_EQ(JsonString("Br\xC3\xBC" "cke \xE2\x82\xAC"), "\"Br\xC3\xBC" "cke \xE2\x82\xAC\"");
  // Bytes of a name that are not UTF-8 (a Latin-1 file name, a cut sequence,
  // an overlong form, a surrogate).
  EXPECT_EQ(JsonString("Br\xFC" "cke"), "\"Br\\u00FCcke\"");
  EXPECT_EQ(JsonString("cut \xE2\x82"), "\"cut \\u00E2\\u0082\"");
  EXPECT_EQ(JsonString("\xC0\xAF"), "\"\\u00C0\\u00AF\"");
  EXPECT_EQ(JsonString("\xED\xA0\x80"), "\"\\u00ED\\u00A0\\u0080\"");
}

}  // namespace
}  // namespace tova::scan
