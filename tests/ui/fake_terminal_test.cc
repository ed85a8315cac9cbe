// The fake terminal reads back, from the bytes a real terminal would get,
// the cells, colours and cursor that the screen model holds.

#include "ui/testing/fake_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/testing/screen_text.h"
#include "ui/window.h"

namespace tova::ui {
namespace {

// Draws a console line and a framed window with text in three attributes;
// the window stays while the result lives.
std::optional<Window> DrawSample(Session& session) {
  session.ConsoleWrite("console line\n");
  std::optional<Window> w = Window::Open(session, {10, 10, 65, 20}, kProgramColours, true, true);
  w->Write(3, 5, "FATAL ERROR", {0x1E, 0x1E});
  w->Write(5, 5, "bright white on red", {0x4F, 0x4F});
  w->Write(6, 5, "reverse", {0x70, 0x70});
  session.PlaceCursor(7, 8);
  return w;
}

TEST(FakeTerminalTest, CellsAndColoursAreTheScreenModels) {
  for (bool monochrome : {false, true}) {
    FakeTerminal term(80, 25);
    if (monochrome) term.session().ForceMonochrome();
    const std::optional<Window> sample = DrawSample(term.session());
    for (int row = 1; row <= 25; ++row) {
      ASSERT_EQ(term.Row(row), ScreenRowText(term.session(), row)) << "row " << row;
      for (int column = 1; column <= 80; ++column) {
        // Monochrome shows fewer attributes than the model holds.
        if (!monochrome) {
          ASSERT_EQ(term.Attribute(column, row), ScreenAttribute(term.session(), column, row)) << column << "," << row;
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
  const std::optional<Window> sample = DrawSample(term.session());
  term.Screen();
  const size_t after_first = term.BytesReceived();
  term.Screen();
  EXPECT_EQ(term.BytesReceived(), after_first);
  term.session().ConsoleWrite("x");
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
  term.session().Bell();
  EXPECT_EQ(term.Bells(), 2);
}

TEST(FakeTerminalTest, ScreenListsEveryRowWithoutTrailingBlanks) {
  FakeTerminal term(12, 3);
  term.session().ConsoleWrite("ab\n\ncd");
  EXPECT_EQ(term.Screen(), "ab\n\ncd\n");
}

}  // namespace
}  // namespace tova::ui
