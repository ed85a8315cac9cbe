#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/session.h"
#include "ui/testing/fake_terminal.h"
#include "ui/testing/screen_text.h"
#include "ui/window.h"

namespace tova::ui {
namespace {

class ScreenTest : public testing::Test {
 protected:
  Session& session() { return term_->session(); }
  // Row text without the blanks at its end.
  std::string Row(int row) {
    std::string text = ScreenRowText(session(), row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // Keeps the blanks at the end, for tests that compare whole rows or cut pieces out of them.
  // Positions in the string are bytes, and a frame character takes three.
  std::string RowText(int row) { return ScreenRowText(session(), row); }
  uint8_t Attribute(int column, int row) { return ScreenAttribute(session(), column, row); }
  // Opens the window and hands it to the caller, who owns it: the window stays on the screen until
  // that object goes.
  Window MakeShown(Area interior, bool framed) {
    std::optional<Window> w = Window::Open(session(), interior, kProgramColours, framed, true);
    EXPECT_TRUE(w.has_value());
    return std::move(*w);
  }

  // Optional so that a test can put a terminal of another size in its place before it draws.
  std::optional<FakeTerminal> term_{std::in_place, 80, 25};
};

// What the terminal is sent for each role of the program's colours, in
// colour and in monochrome.
TEST(ColoursTest, EachRoleShowsItsColourOrItsMonochromeAttribute) {
  struct Case {
    Role role;
    uint8_t colour;
    uint8_t mono;
  };
  const Case cases[] = {{Role::kWindowText, 0x1E, 0x07}, {Role::kFrame, 0x13, 0x07}, {Role::kHexHint, 0x4F, 0x70},
                        {Role::kPrompt, 0x1E, 0x07},     {Role::kField, 0x31, 0x0F}, {Role::kHighlight, 0x30, 0x70},
                        {Role::kMatch, 0x5F, 0x70},      {Role::kHighBitText, 0x13, 0x0F}};
  for (bool monochrome : {false, true}) {
    FakeTerminal term(80, 25);
    if (monochrome) term.session().ForceMonochrome();
    Canvas canvas(term.session(), term.session().screen().Whole());
    int row = 1;
    for (const Case& c : cases) canvas.Text(1, row++, "x", PairOf(kProgramColours, c.role));
    row = 1;
    for (const Case& c : cases) {
      EXPECT_EQ(term.Attribute(1, row++), monochrome ? c.mono : c.colour) << static_cast<int>(c.role);
    }
  }
}

TEST_F(ScreenTest, ConsoleWritesAtTheCursorAndScrolls) {
  term_.emplace(10, 3);
  session().ConsoleWrite("one\ntwo\n");
  EXPECT_EQ(Row(1), "one");
  EXPECT_EQ(Row(2), "two");
  EXPECT_EQ(session().CursorRow(), 3);
  // The cursor is already on the last row, so the line feed after "three" scrolls "one" away and
  // leaves "four" at the bottom.
  session().ConsoleWrite("three\nfour");
  EXPECT_EQ(Row(1), "two");
  EXPECT_EQ(Row(2), "three");
  EXPECT_EQ(Row(3), "four");
  EXPECT_EQ(session().CursorColumn(), 5);
  // A long line wraps at the right edge.
  session().ConsoleWrite("\n0123456789ab");
  // The digits were written on row 3; wrapping for "ab" scrolled them up to row 2.
  EXPECT_EQ(Row(2), "0123456789");
  EXPECT_EQ(Row(3), "ab");
}

TEST_F(ScreenTest, ClearActiveAreaBlanksTheScreenAndHomesTheCursor) {
  session().ConsoleWrite("Working....");
  // With no window open, the active area is the whole screen.
  session().ClearActiveArea();
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(session().CursorColumn(), 1);
  EXPECT_EQ(session().CursorRow(), 1);
}

TEST_F(ScreenTest, FramedWindowDrawsItsFrameOneCellOutside) {
  Window w = MakeShown({10, 10, 65, 20}, true);
  const std::string top = RowText(9);
  // The interior starts at column 10, so the frame is in column 9 and eight blanks come before it.
  EXPECT_EQ(top.substr(0, 8), std::string(8, ' '));
  std::string expected_top = "╒";
  for (int i = 0; i < 56; ++i) expected_top += "═";
  expected_top += "╕";
  EXPECT_EQ(top.substr(8, expected_top.size()), expected_top);
  std::string expected_side = "│" + std::string(56, ' ') + "│";
  EXPECT_EQ(RowText(15).substr(8, expected_side.size()), expected_side);
  std::string bottom = RowText(21);
  // Three bytes are one frame character, here the corner.
  EXPECT_EQ(bottom.substr(8, 3), "╘");
  EXPECT_NE(bottom.find("═╛"), std::string::npos);
  EXPECT_EQ(Attribute(9, 9), 0x13);     // frame: pair 3
  EXPECT_EQ(Attribute(10, 10), 0x1E);   // interior: pair 1
  EXPECT_EQ(Attribute(66, 21), 0x13);
  EXPECT_EQ(Attribute(67, 21), 0x07);   // outside
  // Opening a window puts the cursor on the first cell of its interior, not on the frame.
  EXPECT_EQ(session().CursorColumn(), 10);
  EXPECT_EQ(session().CursorRow(), 10);
}

TEST_F(ScreenTest, DisposeRestoresCellsCursorAndActiveArea) {
  session().ConsoleWrite("TOVA -- The Mendwell\nWorking.");
  const std::string row1 = RowText(1);
  const std::string row2 = RowText(2);
  std::optional<Window> outer = MakeShown({1, 1, 30, 3}, false);
  std::optional<Window> inner = MakeShown({5, 2, 20, 2}, true);
  session().ClearActiveArea();  // only the inner window's interior
  EXPECT_EQ(Attribute(5, 2), 0x1E);
  // The inner frame reached up into row 1. Closing must bring back the outer window's blanks
  // there, not the console text that lies below both.
  inner.reset();
  EXPECT_EQ(RowText(1), std::string(30, ' ') + std::string(50, ' '));
  // The outer window is active again.
  session().PlaceCursor(2, 2);
  EXPECT_EQ(session().CursorColumn(), 2);
  EXPECT_EQ(session().CursorRow(), 2);
  outer.reset();
  EXPECT_EQ(RowText(1), row1);
  EXPECT_EQ(RowText(2), row2);
  // Behind the eight characters of "Working.", where the console left the cursor before any window
  // was opened.
  EXPECT_EQ(session().CursorColumn(), 9);
  EXPECT_EQ(session().CursorRow(), 2);
}

TEST_F(ScreenTest, WritesCountInsideTheWindowAndAreCutAtItsRightEdge) {
  Window w = MakeShown({10, 10, 65, 20}, true);
  const std::string message = "-g option valid only for Drastic Surgery, but -d not used";
  ASSERT_EQ(message.size(), 57u);
  w.Write(5, 5, message, {0x1E, 0x1E});
  // Columns 14 to 65 of row 14: the first 52 characters, then the frame.
  EXPECT_EQ(ScreenText(session(), 14, 14, 53), message.substr(0, 52) + "│");
  // A row outside the window draws nothing.
  w.Write(12, 1, "x", {0x1E, 0x1E});
  EXPECT_EQ(Row(22), "");
}

TEST_F(ScreenTest, WriteCentredAndWriteCharsKeepingAttributes) {
  Window hint = MakeShown({1, 24, 80, 25}, false);
  const std::string text = "Press [ESC] when cursor is at doc start";
  hint.WriteCentred(1, text, PairOf(kProgramColours, Role::kHexHint));
  // The text has 39 characters: (80 - 39) / 2 is 20 after rounding down, so it starts at column
  // 21.
  const int start = (80 - static_cast<int>(text.size())) / 2 + 1;
  EXPECT_EQ(RowText(24).substr(start - 1, text.size()), text);
  EXPECT_EQ(Attribute(start, 24), 0x4F);
  // The hint's colours cover the text alone; the cell before it keeps the window's own.
  EXPECT_EQ(Attribute(start - 1, 24), 0x1E);
  hint.WriteKeepingColours(1, start, "PRESS");
  EXPECT_EQ(RowText(24).substr(start - 1, 5), "PRESS");
  EXPECT_EQ(Attribute(start, 24), 0x4F);
  // Columns 79 and 80 take "xy"; the z has no cell and does not wrap.
  hint.WriteKeepingColours(2, 79, "xyz");
  EXPECT_EQ(RowText(25).substr(78), "xy");
}

TEST_F(ScreenTest, MakeWindowRefusesWindowsThatMissTheScreen) {
  // The right edge lies left of the left edge, so there is no interior at all.
  EXPECT_FALSE(Window::Make(session(), {10, 10, 9, 20}, kProgramColours, true, true));
  // Even the frame, at column 81, misses a screen of 80 columns.
  EXPECT_FALSE(Window::Make(session(), {82, 1, 90, 5}, kProgramColours, true, true));
  EXPECT_FALSE(Window::Make(session(), {81, 1, 90, 5}, kProgramColours, false, true));
  // Its frame reaches the screen: made, and cut by the edge.
  std::optional<Window> edge = Window::Make(session(), {81, 1, 90, 5}, kProgramColours, true, true);
  ASSERT_TRUE(edge.has_value());
  // Make alone draws nothing; Open, used elsewhere, gives a window already shown.
  edge->Show();
  // Of the whole window just the left frame, in column 80, is on the screen.
  EXPECT_EQ(RowText(1).substr(79), "│");
  edge.reset();
  EXPECT_EQ(Row(1), "");
}

TEST_F(ScreenTest, ShutdownRemovesWindowsLeftOpen) {
  session().ConsoleWrite("DONE\n");
  Window w = MakeShown({10, 10, 65, 20}, true);
  // The window object is still alive here, so its own end comes after the session has closed.
  session().Close();
  EXPECT_EQ(Row(1), "DONE");
  EXPECT_EQ(Row(9), "");
  EXPECT_EQ(Attribute(10, 10), 0x07);
  // The cursor returns to the row below "DONE", where the line feed had put it.
  EXPECT_EQ(session().CursorRow(), 2);
}

TEST_F(ScreenTest, TextThatIsNotUtf8ShowsQuestionMarks) {
  Window w = MakeShown({1, 1, 20, 1}, false);
  w.Write(1, 1, "a\xff\tb\xc3\xa9", {0x1E, 0x1E});
  // The stray byte and the tab become one question mark each, while the valid two-byte character
  // stays.
  EXPECT_EQ(Row(1), "a??bé");
}

// A signal ends the screen as the end of a run does: the windows gone, the
// console lines kept, the shell's cursor below the last of them.
TEST(EndScreenTest, ASignalLeavesTheConsoleWithoutItsWindows) {
  FakeTerminal term(80, 25);
  term.session().ConsoleWrite("TOVA -- the title\nWorking.");
  std::optional<Window> w = Window::Open(term.session(), {10, 2, 65, 12}, kProgramColours, true, true);
  w->Write(3, 5, "Is input file locked (password protected)?", w->Pair(Role::kPrompt));
  term.Screen();
  // A terminal that shows its own first frame, then the end's bytes.
  FakeTerminal after(80, 25);
  after.Screen();
  // The closing bytes must work on a terminal that did not receive the earlier drawing, so they
  // have to bring the console lines with them.
  after.Receive(term.EndScreen());
  // Two lines of text and 23 empty ones make up the 25 rows.
  EXPECT_EQ(after.Screen(), "TOVA -- the title\nWorking.\n" + std::string(23, '\n'));
  EXPECT_EQ(after.CursorRow(), 3);
  EXPECT_EQ(after.CursorColumn(), 1);
  // This cell was inside the window and is back to the plain attribute.
  EXPECT_EQ(after.Attribute(12, 4), 0x07);
  // Once the window goes, the end is the same.
  w.reset();
  term.Screen();
  FakeTerminal later(80, 25);
  later.Screen();
  later.Receive(term.EndScreen());
  // Closing the window first must not change what the end leaves behind.
  EXPECT_EQ(later.Screen(), after.Screen());
}

// Each session has its own screen: two fake terminals side by side.
TEST(SessionTest, TwoSessionsDrawApart) {
  FakeTerminal left(40, 5);
  FakeTerminal right(40, 5);
  left.session().ConsoleWrite("left\n");
  std::optional<Window> w = Window::Open(right.session(), {2, 2, 20, 3}, kProgramColours, true, true);
  w->Write(1, 1, "right", PairOf(kProgramColours, Role::kWindowText));
  EXPECT_EQ(left.Screen(), "left\n\n\n\n\n");
  // Nine bytes: three for the frame character, five letters and a blank.
  EXPECT_EQ(right.Row(2).substr(0, 9), "│right ");
  EXPECT_EQ(right.Row(1).find("left"), std::string::npos);
  right.session().ForceMonochrome();
  // The window was drawn in colour before the switch, so what is already on the screen has to
  // change too.
  EXPECT_EQ(right.Attribute(2, 2), 0x07);
  EXPECT_EQ(left.Attribute(1, 1), 0x07);
  // Plain console text is 0x07 in both modes, so the left cell proves little by itself; this asks
  // the session directly.
  EXPECT_FALSE(left.session().Monochrome());
}

}  // namespace
}  // namespace tova::ui
