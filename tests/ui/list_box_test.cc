// The list box as a pick list (a highlight that the keys move, scrolling to
// keep it in view) and as a viewer of text (keys scroll the lines).

#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/key_bytes.h"
#include "ui/testing/fake_terminal.h"
#include "ui/window.h"

namespace tova::ui {
namespace {

using namespace test::keys;


// Numbering starts at 0, so the number in a name is also its index in the list.
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("FILE" + std::to_string(i) + ".DOC");
  return names;
}

class ListBoxTest : public testing::Test {
 protected:
  // A list of five rows in a framed window at columns 11 to 30, rows 6 to 10.
  void Make(std::vector<std::string> items, ListBox::Mode mode) {
    // The list is built on the window, so the old list goes before its window is replaced.
    list_.reset();
    window_ = Window::Open(term_.session(), {11, 6, 30, 10}, kProgramColours, true, true);
    list_ = std::make_unique<ListBox>(*window_, std::move(items), mode);
  }
  // True when a key ended the list, as Enter and Esc do; false when the typed keys ran out first.
  // The list keeps its place between calls, so a test can go on from where the last keys left it.
  bool Press(const std::string& keys) {
    term_.Type(keys);
    return term_.Run(*list_);
  }
  // The text of a list row, as shown.
  std::string Line(int row) {
    // List row 1 is screen row 6. The offset counts bytes: nine blanks, then the frame character,
    // which takes three bytes in UTF-8.
    std::string text = term_.Row(5 + row).substr(std::string(9, ' ').size() + std::string("│").size(), 20);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  void TearDown() override {
    list_.reset();
    window_.reset();
  }

  FakeTerminal term_{80, 25};
  std::optional<Window> window_;
  std::unique_ptr<ListBox> list_;
};

TEST_F(ListBoxTest, PickListHighlightScrollsIntoView) {
  Make(Names(12), ListBox::Mode::kPick);
  EXPECT_FALSE(Press(""));
  EXPECT_EQ(Line(1), "FILE0.DOC");
  EXPECT_EQ(term_.Attribute(11, 6), 0x30) << "the highlight, across the row";
  EXPECT_EQ(term_.Attribute(30, 6), 0x30);
  EXPECT_EQ(term_.Attribute(11, 7), 0x1E);
  EXPECT_EQ(term_.CursorRow(), 6);
  EXPECT_FALSE(Press(kDown + kDown + kDown + kDown + kDown + kDown));
  EXPECT_EQ(list_->highlighted(), 6u);
  EXPECT_EQ(list_->top(), 2u);
  EXPECT_EQ(Line(5), "FILE6.DOC");
  EXPECT_EQ(term_.Attribute(11, 10), 0x30);
  EXPECT_EQ(term_.CursorRow(), 10);
  // A page is four lines, one less than the rows shown: 6 goes to 10.
  EXPECT_FALSE(Press(kPgDn));
  EXPECT_EQ(list_->highlighted(), 10u);
  EXPECT_FALSE(Press(kPgDn + kDown));
  EXPECT_EQ(list_->highlighted(), 11u) << "stops at the last";
  EXPECT_EQ(list_->top(), 7u);
  // From 11 a page up gives 7, which is already the top row, so nothing scrolls.
  EXPECT_FALSE(Press(kPgUp));
  EXPECT_EQ(list_->highlighted(), 7u);
  EXPECT_EQ(list_->top(), 7u);
  EXPECT_FALSE(Press(kUp));
  EXPECT_EQ(list_->top(), 6u);
  EXPECT_FALSE(Press(kHome + kUp));
  EXPECT_EQ(list_->highlighted(), 0u);
  EXPECT_EQ(list_->top(), 0u);
  EXPECT_FALSE(Press(kEnd));
  EXPECT_EQ(list_->highlighted(), 11u);
  EXPECT_TRUE(Press("\r"));
  EXPECT_EQ(list_->chosen(), 11u);
}

TEST_F(ListBoxTest, PickListEscChoosesNothing) {
  Make(Names(3), ListBox::Mode::kPick);
  // The return value says that the list ended, not that a line was picked; chosen() tells the two
  // apart.
  EXPECT_TRUE(Press(kDown + "\x1b"));
  EXPECT_FALSE(list_->chosen());
}

TEST_F(ListBoxTest, ALetterJumpsToTheNextLineItStarts) {
  Make({"alpha", "BETA", "bravo", "charlie", "Bison"}, ListBox::Mode::kPick);
  EXPECT_FALSE(Press("b"));
  EXPECT_EQ(list_->highlighted(), 1u);
  EXPECT_FALSE(Press("B"));
  EXPECT_EQ(list_->highlighted(), 2u);
  EXPECT_FALSE(Press("b"));
  EXPECT_EQ(list_->highlighted(), 4u);
  EXPECT_FALSE(Press("b"));
  EXPECT_EQ(list_->highlighted(), 1u) << "round to the first again";
  // No line starts with z: the highlight stays and the bell sounds.
  EXPECT_FALSE(Press("z"));
  EXPECT_EQ(list_->highlighted(), 1u);
  EXPECT_EQ(term_.Bells(), 1);
}

TEST_F(ListBoxTest, NewItemsStartAtTheFirst) {
  Make(Names(12), ListBox::Mode::kPick);
  EXPECT_FALSE(Press(kEnd));
  list_->SetItems({"ONE", "TWO"});
  EXPECT_FALSE(Press(""));
  EXPECT_EQ(list_->highlighted(), 0u);
  EXPECT_EQ(Line(1), "ONE");
  // Rows beyond the new items must be blanked, or old names would remain on them.
  EXPECT_EQ(Line(3), "");
  EXPECT_TRUE(Press(kDown + kDown + "\r"));
  EXPECT_EQ(list_->chosen(), 1u);
}

TEST_F(ListBoxTest, ViewerScrollsItsLines) {
  Make(Names(12), ListBox::Mode::kView);
  EXPECT_FALSE(Press(kDown));
  EXPECT_EQ(list_->top(), 1u);
  EXPECT_EQ(Line(1), "FILE1.DOC");
  EXPECT_EQ(term_.Attribute(11, 6), 0x1E) << "no highlight";
  // With 12 lines on five rows the top stops at 12 - 5 = 7, however many pages are asked for.
  EXPECT_FALSE(Press(kPgDn + kPgDn + kPgDn));
  EXPECT_EQ(list_->top(), 7u) << "the last line stays on the last row";
  EXPECT_EQ(Line(5), "FILE11.DOC");
  EXPECT_FALSE(Press(std::string("\x12")));  // Ctrl-R: a page up
  EXPECT_EQ(list_->top(), 3u);
  EXPECT_FALSE(Press("x" + kHome));
  EXPECT_EQ(list_->top(), 0u);
  // Esc, Enter and F1 each end the viewer, and none of them chooses a line. The same list is run
  // again after each end.
  for (const std::string& end : {std::string("\x1b"), std::string("\r"), std::string("\x1bOP")}) {
    EXPECT_TRUE(Press(end));
    EXPECT_FALSE(list_->chosen());
  }
}

TEST_F(ListBoxTest, AShortListDoesNotScroll) {
  Make(Names(2), ListBox::Mode::kView);
  EXPECT_FALSE(Press(kDown + kPgDn + kEnd));
  EXPECT_EQ(list_->top(), 0u);
  Make({}, ListBox::Mode::kPick);
  // With no items there is nothing for Enter to choose, but it still ends the list.
  EXPECT_TRUE(Press(kDown + "\r"));
  EXPECT_FALSE(list_->chosen());
}

}  // namespace
}  // namespace tova::ui
