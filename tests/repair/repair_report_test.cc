// Every repair of the Ordinary Way reported as data: each kind on a small
// fixture, and over many documents the rules that tie the reports to the
// input and the output.

#include "repair/repair_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reference_documents.h"
#include "repair/ordinary_way.h"
#include "repair_harness.h"
#include "support/doc_generator.h"
#include "support/test_files.h"
#include "util/file.h"

namespace tova::test {
namespace {

using repair::Repair;
using repair::RepairKind;

// Keeps a copy of each repair in the order of the reports, which the tests compare as well as the
// contents.
class Collected : public repair::RepairReport {
 public:
  void Record(const Repair& r) override { repairs.push_back(r); }
  std::vector<Repair> repairs;
};

struct Reported {
  Bytes output;
  std::vector<Repair> repairs;
};

// Goes through RepairDocument, prefix and text in one call, where RunOrdinaryWay makes the two
// steps itself. The defaults confirm a foreign header and deny that the document is locked.
Reported RunReported(const Bytes& document, bool wp5 = true, bool locked = false) {
  MemoryFile input(document, "IN.DOC");
  MemoryFile output({}, "OUT.DOC");
  ScriptedQuestions questions(wp5, 1, locked);
  Collected collected;
  EXPECT_TRUE(repair::RepairDocument(input, output, questions, &collected).ok());
  return {output.bytes(), collected.repairs};
}

// A repair in a line, for comparing lists: kind@input>output -dropped +added
// code/subgroup depth.
std::string Line(const Repair& r) {
  char text[160];
  // The std::string gives %s a terminated text and lives until the call returns. Two invalid bytes
  // at input offset 18, removed behind a marker, read "invalid-bytes-removed@18>25 -2 +0 C8/0 d0".
  std::snprintf(text, sizeof text, "%s@%lld>%lld -%d +%d %02X/%d d%d", std::string(repair::RepairKindName(r.kind)).c_str(),
                static_cast<long long>(r.input_offset), static_cast<long long>(r.output_offset), r.dropped, r.added,
                r.code, r.subgroup, r.depth);
  std::string line = text;
  if (r.kind == RepairKind::kVariableCodeDropped) line += " search " + std::to_string(r.search_limit);
  // Before and after are printed just for these kinds. They are length words for a mended length
  // but whole code sizes, frame included, for a rebuilt code.
  if (r.kind == RepairKind::kLengthMended || r.kind == RepairKind::kTextCodeRebuilt ||
      r.kind == RepairKind::kHeaderAmended) {
    line += " " + std::to_string(r.before) + "->" + std::to_string(r.after);
  }
  if (r.kind == RepairKind::kHeaderAmended) line += " " + std::string(repair::HeaderFieldName(r.field));
  return line;
}

std::vector<std::string> Lines(const std::vector<Repair>& repairs) {
  std::vector<std::string> lines;
  for (const Repair& r : repairs) lines.push_back(Line(r));
  return lines;
}

// With 4 bytes of frame at each end and 18 zero bytes ahead of the text, a note of 3 characters
// makes a code of 29 bytes.
Bytes D5(const Bytes& text) { return VarCode(0xD5, 0, Cat({Bytes(18, 0x00), text})); }
Bytes D7s3(const Bytes& text) { return VarCode(0xD7, 3, text); }

struct KindCase {
  const char* name;
  Bytes text;  // behind a 16-byte header: input offset 16 is text offset 0
  std::vector<std::string> repairs;
};

// The header takes 16 bytes in input and output alike, so the two offsets of a repair differ only
// by what earlier repairs added or dropped. A marker before a removal therefore puts the removal 7
// further on in the output, as in 18>18 followed by 18>25.
TEST(RepairReport, EachKindOnAFixture) {
  Bytes d0_nine = VarCodeOfLength(0xD0, 0, 8);
  // The low byte of the leading length word; the trailer still says 8, which is what the mend
  // restores.
  d0_nine[2] = 9;
  Bytes d5_broken = D5(Text("abc"));
  // Spoils the closing code byte. The lead byte and 20 more are then dropped, which ends one short
  // of the 22 bytes before the text: the last zero byte, at 16 + 21 = 37, is left over and
  // reported as a stray byte.
  d5_broken.back() = 'x';
  // Rows with nested codes list the outer code first, although its new size depends on the repairs
  // inside it. In the last row one marker of 7 bytes takes the inner code from 10 to 17 and the
  // outer one from 37 to 44, and the depth rises by one per level.
  const KindCase cases[] = {
      {"sound text reports nothing", Cat({Text("plain"), FixedCode(0xC3, 1), D5(Text("note"))}), {}},
      {"invalid code bytes", Cat({Text("ab"), {0xC8, 0xC9}, Text("cd")}),
       {"marker@18>18 -0 +7 00/0 d0", "invalid-bytes-removed@18>25 -2 +0 C8/0 d0"}},
      {"a fixed-length code whose ends differ", Cat({Text("ab"), {0xC3, 'x', 'y'}, Text("cd")}),
       {"marker@18>18 -0 +7 00/0 d0", "fixed-code-dropped@18>25 -1 +0 C3/0 d0"}},
      {"a length word mended", Cat({Text("a"), d0_nine}),
       {"marker@17>17 -0 +7 00/0 d0", "length-mended@17>24 -0 +0 D0/0 d0 9->8"}},
      {"a variable-length code dropped", Cat({d5_broken, Text("z")}),
       {"marker@16>16 -0 +7 00/0 d0", "variable-code-dropped@16>23 -21 +0 D5/0 d0 search 20",
        "stray-byte-dropped@37>23 -1 +0 00/0 d0"}},
      {"the 0xDB replacement",
       Cat({VarCode(0xDB, 1, Text("k")), Text("a"), {0xDB, 0x03, 0x00, 0x00}, Text("pqrstuvwxyz")}),
       {"marker@26>26 -0 +7 00/0 d0", "db-replacement-written@26>33 -0 +9 DB/3 d0",
        "variable-code-dropped@26>42 -10 +0 DB/3 d0 search 9"}},
      {"an 0xDB subgroup 3 length word forced to 5", Cat({Text("a"), {0xDB, 0x03, 0x09, 0x09, 0x01, 0x05, 0x00, 0x03, 0xDB}}),
       {"length-mended@17>17 -0 +0 DB/3 d0 2313->5"}},
      {"0xDB of a subgroup above 3", Cat({Text("a"), {0xDB, 0x07}, Text("bcdefghijkl")}),
       {"variable-code-dropped@17>17 -11 +0 DB/7 d0 search 10"}},
      {"a run of 0xFF", Cat({Text("a"), {0xFF, 0xFF, 0xFF}, Text("b")}),
       {"marker@17>17 -0 +7 00/0 d0", "stray-run-removed@17>24 -3 +0 FF/0 d0"}},
      {"a run of 0xFE behind a broken frame", Cat({Text("a"), {0xFE, 0xFE}, Text("b")}),
       {"marker@17>17 -0 +7 00/0 d0", "stray-run-removed@17>24 -2 +0 FE/0 d0"}},
      {"stray bytes", Cat({{0x00}, Text("a"), {0xFF}, Text("b"), {0xDD}, Text("c")}),
       {"stray-byte-dropped@16>16 -1 +0 00/0 d0", "stray-byte-dropped@18>17 -1 +0 FF/0 d0",
        "stray-byte-dropped@20>18 -1 +0 DD/0 d0"}},
      {"a code holding text, rebuilt", Cat({Text("a"), D7s3(Cat({Text("b"), {0xC9}, Text("c")}))}),
       {"text-code-rebuilt@17>17 -0 +0 D7/3 d0 11->17", "marker@22>22 -0 +7 00/0 d1",
        "invalid-bytes-removed@22>29 -1 +0 C9/0 d1"}},
      {"a code holding text inside another", D5(Cat({Text("x"), D7s3({0xC0, 'q'})})),
       {"text-code-rebuilt@16>16 -0 +0 D5/0 d0 37->44", "text-code-rebuilt@39>39 -0 +0 D7/3 d1 10->17",
        "marker@43>43 -0 +7 00/0 d2", "fixed-code-marked@43>50 -0 +0 C0/0 d2"}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(RunReported(Document(c.text)).repairs), c.repairs);
  }
}

// Each amendment is reported at the offset of its field: 0 for the header as a whole, 4 for the
// document pointer, 12 for the key. None of them adds or drops a byte, so the text stays where it
// was.
TEST(RepairReport, HeaderAmendments) {
  Bytes foreign = Document(Text("text"), 40);
  foreign[1] = 'X';
  EXPECT_EQ(Lines(RunReported(foreign).repairs), (std::vector<std::string>{"header-amended@0>0 -0 +0 00/0 d0 0->0 wp5-header"}));
  EXPECT_EQ(Lines(RunReported(Cat({Header(16, 8310), Text("text")})).repairs),
            (std::vector<std::string>{"header-amended@12>12 -0 +0 00/0 d0 8310->0 encryption-key"}));
  EXPECT_EQ(Lines(RunReported(Cat({Header(4), Text("text")})).repairs),
            (std::vector<std::string>{"header-amended@4>4 -0 +0 00/0 d0 4->16 document-pointer"}));
}

// What holds for every document: the sizes add up, a marker stands at each
// reported marker offset, each drop names bytes of the input that are what
// its kind says, and reporting changes no output byte.
void ExpectReportsAgreeWithTheFiles(const Bytes& doc, const std::string& what) {
  const Reported reported = RunReported(doc);
  const RepairRun plain = RunOrdinaryWay(doc);
  // The offsets below are checked against the plain output, which makes sense only when both
  // outputs are the same.
  if (reported.output != plain.output) {
    ADD_FAILURE() << what << ": the output changes when repairs are reported";
    return;
  }
  int64_t net = 0;
  for (const Repair& r : reported.repairs) {
    // For "ab", two invalid bytes and "cd" behind the header, 22 bytes come in, +7 and -2 are
    // reported, and 27 go out. A rebuilt code counts as 0 here, because its growth is already in
    // the repairs reported inside it.
    net += r.added - r.dropped;
    const std::string where = what + ": " + Line(r);
    // The input offset must name an existing byte, but the output offset may equal the output's
    // size: a 0xFF dropped at the very end has nothing after it. Leaving on failure also keeps the
    // indexing below within both files.
    if (r.input_offset < 0 || r.input_offset >= static_cast<int64_t>(doc.size()) || r.output_offset < 0 ||
        r.output_offset > static_cast<int64_t>(plain.output.size())) {
      ADD_FAILURE() << where << " lies outside the files";
      return;
    }
    const auto in = static_cast<size_t>(r.input_offset);
    const auto out = static_cast<size_t>(r.output_offset);
    // Tests the bytes from the input offset on, as many as were dropped, and stops at the end of
    // the document. A repair that dropped nothing passes.
    auto dropped_all = [&](auto in_kind) {
      for (size_t k = 0; k < static_cast<size_t>(r.dropped) && in + k < doc.size(); ++k) {
        if (!in_kind(doc[in + k])) return false;
      }
      return true;
    };
    switch (r.kind) {
      case RepairKind::kMarkerWritten:
        // The size is tested first so that memcmp stays inside the output.
        if (out + 7 > plain.output.size() || std::memcmp(plain.output.data() + out, "**FIX**", 7) != 0) {
          ADD_FAILURE() << where << ": no marker there";
        }
        break;
      case RepairKind::kInvalidBytesRemoved:
        if (!dropped_all([](uint8_t b) { return b >= 0xC8 && b <= 0xCF; })) ADD_FAILURE() << where;
        break;
      case RepairKind::kStrayRunRemoved:
        if (!dropped_all([&](uint8_t b) { return b == r.code; })) ADD_FAILURE() << where;
        break;
      case RepairKind::kFixedCodeDropped:
      case RepairKind::kFixedCodeMarked:
      case RepairKind::kVariableCodeDropped:
      case RepairKind::kStrayByteDropped:
        // Just the first byte is compared. A dropped variable-length code also takes the bytes its
        // search passed over, and those can hold anything.
        if (doc[in] != r.code) ADD_FAILURE() << where << ": the input holds " << int{doc[in]};
        break;
      case RepairKind::kDbReplacementWritten:
        // The replacement is a 9-byte code, so 0xDB must stand at its first and its last byte.
        if (out + 9 > plain.output.size() || plain.output[out] != 0xDB || plain.output[out + 8] != 0xDB) {
          ADD_FAILURE() << where << ": no replacement there";
        }
        break;
      case RepairKind::kTextCodeRebuilt:
        // The length word counts what follows it, so 4 is added for the lead byte, the subgroup
        // and the word itself before comparing with the size of the whole code.
        if (doc[in] != r.code || plain.output[out] != r.code ||
            (out + 3 < plain.output.size() && (plain.output[out + 2] | plain.output[out + 3] << 8) + 4 != r.after)) {
          ADD_FAILURE() << where << ": the rebuilt code is not there";
        }
        break;
      case RepairKind::kLengthMended:
        // Here the reported value is the length word as written, so nothing is added to it.
        if (doc[in] != r.code || (plain.output[out + 2] | plain.output[out + 3] << 8) != r.after) {
          ADD_FAILURE() << where << ": the mended code is not there";
        }
        break;
      case RepairKind::kHeaderAmended:
        break;
    }
  }
  // Catches bytes that went missing or appeared without a report, which the checks on single
  // repairs would not notice.
  EXPECT_EQ(static_cast<int64_t>(plain.output.size()), static_cast<int64_t>(doc.size()) + net) << what;
}

TEST(RepairReport, AgreesWithInputAndOutputOnGeneratedDocuments) {
  // The fixed seed gives the same documents on each run, so the number in a failure message is
  // enough to find one again.
  DamagedTextGenerator gen(20240612);
  for (int k = 0; k < 1500; ++k) {
    // Every tenth text starts from 25000 bytes, to carry repairs across buffer boundaries; the
    // others stay small and quick. The smallest text is 2 bytes, as the prefix check wants the
    // pointer no further than the size less 2.
    const size_t size = k % 10 == 0 ? static_cast<size_t>(25000 + gen.Roll(100000)) : static_cast<size_t>(2 + gen.Roll(3000));
    Bytes text = gen.Text(size);
    for (int d = gen.Roll(4); d > 0; --d) gen.Damage(text);
    ExpectReportsAgreeWithTheFiles(gen.DocumentAround(text), "generated document " + std::to_string(k));
  }
  ExpectReportsAgreeWithTheFiles(Document(RandomBytes(200000, 7)), "random bytes");
  for (const std::string& path : FilesIn(TOVA_FUZZ_SEED_DIR)) {
    const Bytes text = ReadFile(path);
    // Behind a 16-byte header the pointer is 16, so a text shorter than 2 bytes would not pass the
    // prefix check.
    if (text.size() >= 2) ExpectReportsAgreeWithTheFiles(Document(text), path);
  }
}

// The first repair reported in a damaged copy of a real document is made
// where the damage was put.
TEST(RepairReport, RealDocumentsReportNothingAndDamageWhereItIs) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus folder";
  for (const std::string& path : files) {
    const Bytes doc = ReadFile(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // A key other than 0 marks a locked document. The harness answers that it is not locked, which
    // would itself be reported as an amendment and break the expectation of an empty list.
    if (doc[12] != 0 || doc[13] != 0) continue;  // locked
    EXPECT_EQ(Lines(RunReported(doc).repairs), std::vector<std::string>{}) << name;
    // The document pointer, low byte first, gives the offset where the text begins.
    const size_t start = static_cast<size_t>(doc[4] | doc[5] << 8 | doc[6] << 16);
    // The lead bytes of the codes of the text, stepping from item to item.
    std::vector<size_t> codes;
    // The bound keeps the length word at offsets 2 and 3 of a code readable. Stepping by whole
    // items matters: a byte of 0xD0 or more inside a code's data is not taken for a lead byte.
    for (size_t at = start; at + 4 < doc.size();) {
      const uint8_t b = doc[at];
      if (b >= 0xC0 && b <= 0xC7) {
        at += static_cast<size_t>(FixedLength(b));
      } else if (b >= 0xD0) {
        codes.push_back(at);
        // Steps over the whole code, so codes nested in its text are not collected and the damage
        // falls on the outermost level.
        at += static_cast<size_t>(doc[at + 2] | doc[at + 3] << 8) + 4;
      } else {
        at += 1;
      }
    }
    // Spreads the samples over the document: up to 39 codes are all tried, 100 codes are tried at
    // every fifth, which makes 20.
    for (size_t k = 0; k < codes.size(); k += std::max<size_t>(1, codes.size() / 20)) {
      const size_t at = codes[k];
      Bytes damaged = doc;
      // 0xCB lies in the invalid range 0xC8-0xCF. The code loses its lead byte and the rest of it
      // is scanned as loose bytes, so further repairs may follow the first two.
      damaged[at] = 0xCB;
      const Reported reported = RunReported(damaged);
      ASSERT_GE(reported.repairs.size(), 2u) << name << " at " << at;
      // rfind from position 0 tests for a prefix. The ">" closes the number, so that offset 12
      // does not match 123, and the output offset is left open.
      EXPECT_EQ(Line(reported.repairs[0]).rfind("marker@" + std::to_string(at) + ">", 0), 0u) << name;
      EXPECT_EQ(Line(reported.repairs[1]).rfind("invalid-bytes-removed@" + std::to_string(at) + ">", 0), 0u) << name;
      ExpectReportsAgreeWithTheFiles(damaged, name + " with an invalid byte at " + std::to_string(at));
    }
  }
}

}  // namespace
}  // namespace tova::test
