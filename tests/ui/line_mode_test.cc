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

// The same answers from a script with LF and one with CR LF line ends.
class ScriptLineEndTest : public LineModeTest, public testing::WithParamInterface<const char*> {};

TEST_P(ScriptLineEndTest, AnswersAreTheSame) {
  Start(GetParam());
  EXPECT_TRUE(AskYesNo(editor_, "Is input file locked (password protected)?", 3, 5, false));
  long version = 0;
  ReadNumber(editor_, "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, version);
  EXPECT_EQ(version, 1);
  char mode = 'O';
  ReadChoice(editor_, "(O)rdinary Way or (D)rasticSurgery? ", 5, 2, "DO", mode);
  EXPECT_EQ(mode, 'D');
  std::string name = "*.*";
  ReadText(editor_, "Output File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, name);
  EXPECT_EQ(name, "b.wp");
  EXPECT_EQ(TestPopupText(),
            "Is input file locked (password protected)? [N] Y\n"
            "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)1\n"
            "(O)rdinary Way or (D)rasticSurgery? D\n"
            "Output File Name: b.wp\n");
}

INSTANTIATE_TEST_SUITE_P(LfAndCrLf, ScriptLineEndTest,
                         testing::Values("y\n1\nd\nb.wp\n", "y\r\n1\r\nd\r\nb.wp\r\n"));

TEST_F(LineModeTest, PopupLinesShowControlBytesAsQuestionMarks) {
  Start("y\n");
  // A damaged file's name or a message may hold any byte; UTF-8 stays.
  const std::string name = "bad\x1b[2J\tname\r\n\x7f\x01 \xc3\x84.wp";
  const std::string shown = "bad?[2J?name???? \xc3\x84.wp";
  WritePopupLine("FATAL ERROR: cannot open " + name);
  WriteInWindow(window_, 5, 5, name, 0x1E);
  WriteCentred(window_, 1, name, 0x1E);
  WriteCharsInWindow(window_, 2, 2, name);
  AskYesNo(editor_, "Repair " + name + "?", 3, 5, true);
  EXPECT_EQ(TestPopupText(), "FATAL ERROR: cannot open " + shown + "\n" + shown + "\n" + shown + "\n" + shown +
                                 "\n" + "Repair " + shown + "? [Y] Y\n");
}

TEST(PopupLineTest, NothingOnADrawnScreen) {
  InitToolkitForTest(80, 25, "");
  const std::string before = ScreenRowText(1);
  WritePopupLine("FATAL ERROR: message");
  EXPECT_EQ(TestPopupText(), "");
  EXPECT_EQ(ScreenRowText(1), before);
  ResetToolkit();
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
