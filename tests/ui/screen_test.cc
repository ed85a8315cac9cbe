#include <gtest/gtest.h>

#include <string>

#include "ui/toolkit.h"

namespace tova::ui {
namespace {

class ScreenTest : public testing::Test {
 protected:
  void SetUp() override { InitToolkitForTest(80, 25, ""); }
  void TearDown() override { ResetToolkit(); }
};

// Row text without the blanks at its end.
std::string Row(int row) {
  std::string text = ScreenRowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ColoursTest, ProgramColoursAndTheirMonochromeValues) {
  InitToolkitForTest(80, 25, "");
  EXPECT_EQ(PairAttribute(kProgramColours, 1), 0x1E);
  EXPECT_EQ(PairAttribute(kProgramColours, 3), 0x13);
  EXPECT_EQ(PairAttribute(kProgramColours, 6), 0x4F);
  EXPECT_EQ(PairAttribute(kProgramColours, 8), 0x1E);
  EXPECT_EQ(PairAttribute(kProgramColours, 11), 0x31);
  EXPECT_EQ(PairAttribute(kProgramColours, 31), 0x4F);
  EXPECT_EQ(ChooseAttribute(0x1E, 0x07), 0x1E);
  ForceMonochrome();
  EXPECT_EQ(ChooseAttribute(0x1E, 0x07), 0x07);
  EXPECT_EQ(PairAttribute(kProgramColours, 6), 0x70);
  EXPECT_EQ(PairAttribute(kProgramColours, 11), 0x0F);
  EXPECT_EQ(PairAttribute(kProgramColours, 29), 0x09);
  EXPECT_EQ(PairAttribute(kProgramColours, 0), 0x07);
  EXPECT_EQ(PairAttribute(kProgramColours, 32), 0x07);
  ResetToolkit();
  EXPECT_EQ(ChooseAttribute(0x1E, 0x07), 0x1E);
}

TEST_F(ScreenTest, ConsoleWritesAtTheCursorAndScrolls) {
  InitToolkitForTest(10, 3, "");
  ConsoleWrite("one\ntwo\n");
  EXPECT_EQ(Row(1), "one");
  EXPECT_EQ(Row(2), "two");
  EXPECT_EQ(CursorRow(), 3);
  ConsoleWrite("three\nfour");
  EXPECT_EQ(Row(1), "two");
  EXPECT_EQ(Row(2), "three");
  EXPECT_EQ(Row(3), "four");
  EXPECT_EQ(CursorColumn(), 5);
  // A long line wraps at the right edge.
  ConsoleWrite("\n0123456789ab");
  EXPECT_EQ(Row(2), "0123456789");
  EXPECT_EQ(Row(3), "ab");
}

TEST_F(ScreenTest, ClearActiveAreaBlanksTheScreenAndHomesTheCursor) {
  ConsoleWrite("Working....");
  ClearActiveArea();
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ScreenTest, FramedWindowDrawsItsFrameOneCellOutside) {
  Window* w = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
  ASSERT_NE(w, nullptr);
  ShowWindow(w);
  const std::string top = ScreenRowText(9);
  EXPECT_EQ(top.substr(0, 8), std::string(8, ' '));
  std::string expected_top = "╒";
  for (int i = 0; i < 56; ++i) expected_top += "═";
  expected_top += "╕";
  EXPECT_EQ(top.substr(8, expected_top.size()), expected_top);
  std::string expected_side = "│" + std::string(56, ' ') + "│";
  EXPECT_EQ(ScreenRowText(15).substr(8, expected_side.size()), expected_side);
  std::string bottom = ScreenRowText(21);
  EXPECT_EQ(bottom.substr(8, 3), "╘");
  EXPECT_NE(bottom.find("═╛"), std::string::npos);
  EXPECT_EQ(ScreenAttribute(9, 9), 0x13);     // frame: pair 3
  EXPECT_EQ(ScreenAttribute(10, 10), 0x1E);   // interior: pair 1
  EXPECT_EQ(ScreenAttribute(66, 21), 0x13);
  EXPECT_EQ(ScreenAttribute(67, 21), 0x07);   // outside
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(CursorRow(), 10);
  DisposeWindow(w);
}

TEST_F(ScreenTest, DisposeRestoresCellsCursorAndActiveArea) {
  ConsoleWrite("TOVA -- The Mendwell\nWorking.");
  const std::string row1 = ScreenRowText(1);
  const std::string row2 = ScreenRowText(2);
  Window* outer = MakeWindow(1, 1, 30, 3, kProgramColours, false, true);
  ShowWindow(outer);
  Window* inner = MakeWindow(5, 2, 20, 2, kProgramColours, true, true);
  ShowWindow(inner);
  ClearActiveArea();  // only the inner window's interior
  EXPECT_EQ(ScreenAttribute(5, 2), 0x1E);
  DisposeWindow(inner);
  EXPECT_EQ(ScreenRowText(1), std::string(30, ' ') + std::string(50, ' '));
  // The outer window is active again.
  PlaceCursor(2, 2);
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 2);
  DisposeWindow(outer);
  EXPECT_EQ(ScreenRowText(1), row1);
  EXPECT_EQ(ScreenRowText(2), row2);
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(CursorRow(), 2);
  DisposeWindow(nullptr);
}

TEST_F(ScreenTest, WritesCountInsideTheWindowAndAreCutAtItsRightEdge) {
  Window* w = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
  ShowWindow(w);
  const std::string message = "-g option valid only for Drastic Surgery, but -d not used";
  ASSERT_EQ(message.size(), 57u);
  WriteInWindow(w, 5, 5, message, 0x1E);
  // Columns 14 to 65 of row 14: the first 52 characters, then the frame.
  EXPECT_EQ(ScreenText(14, 14, 53), message.substr(0, 52) + "│");
  // A row outside the window draws nothing.
  WriteInWindow(w, 12, 1, "x", 0x1E);
  EXPECT_EQ(Row(22), "");
}

TEST_F(ScreenTest, WriteCentredAndWriteCharsKeepingAttributes) {
  Window* hint = MakeWindow(1, 24, 80, 25, kProgramColours, false, true);
  ShowWindow(hint);
  const std::string text = "Press [ESC] when cursor is at doc start";
  WriteCentred(hint, 1, text, PairAttribute(kProgramColours, 6));
  const int start = (80 - static_cast<int>(text.size())) / 2 + 1;
  EXPECT_EQ(ScreenRowText(24).substr(start - 1, text.size()), text);
  EXPECT_EQ(ScreenAttribute(start, 24), 0x4F);
  EXPECT_EQ(ScreenAttribute(start - 1, 24), 0x1E);
  WriteCharsInWindow(hint, 1, start, "PRESS");
  EXPECT_EQ(ScreenRowText(24).substr(start - 1, 5), "PRESS");
  EXPECT_EQ(ScreenAttribute(start, 24), 0x4F);
  WriteCharsInWindow(hint, 2, 79, "xyz");
  EXPECT_EQ(ScreenRowText(25).substr(78), "xy");
}

TEST_F(ScreenTest, MakeWindowRefusesWindowsThatMissTheScreen) {
  EXPECT_EQ(MakeWindow(10, 10, 9, 20, kProgramColours, true, true), nullptr);
  EXPECT_EQ(MakeWindow(82, 1, 90, 5, kProgramColours, true, true), nullptr);
  EXPECT_EQ(MakeWindow(81, 1, 90, 5, kProgramColours, false, true), nullptr);
  // Its frame reaches the screen: made, and cut by the edge.
  Window* edge = MakeWindow(81, 1, 90, 5, kProgramColours, true, true);
  ASSERT_NE(edge, nullptr);
  ShowWindow(edge);
  EXPECT_EQ(ScreenRowText(1).substr(79), "│");
  DisposeWindow(edge);
  EXPECT_EQ(Row(1), "");
  // Calls on no window do nothing.
  ShowWindow(nullptr);
  WriteInWindow(nullptr, 1, 1, "x", 0x07);
  WriteCentred(nullptr, 1, "x", 0x07);
  WriteCharsInWindow(nullptr, 1, 1, "x");
}

TEST_F(ScreenTest, ShutdownRemovesWindowsLeftOpen) {
  ConsoleWrite("DONE\n");
  ShowWindow(MakeWindow(10, 10, 65, 20, kProgramColours, true, true));
  ShutdownToolkit();
  EXPECT_EQ(Row(1), "DONE");
  EXPECT_EQ(Row(9), "");
  EXPECT_EQ(ScreenAttribute(10, 10), 0x07);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(ScreenTest, TextThatIsNotUtf8ShowsQuestionMarks) {
  Window* w = MakeWindow(1, 1, 20, 1, kProgramColours, false, true);
  ShowWindow(w);
  WriteInWindow(w, 1, 1, "a\xff\tb\xc3\xa9", 0x1E);
  EXPECT_EQ(Row(1), "a??bé");
}

}  // namespace
}  // namespace tova::ui
