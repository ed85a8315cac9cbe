// The run loop and the canvas: keys reach a widget one at a time, the
// screen is drawn before each key typed (not between keys that come at
// once), widgets run in turn take the keys that follow, and a run that
// runs out of keys can go on later.

#include "ui/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/canvas.h"
#include "ui/testing/fake_terminal.h"
#include "ui/testing/screen_text.h"

namespace tova::ui {
namespace {

// Shows the keys it took; Enter ends it; 'i' ends it too, asking for an
// inner one of itself in a row below.
class Recorder : public Widget {
 public:
  Recorder(Session& session, int row, std::string name) : Widget(session), row_(row), name_(std::move(name)) {}
  void Draw() override {
    ++draws;
    Canvas canvas(session(), Area{1, row_, 40, row_});
    canvas.Clear({0x07, 0x07});
    canvas.Text(1, 1, name_ + ": " + taken, {0x1E, 0x1E});
    canvas.PlaceCursor(static_cast<int>(name_.size() + 3 + taken.size()), 1);
  }
  KeyResult HandleKey(Key key) override {
    if (key == Key::kEnter) return KeyResult::kDone;
    if (key == ByteKey('i')) {
      wants_inner = true;
      return KeyResult::kDone;
    }
    taken += IsPrintableKey(key) ? std::string(1, KeyChar(key)) : "<" + KeyName(key) + ">";
    return KeyResult::kGoOn;
  }

  std::string taken;
  int draws = 0;
  bool wants_inner = false;
  int row() const { return row_; }

 private:
  int row_;
  std::string name_;
};

// The recorder, and each inner one it asks for in turn: a sequence of
// widget runs.
void RunRecorder(Recorder& w) {
  while (true) {
    RunWidget(w);
    if (!std::exchange(w.wants_inner, false)) return;
    Recorder inner(w.session(), w.row() + 1, "inner");
    RunWidget(inner);
    w.taken += "[" + inner.taken + "]";
  }
}

TEST(RunLoopTest, EveryKeyInTurnAndADrawAfterEach) {
  FakeTerminal term(80, 25);
  Recorder w(term.session(), 1, "outer");
  term.Type("ab\x1b[A\x1b\r");
  EXPECT_TRUE(term.Run(w));
  EXPECT_EQ(w.taken, "ab<Up><Esc>");
  EXPECT_EQ(w.draws, 6) << "one before the first key, one after each key";
  EXPECT_EQ(term.Row(1).substr(0, 18), "outer: ab<Up><Esc>");
  EXPECT_EQ(term.CursorColumn(), 19);
}

// Keys that arrive at once are taken without a frame between them; the
// screen is drawn again when they run out, and once more at the end.
TEST(RunLoopTest, KeysThatComeAtOnceAreTakenWithoutAFrameBetween) {
  FakeTerminal term(80, 25);
  Recorder w(term.session(), 1, "outer");
  term.Paste("ab\x1b[A");
  EXPECT_FALSE(term.Run(w));
  EXPECT_EQ(w.taken, "ab<Up>");
  EXPECT_EQ(w.draws, 2) << "one before the keys came, one when they ran out";
  term.Paste("c\r");
  EXPECT_TRUE(term.Run(w));
  EXPECT_EQ(w.draws, 4) << "one before the keys came, one at the end";
  EXPECT_EQ(term.Row(1).substr(0, 15), "outer: ab<Up>c ");
}

TEST(RunLoopTest, AWidgetRunsOnWhenMoreKeysCome) {
  FakeTerminal term(80, 25);
  Recorder w(term.session(), 1, "outer");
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
  Recorder w(term.session(), 1, "outer");
  std::string inner_row;
  term.WhenShown("inner: xy", [&] { inner_row = term.Row(2); });
  term.Type("aixy\rb\r");
  EXPECT_TRUE(term.Run([&] { RunRecorder(w); }));
  EXPECT_EQ(w.taken, "a[xy]b");
  EXPECT_EQ(inner_row.substr(0, 9), "inner: xy");
}

TEST(CanvasTest, DrawsInsideItsAreaOnly) {
  FakeTerminal term(20, 5);
  const Session& s = term.session();
  Canvas canvas(term.session(), Area{3, 2, 8, 3});
  canvas.Clear({0x1E, 0x1E});
  canvas.Text(4, 1, "abcdef", {0x4F, 0x4F});
  canvas.Repeat(0, 2, 10, U'=', {0x1E, 0x1E});
  canvas.Text(1, 3, "row outside", {0x1E, 0x1E});
  EXPECT_EQ(ScreenRowText(s, 2), "     abc            ");
  EXPECT_EQ(ScreenRowText(s, 3), "  ======            ");
  EXPECT_EQ(ScreenRowText(s, 4), std::string(20, ' '));
  EXPECT_EQ(ScreenAttribute(s, 6, 2), 0x4F);
  EXPECT_EQ(ScreenAttribute(s, 3, 2), 0x1E);
  EXPECT_EQ(ScreenAttribute(s, 9, 2), 0x07);
  canvas.Paint(1, 1, 3, {0x70, 0x70});
  EXPECT_EQ(ScreenRowText(s, 2), "     abc            ");
  EXPECT_EQ(ScreenAttribute(s, 5, 2), 0x70);
  EXPECT_EQ(ScreenAttribute(s, 6, 2), 0x4F);
  canvas.PlaceCursor(50, 50);
  EXPECT_EQ(s.CursorColumn(), 20);
  EXPECT_EQ(s.CursorRow(), 5);
}

}  // namespace
}  // namespace tova::ui
