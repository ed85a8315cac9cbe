// The hex cursor view's command loop on scripted keys, through the fake
// terminal: the cursor rules at the edges of rows, the screen and the file,
// and the cells the view shows.

#include "surgery/hex_cursor_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/key_bytes.h"
#include "support/pattern_source.h"
#include "ui/testing/fake_terminal.h"
#include "ui/testing/line_terminal.h"

namespace tova::surgery {
namespace {

using namespace test::keys;

using ui::BrowserCommand;
using ui::FakeTerminal;


// On an 80 x 25 terminal the view spans columns 2 to 79 and rows 2 to 22:
// 21 rows, a page of 20 lines (320 bytes).
constexpr int kRows = 21;

// The view, with what it has to say beside its bell noted.
class NoticingView : public HexCursorView {
 public:
  NoticingView(Made made, ui::Window window, size_t buffer_size, std::vector<std::string>& notices)
      : HexCursorView(made, std::move(window), buffer_size), notices_(notices) {}
  void ShowNotice(std::string_view notice) override { notices_.emplace_back(notice); }

 private:
  std::vector<std::string>& notices_;
};

class HexCursorViewTest : public testing::Test {
 protected:
  void OpenSource(std::unique_ptr<ui::ByteSource> source) {
    view_ = ui::FileBrowser::Make<NoticingView>(term_.session(), 2, 2, 79, 22, ui::kProgramColours, true,
                                                HexCursorView::kDefaultBufferSize, notices_);
    ASSERT_NE(view_, nullptr);
    view_->SetHighBitCleared(true);
    ASSERT_EQ(view_->Open(std::move(source)), 0);
    view_->Show();
    ASSERT_TRUE(view_->StartCommands());
  }
  // A view of size bytes of the pattern.
  void Open(int64_t size) {
    auto source = std::make_unique<test::PatternSource>(size);
    source_ = source.get();
    OpenSource(std::move(source));
  }
  // Keys that leave the view running.
  void Press(const std::string& keys) {
    term_.Type(keys);
    ASSERT_FALSE(term_.Run([&] { ui::RunBrowser(*view_); })) << "the view ended";
  }

  // The offset columns of a screen row, behind the frame.
  std::string Offset(int row) { return term_.Row(row).substr(std::string("│").size(), 6); }

