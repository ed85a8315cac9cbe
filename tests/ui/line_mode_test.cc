/*
 * Checks prompts and window writes in line mode, where nothing is drawn and each message or
 * question becomes a line of text. A test hands Start a script of answers, asks its questions
 * through the editor, and then compares the pop-up text with the lines expected. Console text is
 * collected apart from the pop-up lines. The script is used up in order, so a line end left over
 * from one answer would spoil the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/prompt.h"
#include "ui/testing/fake_terminal.h"
#include "ui/testing/line_terminal.h"
#include "ui/testing/screen_text.h"
#include "ui/window.h"

namespace tova::ui {
namespace {

class LineModeTest : public testing::Test {
 protected:
  void Start(const std::string& keys) {
    // The editor and the window were opened on the old terminal's session, so both must go before
    // emplace destroys it.
    editor_.reset();
    window_.reset();
    term_.emplace(keys);
    window_ = Window::Open(session(), {10, 10, 65, 20}, kProgramColours, true, true);
    editor_.emplace(session(), kProgramColours);
    editor_->Set(kRelativePlacement);
  }
  Session& session() { return term_->session(); }
  std::string TestPopupText() { return term_->popups(); }

  std::optional<LineTerminal> term_;
  std::optional<Window> window_;
  std::optional<PromptEditor> editor_;
};

TEST_F(LineModeTest, ConsoleTextAndPopupLinesAreKeptApart) {
  Start("");
  EXPECT_TRUE(session().LineMode());
  session().ConsoleWrite("Working.");
  session().ConsoleWrite("..\n");
  // 57 characters. From column 5 of this window, 56 columns wide, a drawn screen would have room
  // for 52.
  const std::string message = "-g option valid only for Drastic Surgery, but -d not used";
  window_->Write(5, 5, message, {0x1E, 0x1E});
  window_->WriteCentred(1, "centred", {0x1E, 0x1E});
  EXPECT_EQ(term_->console(), "Working...\n");
  // A pop-up line is whole: no window edge cuts it.
  EXPECT_EQ(TestPopupText(), message + "\ncentred\n");
}

TEST_F(LineModeTest, QuestionsShowPromptAndAnswer) {
  // One answer a line, as a script writes them.
  Start("n\ny\n1\n");
  // The line end after "n" belongs to this answer. Left in the input, it would answer the next
  // question with its default and shift the rest of the script by one.
  EXPECT_FALSE(editor_->AskYesNo("Are you sure input file is a WP5 doc file?", 3, 5, true));
  EXPECT_TRUE(editor_->AskYesNo("Is input file locked (password protected)?", 3, 5, true));
  EXPECT_EQ(editor_->ReadNumber("Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, 0).value, 1);
  EXPECT_EQ(TestPopupText(),
            "Are you sure input file is a WP5 doc file? [Y] N\n"
            "Is input file locked (password protected)? [Y] Y\n"
            "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)1\n");
}

// The same answers from a script with LF and one with CR LF line ends.
class ScriptLineEndTest : public LineModeTest, public testing::WithParamInterface<const char*> {};

TEST_P(ScriptLineEndTest, AnswersAreTheSame) {
  Start(GetParam());
  // The default is No, so a Yes here must come from the script and not from an Enter.
  EXPECT_TRUE(editor_->AskYesNo("Is input file locked (password protected)?", 3, 5, false));
  EXPECT_EQ(editor_->ReadNumber("Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, 0).value, 1);
  // A single key answers this question, yet its line end must be used up too: otherwise ReadText
  // would take it as Enter and return the preset "*.*".
  EXPECT_EQ(editor_->ReadChoice("(O)rdinary Way or (D)rasticSurgery? ", 5, 2, "DO", 'O'), 'D');
  EXPECT_EQ(editor_->ReadText("Output File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, "*.*").value, "b.wp");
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
  // Six control bytes give six marks. CR and LF get one each, so a name cannot break its message
  // over two lines.
  const std::string shown = "bad?[2J?name???? \xc3\x84.wp";
  session().WritePopupLine("FATAL ERROR: cannot open " + name);
  window_->Write(5, 5, name, {0x1E, 0x1E});
  window_->WriteCentred(1, name, {0x1E, 0x1E});
  window_->WriteKeepingColours(2, 2, name);
  editor_->AskYesNo("Repair " + name + "?", 3, 5, true);
  EXPECT_EQ(TestPopupText(), "FATAL ERROR: cannot open " + shown + "\n" + shown + "\n" + shown + "\n" + shown +
                                 "\n" + "Repair " + shown + "? [Y] Y\n");
}

TEST(PopupLineTest, NothingOnADrawnScreen) {
  FakeTerminal term(80, 25);
  const std::string before = ScreenRowText(term.session(), 1);
  term.session().WritePopupLine("FATAL ERROR: message");
  EXPECT_EQ(term.Popups(), "");
  EXPECT_EQ(ScreenRowText(term.session(), 1), before);
}

TEST_F(LineModeTest, LineFeedIsEnter) {
  // The first LF accepts the preset, the second ends the typed name, and the third takes the
  // default choice.
  Start("\nletter.doc\n\n");
  editor_->Set(kUpperCaseInput).Set(kShowDefaultAnswer);
  std::string name = editor_->ReadText("Input File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, "*.*").value;
  EXPECT_EQ(name, "*.*");
  // The preset is now "*.*" from the first answer, and the first typed letter replaces it.
  name = editor_->ReadText("Output File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, name).value;
  EXPECT_EQ(name, "LETTER.DOC");
  EXPECT_EQ(editor_->ReadChoice("(O)rdinary Way or (D)rasticSurgery? ", 5, 2, "DO", 'O'), 'O');
  EXPECT_EQ(TestPopupText(),
            "Input File Name: *.*\n"
            "Output File Name: LETTER.DOC\n"
            "(O)rdinary Way or (D)rasticSurgery?  [O] O\n");
}

TEST_F(LineModeTest, InputEndedEndsThePromptLine) {
  Start("");
  // The question is out before the input is found to be empty. Its line is still ended, so later
  // text starts on a line of its own.
  EXPECT_THROW(editor_->AskYesNo("Try Drastic Surgery with that value?", 5, 5, true), InputEnded);
  EXPECT_EQ(TestPopupText(), "Try Drastic Surgery with that value? [Y] \n");
}

TEST_F(LineModeTest, PauseAndToneReturnAtOnce) {
  Start("");
  session().Pause(100000);
  session().Bell();
  EXPECT_EQ(session().Bells(), 1);
  EXPECT_EQ(TestPopupText(), "");
}

}  // namespace
}  // namespace tova::ui
