// Where the text begins inside the codes that hold it.
//
// The engine (TextStartOf) and the reference model each hold a table of it.
// The reference keeps its own copy: it is the model the differential test
// compares the engine with, and a model that asked the engine would prove
// nothing. But that comparison cannot see an error the two tables share, so
// here both are held to what neither was written from: a WP5 reader written
// apart from this project (libwpd's wpd2text) and real documents. The
// layout they are held to is TextOffsetInCode of the test support, which
// the reader and the documents check in turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reference_ordinary_way.h"
#include "repair_harness.h"
#include "support/test_files.h"
#include "support/text_walk.h"
#include "support/wpd2text.h"

namespace tova::test {
namespace {

const Bytes kInvalid = {0xC9};

bool HasMarker(const Bytes& bytes) {
  const Bytes marker = Fix();
  return std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) != bytes.end();
}

// "" when the two are equal, else where they first differ.
std::string Difference(const Bytes& got, const Bytes& want) {
  if (got == want) return "";
  const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ", first difference at " +
         std::to_string(g - got.begin());
}

struct NoteKind {
  const char* name;
  uint8_t code;
  uint8_t subgroup;
  uint8_t pages = 0;  // a footnote's count of further pages
};

// The code of a header, footer or note holding text: its header as long as
// TextOffsetInCode says, every byte of it 'Q' but the fields the reader
// interprets, and its last byte given.
Bytes NoteCode(const NoteKind& k, uint8_t last_header_byte, const Bytes& text) {
  Bytes head(8, 'Q');
  head[0] = k.code;
  head[1] = k.subgroup;
  if (k.code == 0xD6 && k.subgroup == 0) head[7] = k.pages;
  head.resize(TextOffsetInCode(head, 0), 'Q');
  if (k.code == 0xD5) {
    head[11] = 0x01;  // the occurrence bits: every page
  } else {
    head[4] = 0x00;  // flags: the note is numbered
    head[5] = 0x01;  // note 1
    head[6] = 0x00;
  }
  head.back() = last_header_byte;
  return VarCode(k.code, k.subgroup, Cat({Bytes(head.begin() + 4, head.end()), text}));
}

// A header or footer opens the document (libwpd shows one only there); a
// note stands in a paragraph.
Bytes DocumentWith(const NoteKind& k, const Bytes& code) {
  if (k.code == 0xD5) return Document(Cat({code, Text("Body words.\n")}));
  return Document(Cat({Text("Body words. "), code, Text(" More body words.\n")}));
}

// An invalid byte opening the text must be marked right there: the reader
// then shows the whole marker before the note's text and nothing of the
// header. A marker put later leaves the byte for the reader to skip, one
// put earlier shifts the text under the header (the reader shows a 'Q' or
// a piece of the marker), and a header laid out wrongly here shows the same.
// An invalid last byte of the header must pass as it is.
TEST(TextStart, AWp5ReaderReadsTheRepairedNoteTextFromWhereTheHeaderEnds) {
  if (!HasWpd2Text()) GTEST_SKIP() << "wpd2text is not installed";
  const NoteKind kinds[] = {
      {"header A", 0xD5, 0},
      {"header B", 0xD5, 1},
      {"footer A", 0xD5, 2},
      {"footer B", 0xD5, 3},
      {"footnote on its own page", 0xD6, 0, 0},
      {"footnote over two pages", 0xD6, 0, 1},
      {"footnote over three pages", 0xD6, 0, 2},
      {"footnote over eight pages", 0xD6, 0, 7},
      {"footnote over 255 pages", 0xD6, 0, 254},
      {"endnote", 0xD6, 1},
  };
  TempDir dir;
  for (const NoteKind& k : kinds) {
    SCOPED_TRACE(k.name);
    const Bytes damaged = DocumentWith(k, NoteCode(k, 'Q', Cat({kInvalid, Text("note text")})));
    const RepairRun run = RunOrdinaryWay(damaged);
    EXPECT_EQ(Printable(ReferenceRepair(damaged).output), Printable(run.output));
    const ProcessResult read = ReadWithWpd2Text(dir, run.output);
    EXPECT_EQ(read.exit_code, 0) << read.err;
    EXPECT_NE(read.out.find("**FIX**note text"), std::string::npos) << read.out;
    EXPECT_EQ(read.out.find('Q'), std::string::npos) << read.out;

    const Bytes bad_header = DocumentWith(k, NoteCode(k, 0xC9, Text("note text")));
    EXPECT_EQ(Printable(RunOrdinaryWay(bad_header).output), Printable(bad_header));
    EXPECT_EQ(Printable(ReferenceRepair(bad_header).output), Printable(bad_header));
  }
}

// Every code of the real documents that holds text: from its text start on
// its items are whole and the last ends right at the trailer (a box's
// caption ends where an item does); an invalid byte put at the start is
// marked there, the code and those around it growing by the marker; an
// invalid last byte of the header is passed on without a marker (a box
// rewrites its caption length from its walk, the rest stays as found).
TEST(TextStart, RealCodesHoldWholeTextFromTheirStartAndKeepTheirHeader) {
  int documents = 0;
  int probed = 0;
  for (const std::string& path : CorpusFiles()) {
    const Bytes doc = ReadFile(path);
    if (IsLocked(doc)) continue;  // its text is ciphered
    SCOPED_TRACE(path);
    ++documents;
    const TextWalk walk = WalkDocumentText(doc);
    ASSERT_EQ(walk.problem, "");
    for (const WalkedCode& c : walk.codes) {
      if (c.text_offset == 0 || c.text_offset > c.size - 4) continue;
      SCOPED_TRACE(testing::Message() << "code " << std::hex << int{c.code} << " subgroup " << std::dec
                                      << int{c.subgroup} << " at " << c.at);
      const size_t start = c.at + c.text_offset;
      if (c.code == 0xDA) {
        EXPECT_TRUE(IsWholeText(doc, start, start + Word(doc, c.at + kBoxCaptionLengthOffset)));
      }

      const Bytes damaged = InsertIntoCode(doc, c, start, kInvalid);
      const Bytes expected = InsertIntoCode(doc, c, start, Fix());
      EXPECT_EQ(Difference(RunOrdinaryWay(damaged).output, expected), "");
      EXPECT_EQ(Difference(ReferenceRepair(damaged).output, expected), "");

      Bytes bad_header = doc;
      bad_header[start - 1] = kInvalid[0];
      const Bytes out = RunOrdinaryWay(bad_header).output;
      EXPECT_EQ(out.size(), bad_header.size());
      EXPECT_FALSE(HasMarker(out));
      if (c.code != 0xDA) {
        EXPECT_EQ(Difference(out, bad_header), "");
      }
      EXPECT_EQ(Difference(ReferenceRepair(bad_header).output, out), "");
      ++probed;
    }
  }
  if (documents == 0) GTEST_SKIP() << "no corpus folder";
  EXPECT_GT(probed, 0);
}

}  // namespace
}  // namespace tova::test