  FakeTerminal term_{80, 25};
  std::unique_ptr<HexCursorView> view_;
  test::PatternSource* source_ = nullptr;
  std::vector<std::string> notices_;
};

TEST_F(HexCursorViewTest, StartsOnTheFirstByteOfTheTopLine) {
  Open(1000);
  EXPECT_EQ(view_->CursorColumn(), 60);
  EXPECT_EQ(view_->CursorRow(), 1);
  EXPECT_EQ(view_->LastRow(), kRows);
  EXPECT_EQ(view_->TopOffset(), 0);
  // The terminal's cursor stands on the byte's character.
  EXPECT_EQ(term_.CursorColumn(), 61);
  EXPECT_EQ(term_.CursorRow(), 2);
}

struct MoveCase {
  const char* name;
  int64_t size;
  std::string keys;
  int column;
  int row;
  int32_t top;
  int beeps;
};

class CursorRules : public HexCursorViewTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(CursorRules, CursorAndTopLine) {
  const MoveCase& c = GetParam();
  Open(c.size);
  Press(c.keys);
  EXPECT_EQ(view_->CursorColumn(), c.column);
  EXPECT_EQ(view_->CursorRow(), c.row);
  EXPECT_EQ(view_->TopOffset(), c.top);
  EXPECT_EQ(term_.Bells(), c.beeps);
  EXPECT_EQ(term_.CursorColumn(), c.column + 1);
  EXPECT_EQ(term_.CursorRow(), c.row + 1);
}

// Row 1 showing offset 32 with the cursor on it: 22 downs scroll two lines,
// 20 ups bring the cursor back to row 1.
const std::string kTopAt32 = Times(kRows + 1, kDown) + Times(kRows - 1, kUp);

INSTANTIATE_TEST_SUITE_P(
    Edges, CursorRules,
    testing::Values(
        MoveCase{"RightFromColumn75WrapsToTheNextRow", 4096, Times(2, kDown) + kEnd + kRight, 60, 4, 0, 0},
        MoveCase{"LeftFromColumn60WrapsToTheRowAbove", 4096, Times(3, kDown) + kLeft, 75, 3, 0, 0},
        MoveCase{"LeftAtTheFirstByteBeeps", 4096, kLeft, 60, 1, 0, 1},
        MoveCase{"LeftAtRowOneScrollsUp", 4096, kTopAt32 + kLeft, 75, 1, 16, 0},
        MoveCase{"UpAtRowOneScrollsUp", 4096, kTopAt32 + kUp, 60, 1, 16, 0},
        MoveCase{"UpAtTheFirstLineDoesNothing", 4096, kUp, 60, 1, 0, 0},
        MoveCase{"DownOnTheLastRowScrolls", 4096, Times(kRows, kDown), 60, kRows, 16, 0},
        // Down scrolls until row 1 shows the last line (32 of a 40-byte
        // file), further than the end of file would put it.
        MoveCase{"DownStopsWhenRowOneShowsTheLastLine", 40, Times(kRows + 9, kDown), 60, kRows, 32, 0},
        MoveCase{"CursorGoesBelowTheEndOfAShortFile", 40, Times(5, kDown), 60, 6, 0, 0},
        // 21 lines and one byte: the byte's line lies just below the last row.
        MoveCase{"RightScrollsAOneByteLastLineIntoView", kRows * 16 + 1,
                 Times(kRows - 1, kDown) + kEnd + kRight, 60, kRows, 16, 0},
        MoveCase{"RightAtTheLastCellWithNoFurtherLineBeeps", kRows * 16 + 1,
                 Times(kRows - 1, kDown) + kEnd + kRight + kEnd + kRight, 75, kRows, 16, 1},
        MoveCase{"RightAtTheEndOfAShortFileBeeps", 40, Times(kRows - 1, kDown) + kEnd + kRight, 75, kRows, 0, 1},
        MoveCase{"PageDownKeepsTheCell", 4096, Times(2, kDown) + Times(5, kRight) + kPgDn, 65, 3, 320, 0},
        MoveCase{"PageUpKeepsTheCell", 4096, kPgDn + kPgDn + kDown + kPgUp, 60, 2, 320, 0},
        MoveCase{"PageUpStopsAtTheTop", 4096, kPgDn + kDown + kPgUp + kPgUp, 60, 2, 0, 0},
        // The last line (4080) on the last row: top 4080 - 20 lines.
        MoveCase{"EndOfFileBringsTheLastLineToTheLastRow", 4096, kDown + kCtrlPgDn, 60, 2, 4080 - 320, 0},
        MoveCase{"DownPastTheEndOfFile", 4096, kCtrlPgDn + Times(kRows, kDown), 60, kRows, 4080 - 304, 0},
        MoveCase{"PageDownStopsAtTheEndOfFile", 4096, Times(20, kPgDn), 60, 1, 4080 - 320, 0},
        MoveCase{"TopOfFile", 4096, kPgDn + kRight + kCtrlPgUp, 61, 1, 0, 0},
        MoveCase{"HomeAndEnd", 4096, kEnd + kDown + kEnd + kHome, 60, 2, 0, 0},
        // WordStar keys.
        MoveCase{"CtrlXAndCtrlZGoDown", 4096, Ctrl('X') + Ctrl('Z'), 60, 3, 0, 0},
        MoveCase{"CtrlEAndCtrlWGoUp", 4096, Times(3, kDown) + Ctrl('E') + Ctrl('W'), 60, 2, 0, 0},
        MoveCase{"CtrlSAndCtrlD", 4096, Ctrl('D') + Ctrl('D') + Ctrl('D') + Ctrl('S'), 62, 1, 0, 0},
        MoveCase{"CtrlSAtTheFirstByteBeeps", 4096, Ctrl('S'), 60, 1, 0, 1},
        MoveCase{"CtrlCPagesDownCtrlRPagesUp", 4096, Ctrl('C') + Ctrl('C') + Ctrl('R'), 60, 1, 320, 0},
        MoveCase{"CtrlQDAndCtrlQS", 4096, Ctrl('Q') + Ctrl('D') + kDown + Ctrl('Q') + "d" + Ctrl('Q') + "S", 60,
                 2, 0, 0},
        MoveCase{"CtrlQCAndCtrlQR", 4096, Ctrl('Q') + "c" + kDown + Ctrl('Q') + Ctrl('R'), 60, 2, 0, 0},
        MoveCase{"CtrlQCIsTheEndOfFile", 4096, Ctrl('Q') + Ctrl('C'), 60, 1, 4080 - 320, 0},
        // Esc after a prefix drops the prefix, not the view; other keys
        // after a prefix are no command.
        MoveCase{"EscAfterAPrefixDropsIt", 4096, Ctrl('Q') + kEsc + kRight, 61, 1, 0, 0},
        MoveCase{"OtherKeysAreIgnored", 4096, std::string("xy\t") + Ctrl('A') + Ctrl('K') + "b" + Ctrl('J') + "x",
                 60, 1, 0, 0}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(HexCursorViewTest, EscEndsTheLoopWithTheCursorKept) {
  Open(4096);
  term_.Type(kDown + kRight + kRight + kEsc);
  EXPECT_TRUE(term_.Run([&] { ui::RunBrowser(*view_); }));
  EXPECT_EQ(view_->LastCommand(), BrowserCommand::kEscape);
  EXPECT_EQ(view_->CursorOffset(), 18);
  EXPECT_EQ(view_->CursorRow(), 2);
  EXPECT_EQ(view_->CursorColumn(), 62);
}

TEST_F(HexCursorViewTest, OffsetOfRow3Column65WithTopOffset256) {
  Open(4096);
  // Down 18 times from row 1 scrolls to 16 lines down: row 1 shows 256.
  Press(Times(kRows - 1, kDown) + Times(16, kDown) + Times(kRows - 3, kUp) + Times(5, kRight));
  ASSERT_EQ(view_->TopOffset(), 256);
  ASSERT_EQ(view_->CursorRow(), 3);
  ASSERT_EQ(view_->CursorColumn(), 65);
  EXPECT_EQ(view_->CursorOffset(), 293);
  // The frame shows the whole offset, which six digits cannot.
  EXPECT_NE(term_.Row(23).find(" Offset 00000125 "), std::string::npos) << term_.Row(23);
}

TEST_F(HexCursorViewTest, RunsAgainFromRowOneWithTheDisplayKept) {
  Open(4096);
  term_.Type(kPgDn + Times(3, kDown) + kEnd + kEsc);
  ASSERT_TRUE(term_.Run([&] { ui::RunBrowser(*view_); }));
  ASSERT_TRUE(view_->StartCommands());
  EXPECT_EQ(view_->TopOffset(), 320);
  EXPECT_EQ(view_->CursorRow(), 1);
  EXPECT_EQ(view_->CursorColumn(), 60);
  EXPECT_EQ(view_->CursorOffset(), 320);
}

TEST_F(HexCursorViewTest, AFailedReadEndsTheLoopWithTheErrorCommand) {
  Open(int64_t{64} << 20);
  source_->fail = true;
  // Paging inside the buffered megabyte reads nothing; the end of the file
  // must be read.
  term_.Type(kPgDn + kCtrlPgDn + kRight);
  EXPECT_TRUE(term_.Run([&] { ui::RunBrowser(*view_); }));
  EXPECT_EQ(view_->LastCommand(), BrowserCommand::kError);
  EXPECT_EQ(view_->Error(), ui::kBrowserReadFailed);
  // A second run clears the error, reads again, fails again at once.
  EXPECT_FALSE(view_->StartCommands());
  EXPECT_EQ(view_->LastCommand(), BrowserCommand::kError);
  source_->fail = false;
  EXPECT_TRUE(view_->StartCommands());
}

// A line as the view shows it, framed by the window's sides: offset, hex
// pairs from column 10, characters from column 60.
std::string ViewRow(const std::string& offset, const std::string& hex, const std::string& characters) {
  std::string line = offset + "   " + hex;
  line.resize(59, ' ');
  line += characters;
  line.resize(78, ' ');
  return "│" + line + "│";
}

TEST_F(HexCursorViewTest, ShowsOffsetHexAndCharactersInTheirColumns) {
  std::vector<uint8_t> bytes = {0xFF, 'W', 'P', 'C', 0x10, 0, 0, 0, 1, 10, 0, 0, 0, 0, 0, 0};
  for (char c = 'A'; c <= 'P'; ++c) bytes.push_back(static_cast<uint8_t>(c));
  for (uint8_t b : {0x00, 0x7F, 0xC1, 0x41, 0x20, 0x7E, 0x80, 0xFF}) bytes.push_back(b);
  OpenSource(ui::MemorySource(bytes));
  Press(Ctrl('K') + "5" + kDown + kDown + kRight);
  EXPECT_EQ(term_.Row(2), ViewRow("500000", "FF 57 50 43 10 00 00 00 01 0A 00 00 00 00 00 00",
                                  ".WPC............"));
  EXPECT_EQ(term_.Row(3), ViewRow("000010", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50",
                                  "ABCDEFGHIJKLMNOP"));
  // The high bit is cleared: C1 shows as A; 80 and FF as ".".
  EXPECT_EQ(term_.Row(4), ViewRow("000020", "00 7F C1 41 20 7E 80 FF", "..AA ~.."));
  EXPECT_EQ(term_.Row(5), ViewRow("", "", ""));
  // The byte under the cursor stands out in both columns, hex and
  // character, and the terminal's cursor stands on its character.
  EXPECT_EQ(term_.Attribute(1 + 13, 4), 0x30);
  EXPECT_EQ(term_.Attribute(1 + 14, 4), 0x30);
  EXPECT_EQ(term_.Attribute(1 + 10, 4), 0x1E);
  EXPECT_EQ(term_.Attribute(1 + 61, 4), 0x30);
  EXPECT_EQ(term_.Attribute(1 + 60, 4), 0x1E);
  EXPECT_EQ(term_.CursorColumn(), 1 + 61);
}

// The characters of bytes 0x80 and above, shown by their low seven bits,
// stand apart from plain text: C1 is not the A that 41 is. In colour and
// in monochrome; the hex digits keep the text's colours.
TEST_F(HexCursorViewTest, HighBitCharactersStandApartFromText) {
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    if (monochrome) term_.session().ForceMonochrome();
    OpenSource(ui::MemorySource({0xC1, 0x41, 0x80, 0x7E, 0xFE, 0x20}));
    Press(kEnd);  // the cursor off the bytes looked at
    EXPECT_EQ(term_.Row(2), ViewRow("000000", "C1 41 80 7E FE 20", "AA.~~ "));
    const uint8_t text = monochrome ? 0x07 : 0x1E;
    const uint8_t high_bit = monochrome ? 0x0F : 0x13;
    const uint8_t expected[] = {high_bit, text, high_bit, text, high_bit, text};
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(term_.Attribute(1 + 60 + k, 2), expected[k]) << "byte " << k;
      EXPECT_EQ(term_.Attribute(1 + 10 + 3 * k, 2), text) << "byte " << k << ", hex";
    }
    EXPECT_NE(high_bit, text);
  }
}

TEST_F(HexCursorViewTest, MarkersShowTheirDigitAndBringTheirLineBack) {
  Open(4096);
  Press(kPgDn + Ctrl('K') + "7" + kCtrlPgUp + Ctrl('K') + "0");
  // Marker 0 stands at line 0: its digit replaces a 0.
  EXPECT_EQ(Offset(2), "000000");
  Press(Ctrl('Q') + "7");
  EXPECT_EQ(view_->TopOffset(), 320);
  EXPECT_EQ(Offset(2), "700140");
  // Setting it again where it stands clears it; going to it then beeps.
  Press(Ctrl('K') + "7" + kCtrlPgUp + Ctrl('Q') + "7");
  EXPECT_EQ(view_->TopOffset(), 0);
  EXPECT_EQ(term_.Bells(), 1);
  EXPECT_EQ(Offset(2), "000000");
  EXPECT_EQ(view_->Marker(0), 0);
  EXPECT_FALSE(view_->Marker(7));
}

// A find starts at the cursor's byte and puts the cursor on the first byte
// of the match, so that Esc takes it; the frame says its offset.
TEST_F(HexCursorViewTest, FindStartsAtTheCursorAndPutsItOnTheMatch) {
  std::vector<uint8_t> bytes(2000, '.');
  for (int64_t at : {5, 700, 1500}) std::copy_n("MARK", 4, bytes.begin() + at);
  OpenSource(ui::MemorySource(bytes));
  // The browser asks in a window of its own here: text, then options.
  Press(kDown + Ctrl('Q') + "f" + "MARK\r" + "\r");
  EXPECT_EQ(view_->Match(), 700);
  EXPECT_EQ(view_->TopOffset(), 688);
  EXPECT_EQ(view_->CursorRow(), 1);
  EXPECT_EQ(view_->CursorColumn(), 60 + 700 % 16);
  EXPECT_EQ(view_->CursorOffset(), 700);
  EXPECT_NE(term_.Row(23).find(" Offset 000002BC "), std::string::npos) << term_.Row(23);
  EXPECT_EQ(term_.CursorColumn(), 1 + 60 + 700 % 16);
  EXPECT_EQ(term_.CursorRow(), 2);
  Press(Ctrl('L'));
  EXPECT_EQ(view_->Match(), 1500);
  EXPECT_EQ(view_->CursorOffset(), 1500);
  // Backward from the cursor: the match before it.
  Press(Ctrl('Q') + Ctrl('F') + "\r" + "b\r");
  EXPECT_EQ(view_->Match(), 700);
  Press(Ctrl('L'));
  EXPECT_EQ(view_->Match(), 5);
  EXPECT_EQ(view_->CursorOffset(), 5);
  EXPECT_EQ(term_.Bells(), 0);
}

// A search that finds nothing rings the bell and says so to whoever shows
// the notice, until the next key.
TEST_F(HexCursorViewTest, ASearchThatFindsNothingSaysNotFound) {
  Open(4096);
  Press(kDown + Ctrl('Q') + "f" + "nowhere\r" + "\r");
  EXPECT_EQ(term_.Bells(), 1);
  EXPECT_EQ(notices_, std::vector<std::string>{"Not found"});
  EXPECT_EQ(view_->CursorOffset(), 16) << "the cursor stays";
  Press(kDown);
  EXPECT_EQ(notices_, (std::vector<std::string>{"Not found", ""}));
}

// q (a Linux viewer's way out), Ctrl-K Q and F10 leave the view with
// nothing taken.
TEST_F(HexCursorViewTest, QCtrlKQAndF10LeaveWithoutTakingAByte) {
  for (const std::string& keys :
       {std::string("q"), std::string("Q"), Ctrl('K') + "q", Ctrl('K') + Ctrl('Q'), std::string("\x1b[21~")}) {
    Open(4096);
    term_.Type(kDown + keys);
    EXPECT_TRUE(term_.Run([&] { ui::RunBrowser(*view_); }));
    EXPECT_EQ(view_->LastCommand(), BrowserCommand::kQuit);
  }
}

// g (or Ctrl-J O) asks for an offset in the digits -d takes, preset with
// the cursor's, and puts the cursor on that very byte, its line on row 1;
// an offset that is no hex or lies outside the file rings the bell and
// leaves everything as it was.
TEST_F(HexCursorViewTest, GoToAnOffsetPutsTheCursorOnItsByte) {
  struct Case {
    const char* what;
    std::string keys;
    int32_t offset;  // the cursor's after
    int32_t top;
    int bells;
  };
  const Case cases[] = {
      {"digits", "g1f4\r", 0x1F4, 0x1F0, 0},
      {"with $", "G$1F4\r", 0x1F4, 0x1F0, 0},
      {"with h", "g1f4h\r", 0x1F4, 0x1F0, 0},
      {"Ctrl-J O", Ctrl('J') + "o" + "ABC\r", 0xABC, 0xAB0, 0},
      {"the last byte", "gFFF\r", 0xFFF, 0xFF0, 0},
      {"the file's size", "g1000\r", 16, 0, 1},
      {"no hex", "gxyz\r", 16, 0, 1},
      {"nine digits", "g123456789\r", 16, 0, 1},
      {"eight F", "gFFFFFFFF\r", 16, 0, 1},
      {"Esc", "g12" + kEsc, 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(4096);
    Press(kDown);
    const int bells = term_.Bells();
    Press(c.keys);
    EXPECT_EQ(view_->CursorOffset(), c.offset);
    EXPECT_EQ(view_->TopOffset(), c.top);
    EXPECT_EQ(term_.Bells() - bells, c.bells);
  }
  // The question, in the message window, offers the cursor's offset.
  Open(4096);
  Press(kDown + kRight);
  std::string asked;
  term_.WhenShown("Offset (hex): ", [&] { asked = term_.Screen(); });
  Press("g" + kEsc);
  EXPECT_NE(asked.find("Offset (hex): 00000011"), std::string::npos) << asked;
}

// s takes the cursor to the start the evidence suggests; without one it
// rings the bell. The line of keys below the view names it.
TEST_F(HexCursorViewTest, STakesTheCursorToTheSuggestedStart) {
  Open(0x8000);
  EXPECT_EQ(view_->KeyHint(), "g: go to offset   F1: help   q, Ctrl-K Q or F10: leave without a start");
  Press("s");
  EXPECT_EQ(term_.Bells(), 1);
  EXPECT_EQ(view_->CursorOffset(), 0);
  view_->SetSuggestedStart(0x36B5);
  EXPECT_EQ(view_->KeyHint(), "s: likely start 000036B5   g: go to offset   F1: help   q: leave, no start");
  Press(kDown + "S");
  EXPECT_EQ(view_->CursorOffset(), 0x36B5);
  EXPECT_EQ(view_->TopOffset(), 0x36B0);
  EXPECT_EQ(view_->CursorRow(), 1);
  EXPECT_EQ(view_->CursorColumn(), 65);
  EXPECT_EQ(term_.Bells(), 1);
}

TEST_F(HexCursorViewTest, HelpListsTheKeysAndLeavesTheViewAsItWas) {
  Open(4096);
  Press(kDown);
  const std::string before = term_.Screen();
  std::string first_page;
  std::string second_page;
  term_.WhenShown(" Help ", [&] { first_page = term_.Screen(); });
  term_.WhenShown("G   the whole file", [&] { second_page = term_.Screen(); });
  Press("\x1bOP" + kPgDn + kEsc);
  EXPECT_NE(first_page.find("Left, Ctrl-S              a byte left"), std::string::npos) << first_page;
  EXPECT_NE(first_page.find("take the byte under the cursor"), std::string::npos) << first_page;
  EXPECT_NE(first_page.find(" PgDn, PgUp: more   Esc: back "), std::string::npos) << first_page;
  EXPECT_NE(second_page.find("X   the text is hex bytes, such as FF 57 50 43"), std::string::npos) << second_page;
  EXPECT_EQ(term_.Screen(), before);
  EXPECT_EQ(view_->CursorRow(), 2);
}

TEST(HexCursorViewMaking, NeedsAScreenAndSeventyFiveColumns) {
  {
    FakeTerminal term(76, 25);
    EXPECT_EQ(HexCursorView::Create(term.session(), 2, 2, 75, 22, ui::kProgramColours, true), nullptr);
  }
  {
    FakeTerminal term(77, 25);
    EXPECT_NE(HexCursorView::Create(term.session(), 2, 2, 76, 22, ui::kProgramColours, true), nullptr);
  }
  ui::LineTerminal lines("");
  EXPECT_EQ(HexCursorView::Create(lines.session(), 2, 2, 79, 22, ui::kProgramColours, true), nullptr);
}

}  // namespace
}  // namespace tova::surgery
