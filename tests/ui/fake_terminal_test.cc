// The fake terminal reads back, from the bytes a real terminal would get,
// the cells, colours and cursor that the screen model holds.

#include "ui/fake_terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/toolkit.h"

namespace tova::ui {
namespace {

// Draws a console line and a framed window with text in three attributes.
void DrawSample() {
  ConsoleWrite("console line\n");
  Window* w = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
  ShowWindow(w);
  WriteInWindow(w, 3, 5, "FATAL ERROR", 0x1E);
  WriteInWindow(w, 5, 5, "bright white on red", 0x4F);
  WriteInWindow(w, 6, 5, "reverse", 0x70);
  PlaceCursor(7, 8);
}

TEST(FakeTerminalTest, CellsAndColoursAreTheScreenModels) {
  for (bool monochrome : {false, true}) {
    FakeTerminal term(80, 25);
    if (monochrome) ForceMonochrome();
    DrawSample();
    for (int row = 1; row <= 25; ++row) {
      ASSERT_EQ(term.Row(row), ScreenRowText(row)) << "row " << row;
      for (int column = 1; column <= 80; ++column) {
        // Monochrome shows fewer attributes than the model holds.
        if (!monochrome) {
          ASSERT_EQ(term.Attribute(column, row), ScreenAttribute(column, row)) << column << "," << row;
        }
      }
    }
    EXPECT_EQ(term.CursorColumn(), 10 + 6);
    EXPECT_EQ(term.CursorRow(), 10 + 7);
    if (monochrome) {
      EXPECT_EQ(term.Attribute(14, 12), 0x0F);  // 1E: bright
      EXPECT_EQ(term.Attribute(14, 15), 0x70);
    }
  }
}

TEST(FakeTerminalTest, OnlyChangesAreSent) {
  FakeTerminal term(80, 25);
  DrawSample();
  term.Screen();
  const size_t after_first = term.BytesReceived();
  term.Screen();
  EXPECT_EQ(term.BytesReceived(), after_first);
  ConsoleWrite("x");
  term.Screen();
  EXPECT_LT(term.BytesReceived() - after_first, 40u);
}

TEST(FakeTerminalTest, SequencesSplitAcrossWritesAndTheBell) {
  FakeTerminal term(10, 3);
  term.Screen();  // the first frame clears the terminal
  term.Receive("\x1b[2");
  term.Receive(";5HX\xe2\x95");
  term.Receive("\x90\a");
  EXPECT_EQ(term.Row(2), "    X═    ");
  EXPECT_EQ(term.Bells(), 1);
  StartTone(440);
  EXPECT_EQ(term.Bells(), 2);
}

TEST(FakeTerminalTest, ScreenListsEveryRowWithoutTrailingBlanks) {
  FakeTerminal term(12, 3);
  ConsoleWrite("ab\n\ncd");
  EXPECT_EQ(term.Screen(), "ab\n\ncd\n");
}

}  // namespace
}  // namespace tova::ui
