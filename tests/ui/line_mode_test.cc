#include <gtest/gtest.h>

#include <string>

#include "ui/toolkit.h"

namespace tova::ui {
namespace {

class LineModeTest : public testing::Test {
 protected:
  void Start(const std::string& keys) {
    InitLineModeForTest(keys);
    window_ = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
    ShowWindow(window_);
    editor_ = MakePromptEditor(kProgramColours);
    SetPromptOption(editor_, kRelativePlacement, true);
  }
  void TearDown() override { ResetToolkit(); }

  Window* window_ = nullptr;
  PromptEditor* editor_ = nullptr;
};

TEST_F(LineModeTest, ConsoleTextAndPopupLinesAreKeptApart) {
  Start("");
  EXPECT_TRUE(LineMode());
  ConsoleWrite("Working.");
  ConsoleWrite("..\n");
  const std::string message = "-g option valid only for Drastic Surgery, but -d not used";
  WriteInWindow(window_, 5, 5, message, 0x1E);
  WriteCentred(window_, 1, "centred", 0x1E);
  EXPECT_EQ(TestConsoleText(), "Working...\n");
  // A pop-up line is whole: no window edge cuts it.
  EXPECT_EQ(TestPopupText(), message + "\ncentred\n");
}

TEST_F(LineModeTest, QuestionsShowPromptAndAnswer) {
  // One answer a line, as a script writes them.
  Start("n\ny\n1\n");
  EXPECT_FALSE(AskYesNo(editor_, "Are you sure input file is a WP5 doc file?", 3, 5, true));
  EXPECT_TRUE(AskYesNo(editor_, "Is input file locked (password protected)?", 3, 5, true));
  long version = 0;
  ReadNumber(editor_, "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, version);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(TestPopupText(),
            "Are you sure input file is a WP5 doc file? [Y] N\n"
            "Is input file locked (password protected)? [Y] Y\n"
            "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)1\n");
}

TEST_F(LineModeTest, LineFeedIsEnter) {
  Start("\nletter.doc\n\n");
  SetPromptOption(editor_, kUpperCaseInput, true);
  SetPromptOption(editor_, kShowDefaultAnswer, true);
  std::string name = "*.*";
  ReadText(editor_, "Input File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, name);
  EXPECT_EQ(name, "*.*");
  ReadText(editor_, "Output File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, name);
  EXPECT_EQ(name, "LETTER.DOC");
  char mode = 'O';
  ReadChoice(editor_, "(O)rdinary Way or (D)rasticSurgery? ", 5, 2, "DO", mode);
  EXPECT_EQ(mode, 'O');
  EXPECT_EQ(TestPopupText(),
            "Input File Name: *.*\n"
            "Output File Name: LETTER.DOC\n"
            "(O)rdinary Way or (D)rasticSurgery?  [O] O\n");
}

TEST_F(LineModeTest, InputEndedEndsThePromptLine) {
  Start("");
  EXPECT_THROW(AskYesNo(editor_, "Try Drastic Surgery with that value?", 5, 5, true), InputEnded);
  EXPECT_EQ(TestPopupText(), "Try Drastic Surgery with that value? [Y] \n");
}

TEST_F(LineModeTest, PauseAndToneReturnAtOnce) {
  Start("");
  Pause(100000);
  StartTone(440);
  StopTone();
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(TestPopupText(), "");
}

}  // namespace
}  // namespace tova::ui
