// The run loop and the canvas: keys reach a widget one at a time, the
// screen is drawn after each, a widget run from inside another takes the
// keys that follow, and a run that runs out of keys can go on later.

#include "ui/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/fake_terminal.h"
#include "ui/toolkit.h"

namespace tova::ui {
namespace {

// Shows the keys it took; Enter ends it; 'i' runs an inner one of itself
// in a window below.
class Recorder : public Widget {
 public:
  Recorder(int row, std::string name) : row_(row), name_(std::move(name)) {}
  void Draw() override {
    ++draws;
    Canvas canvas(Area{1, row_, 40, row_});
    canvas.Clear(0x07);
    canvas.Text(1, 1, name_ + ": " + taken, 0x1E);
    canvas.PlaceCursor(static_cast<int>(name_.size() + 3 + taken.size()), 1);
  }
  KeyResult HandleKey(Key key) override {
    if (key == Key::kEnter) return KeyResult::kDone;
    if (key == ByteKey('i')) {
      Recorder inner(row_ + 1, "inner");
      RunWidget(inner);
      taken += "[" + inner.taken + "]";
      return KeyResult::kGoOn;
    }
    taken += IsPrintableKey(key) ? std::string(1, KeyChar(key)) : "<" + KeyName(key) + ">";
    return KeyResult::kGoOn;
  }

  std::string taken;
  int draws = 0;

 private:
  int row_;
  std::string name_;
};

TEST(RunLoopTest, EveryKeyInTurnAndADrawAfterEach) {
  FakeTerminal term(80, 25);
  Recorder w(1, "outer");
  term.Type("ab\x1b[A\x1b\r");
  EXPECT_TRUE(term.Run(w));
  EXPECT_EQ(w.taken, "ab<Up><Esc>");
  EXPECT_EQ(w.draws, 6) << "one before the first key, one after each key";
  EXPECT_EQ(term.Row(1).substr(0, 18), "outer: ab<Up><Esc>");
  EXPECT_EQ(term.CursorColumn(), 19);
}

TEST(RunLoopTest, AWidgetRunsOnWhenMoreKeysCome) {
  FakeTerminal term(80, 25);
  Recorder w(1, "outer");
  term.Type("ab");
  EXPECT_FALSE(term.Run(w));
  EXPECT_EQ(w.taken, "ab");
  EXPECT_EQ(term.Row(1).substr(0, 9), "outer: ab");
  // An Esc at the end of what was typed is the Esc key, not a sequence
  // still arriving.
  term.Type("c\x1b");
  EXPECT_FALSE(term.Run(w));
  term.Type("\r");
  EXPECT_TRUE(term.Run(w));
  EXPECT_EQ(w.taken, "abc<Esc>");
}

TEST(RunLoopTest, AnInnerWidgetTakesTheKeysThatFollow) {
  FakeTerminal term(80, 25);
  Recorder w(1, "outer");
  std::string inner_row;
  term.WhenShown("inner: xy", [&] { inner_row = term.Row(2); });
  term.Type("aixy\rb\r");
  EXPECT_TRUE(term.Run(w));
  EXPECT_EQ(w.taken, "a[xy]b");
  EXPECT_EQ(inner_row.substr(0, 9), "inner: xy");
}

TEST(CanvasTest, DrawsInsideItsAreaOnly) {
  InitToolkitForTest(20, 5, "");
  Canvas canvas(Area{3, 2, 8, 3});
  canvas.Clear(0x1E);
  canvas.Text(4, 1, "abcdef", 0x4F);
  canvas.Repeat(0, 2, 10, U'=', 0x1E);
  canvas.Text(1, 3, "row outside", 0x1E);
  EXPECT_EQ(ScreenRowText(2), "     abc            ");
  EXPECT_EQ(ScreenRowText(3), "  ======            ");
  EXPECT_EQ(ScreenRowText(4), std::string(20, ' '));
  EXPECT_EQ(ScreenAttribute(6, 2), 0x4F);
  EXPECT_EQ(ScreenAttribute(3, 2), 0x1E);
  EXPECT_EQ(ScreenAttribute(9, 2), 0x07);
  canvas.Paint(1, 1, 3, 0x70);
  EXPECT_EQ(ScreenRowText(2), "     abc            ");
  EXPECT_EQ(ScreenAttribute(5, 2), 0x70);
  EXPECT_EQ(ScreenAttribute(6, 2), 0x4F);
  canvas.PlaceCursor(50, 50);
  EXPECT_EQ(CursorColumn(), 20);
  EXPECT_EQ(CursorRow(), 5);
  ResetToolkit();
}

}  // namespace
}  // namespace tova::ui
