/*
 * Feeds keys to the prompt editor on a drawn fake terminal and checks the answer, the cells shown,
 * the cursor and the number of beeps. Start builds a fresh terminal, window and editor for each
 * run, so beeps and screen contents do not carry over. Text wraps Start and ReadText for the many
 * text cases and keeps the escape flag beside the value it returns. Where a test needs to see a
 * prompt still waiting, it supplies too few keys: the editor throws InputEnded and the field stays
 * on the screen to be inspected.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/prompt.h"
#include "ui/testing/fake_terminal.h"
#include "ui/testing/screen_text.h"
#include "ui/window.h"

namespace tova::ui {
namespace {

// The byte sequences a terminal sends for these keys. They all begin with the Esc byte, so the
// editor has to tell a lone Esc from the start of a longer key.
constexpr char kLeft[] = "\x1b[D";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[F";
constexpr char kDel[] = "\x1b[3~";
constexpr char kBackspace[] = "\x7f";
constexpr char kEsc[] = "\x1b";

// A prompt in the message window, as the program asks its questions. The
// keys arrive at once, as from a paste.
class PromptTest : public testing::Test {
 protected:
  void Start(const std::string& keys) {
    // Window and editor use the session inside term_, so they are dropped before the terminal is
    // replaced.
    editor_.reset();
    window_.reset();
    term_.emplace(80, 25);
    term_->Paste(keys);
    window_ = Window::Open(session(), {10, 10, 65, 20}, kProgramColours, true, true);
    editor_.emplace(session(), kProgramColours);
    // Rows and columns now count from the window's interior, which starts at 10, 10: row 5, column
    // 2 is screen row 14, column 11.
    editor_->Set(kRelativePlacement);
  }

  // Every call starts over with a new terminal, so BeepCount() afterwards covers this one prompt.
  std::string Text(const std::string& keys, std::string preset, int max_length = 80, int width = 37,
                   Picture picture = Picture::kAnyCharacter) {
    Start(keys);
    const PromptAnswer<std::string> answer = editor_->ReadText("Name: ", 5, 2, max_length, width, picture, preset);
    escaped_ = answer.escaped;
    return answer.value;
  }
  Session& session() { return term_->session(); }
  // The ui:: prefix is needed here: inside the class the plain name finds this member and hides
  // the free function.
  std::string ScreenText(int column, int row, int count) { return ui::ScreenText(session(), column, row, count); }
  uint8_t ScreenAttribute(int column, int row) { return ui::ScreenAttribute(session(), column, row); }
  int CursorColumn() { return session().CursorColumn(); }
  int CursorRow() { return session().CursorRow(); }
  int BeepCount() { return session().Bells(); }

  // Declared first and so destroyed last, after the window and the editor that use its session.
  std::optional<FakeTerminal> term_;
  std::optional<Window> window_;
  std::optional<PromptEditor> editor_;
  bool escaped_ = false;  // of the last Text
};

// One editing case: keys typed into a field that starts with preset, and the text that must come
// back. The name becomes part of the test's name.
struct TextCase {
  const char* name;
  std::string keys;
  std::string preset;
  std::string stored;
};

class ReadTextCases : public PromptTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ReadTextCases, StoresTheEditedText) {
  EXPECT_EQ(Text(GetParam().keys, GetParam().preset), GetParam().stored);
  // Escaped is expected when the keys are a single Esc byte. The size check matters because arrow
  // and other editing keys begin with that byte as well.
  EXPECT_EQ(escaped_, GetParam().keys.find(kEsc) == 0 && GetParam().keys.size() == 1);
}

// A printable first key replaces the preset, while an editing key first keeps it for changes. Some
// cases traced: CtrlWInTheMiddle steps left twice to stand before "wo" and erases back to the
// blank, so "one two" becomes "one wo". AStrayByteIsOneCharacter steps over "p", "w" and the dot,
// then erases the single byte before them. CtrlKErasesToTheEnd goes to the start, one step right,
// and keeps just the "a".
INSTANTIATE_TEST_SUITE_P(
    Editing, ReadTextCases,
    testing::Values(
        TextCase{"EnterKeepsPreset", "\r", "*.*", "*.*"},
        TextCase{"EscLeavesText", kEsc, "*.*", "*.*"},
        TextCase{"FirstKeyReplacesPreset", "ab\r", "*.*", "ab"},
        TextCase{"EditingKeyKeepsPreset", std::string(kBackspace) + "x\r", "A.DOC", "A.DOx"},
        TextCase{"LeftThenInsert", std::string(kLeft) + "Z\r", "AB", "AZB"},
        TextCase{"HomeInsert", std::string(kHome) + "C:\r", "X", "C:X"},
        TextCase{"EndAfterHome", std::string(kHome) + kEnd + "!\r", "X", "X!"},
        TextCase{"DelAtHome", std::string(kHome) + kDel + "\r", "XY", "Y"},
        TextCase{"BackspaceAtStartDoesNothing", std::string(kHome) + kBackspace + "\r", "XY", "XY"},
        TextCase{"CtrlHIsBackspace", std::string(kLeft) + "\b\r", "XY", "Y"},
        TextCase{"TrimsBlanks", "  a b  \r", "", "a b"},
        TextCase{"EmptyAfterDeleting", std::string(kBackspace) + kBackspace + "\r", "AB", ""},
        // A name is edited character by character, UTF-8 or not.
        TextCase{"Utf8IsTypedAsCharacters", "B\xc3\xbcrgerbrief.wp\r", "*.*", "B\xc3\xbcrgerbrief.wp"},
        TextCase{"LeftStepsOverAWholeCharacter", std::string(kLeft) + "x\r", "a\xc3\xbc", "ax\xc3\xbc"},
        TextCase{"BackspaceErasesAWholeCharacter", std::string(kBackspace) + "\r", "a\xe2\x82\xac", "a"},
        TextCase{"AStrayByteIsOneCharacter", std::string(kLeft) + kLeft + kLeft + kBackspace + "\r", "latin\xfc.wp",
                 "latin.wp"},
        TextCase{"AStrayByteTypedIsKept", "a\xfc\r", "", "a\xfc"},
        // The keys of a Unix line.
        TextCase{"CtrlUThenAName", "\x15MEMO.WP\r", "*.*", "MEMO.WP"},
        TextCase{"CtrlYErasesTheFieldToo", "\x19memo.wp\r", "*.*", "memo.wp"},
        TextCase{"CtrlAThenTypingInserts", "\x01x\r", "ab", "xab"},
        TextCase{"CtrlEAfterCtrlA", "\x01\x05!\r", "X", "X!"},
        TextCase{"CtrlBAndCtrlF", "\x02\x02\x06Z\r", "abc", "abZc"},
        TextCase{"CtrlKErasesToTheEnd", "\x01\x06\x0b\r", "abc", "a"},
        TextCase{"CtrlWErasesTheLastPartOfAPath", "\x17\r", "docs/memo.wp", "docs/"},
        TextCase{"CtrlWTwiceErasesTheFolderToo", "\x17\x17\r", "docs/memo.wp", ""},
        TextCase{"CtrlWInTheMiddle", "\x02\x02\x17\r", "one two", "one wo"},
        TextCase{"AltBackspaceErasesAWord", "\x1b\x7f\r", "letters/a memo", "letters/a"},
        TextCase{"InsertKeepsThePreset", "\x1b[2~x\r", "ab", "abx"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(PromptTest, EscAfterEditingLeavesTheText) {
  // Esc gives back the preset, not the "abc" typed over it.
  EXPECT_EQ(Text("abc\x1b", "KEEP"), "KEEP");
  EXPECT_TRUE(escaped_);
  EXPECT_EQ(Text("abc\r", "KEEP"), "abc");
  EXPECT_FALSE(escaped_);
}

TEST_F(PromptTest, TrimBlanksSwitchedOffKeepsThem) {
  Start(" x \r");
  // Trimming is on unless switched off: the TrimsBlanks case above loses its outer blanks without
  // setting any option.
  editor_->Set(kTrimBlanks, false);
  EXPECT_EQ(editor_->ReadText("Search for: ", 4, 3, 30, 40, Picture::kAnyCharacter, "").value, " x ");
}

TEST_F(PromptTest, UpperCaseInput) {
  Start("letter.doc\r");
  editor_->Set(kUpperCaseInput);
  // The typed letters are converted for the field as well as for the answer, as the screen check
  // below shows.
  EXPECT_EQ(editor_->ReadText("Input File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, "*.*").value, "LETTER.DOC");
  // Row 14 of the screen, right behind the prompt at window column 2.
  EXPECT_EQ(ScreenText(11, 14, 27), "Input File Name: LETTER.DOC");
}

TEST_F(PromptTest, UpperCaseInputTouchesOnlyAsciiLetters) {
  Start("b\xc3\xbc\r");
  editor_->Set(kUpperCaseInput);
  // The two bytes of the small u umlaut come back as typed; a capital one would be C3 9C.
  EXPECT_EQ(editor_->ReadText("Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, "").value, "B\xc3\xbc");
}

TEST_F(PromptTest, TheFieldShowsCharactersAndAVisibleReplacement) {
  Start("");
  // No keys at all: the prompt draws its preset, waits, and throws, which leaves the field as
  // first shown.
  EXPECT_THROW(editor_->ReadText("Name: ", 5, 2, 80, 10, Picture::kAnyCharacter, "B\xc3\xbcro\xfc"), InputEnded);
  // One cell a character; the byte that is no UTF-8 shows as U+FFFD.
  EXPECT_EQ(ScreenText(17, 14, 6), "B\xc3\xbcro\xef\xbf\xbd ");
  // The field starts at column 11 + 6 = 17, and five characters put the cursor at 22. Counting the
  // six bytes would give 23.
  EXPECT_EQ(CursorColumn(), 22);
  // The length counts characters: 8 of them fill a field of 8.
  EXPECT_EQ(Text("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\r", "", 8, 8),
            "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4");
  // The ninth character is the one refused.
  EXPECT_EQ(BeepCount(), 1);
}

TEST_F(PromptTest, HexPictureRefusesOtherKeysAndUpperCases) {
  // The small a becomes A through the picture alone, as kUpperCaseInput is not set here.
  EXPECT_EQ(Text("1a0\r", "00000125", 8, 8, Picture::kHexDigitsAndBlank), "1A0");
  EXPECT_EQ(BeepCount(), 0);
  // The g and the h are refused with a beep each. The blank is accepted, but it ends up last and
  // is trimmed.
  EXPECT_EQ(Text("1g2 h\r", "", 8, 8, Picture::kHexDigitsAndBlank), "12");
  EXPECT_EQ(BeepCount(), 2);
}

TEST_F(PromptTest, KeysBeyondTheMaximumLengthBeep) {
  EXPECT_EQ(Text("123456789\r", "", 8, 8, Picture::kHexDigitsAndBlank), "12345678");
  EXPECT_EQ(BeepCount(), 1);
  // A full preset is replaced by the first key, not refused.
  EXPECT_EQ(Text("7\r", "00000125", 8, 8, Picture::kHexDigitsAndBlank), "7");
  // Zero again, because Text made a new terminal with its own count.
  EXPECT_EQ(BeepCount(), 0);
  // ... but once kept, it has no room for more.
  EXPECT_EQ(Text(std::string(kLeft) + "7\r", "00000125", 8, 8, Picture::kHexDigitsAndBlank), "00000125");
  EXPECT_EQ(BeepCount(), 1);
}

TEST_F(PromptTest, FieldShowsPromptAndFieldInTheirPairs) {
  Start("");
  // The prompt takes columns 11 to 16 and the ten-column field 17 to 26, with the preset in 17 to
  // 21.
  EXPECT_THROW(editor_->ReadText("Name: ", 5, 2, 80, 10, Picture::kAnyCharacter, "A.DOC"), InputEnded);
  // Window row 5, column 2 is screen row 14, column 11.
  EXPECT_EQ(ScreenText(11, 14, 16), "Name: A.DOC     ");
  EXPECT_EQ(ScreenAttribute(11, 14), 0x1E);   // prompt: pair 8
  EXPECT_EQ(ScreenAttribute(22, 14), 0x31);   // empty field cell: pair 11
  EXPECT_EQ(ScreenAttribute(26, 14), 0x31);   // last field cell
  EXPECT_EQ(ScreenAttribute(27, 14), 0x1E);   // window text after the field
  // Only the difference from a plain field cell matters here, so the exact attribute is not fixed.
  EXPECT_NE(ScreenAttribute(17, 14), 0x31);   // the selected preset stands out
  EXPECT_EQ(CursorColumn(), 22);              // behind the preset
  EXPECT_EQ(CursorRow(), 14);
}

TEST_F(PromptTest, FieldScrollsToKeepTheCursorVisible) {
  Start(std::string(12, 'x') + "yz");
  // The input ends without Enter so that the scrolled field can be read from the screen.
  EXPECT_THROW(editor_->ReadText("N: ", 1, 1, 80, 10, Picture::kAnyCharacter, ""), InputEnded);
  // 14 characters in a 10-column field: the last 9 and the cursor cell.
  EXPECT_EQ(ScreenText(13, 10, 10), "xxxxxxxyz ");
  EXPECT_EQ(CursorColumn(), 13 + 9);
  // An editor of its own, placed on the whole screen.
  window_.reset();
  // Home keeps the preset and moves to its first character, so the field must show the start of
  // the text and not its end.
  term_->Paste(std::string(kHome));
  EXPECT_THROW(PromptEditor(session()).ReadText("N: ", 1, 1, 80, 10, Picture::kAnyCharacter, "abcdefghijklmn"),
               InputEnded);
  EXPECT_EQ(ScreenText(4, 1, 10), "abcdefghij");
  EXPECT_EQ(CursorColumn(), 4);
}

TEST_F(PromptTest, AbsolutePlacementWithoutTheOption) {
  Start("\r");
  // Row 2, column 3 now mean the screen itself, which lies outside the open window.
  editor_->Set(kRelativePlacement, false);
  editor_->ReadText("At: ", 2, 3, 5, 5, Picture::kAnyCharacter, "");
  EXPECT_EQ(ScreenText(3, 2, 4), "At: ");
}

// One number case. A beep counts either a key refused while typing or an entry refused at Enter.
struct NumberCase {
  const char* name;
  std::string keys;
  long preset;
  long stored;
  int beeps;
};

class ReadNumberCases : public PromptTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(ReadNumberCases, StoresAnEntryInRange) {
  Start(GetParam().keys);
  const long value =
      editor_->ReadNumber("Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, GetParam().preset).value;
  EXPECT_EQ(value, GetParam().stored);
  EXPECT_EQ(BeepCount(), GetParam().beeps);
}

// Enter on a 2 beeps and leaves the prompt open, so the backspace and the 1 that follow correct
// it. An emptied field is refused in the same way and does not fall back to the preset. Esc drops
// the typed 1 and gives back the preset 0. The literal after \x7f is split because a hex escape
// would otherwise take in the digit behind it.
INSTANTIATE_TEST_SUITE_P(
    Range, ReadNumberCases,
    testing::Values(NumberCase{"EnterKeepsPreset", "\r", 0, 0, 0}, NumberCase{"TypedOne", "1\r", 0, 1, 0},
                    NumberCase{"OutOfRangeBeepsAndStays", "2\r" "\x7f" "1\r", 0, 1, 1},
                    NumberCase{"EmptyBeepsAndStays", "\x7f\r0\r", 1, 0, 1},
                    NumberCase{"LetterRefused", "x1\r", 0, 1, 1},
                    NumberCase{"EscLeavesValue", "1\x1b", 0, 0, 0}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST_F(PromptTest, ReadNumberWiderRangeAndSign) {
  Start("-12\r");
  long value = editor_->ReadNumber("N: ", 1, 1, 4, -100, 100, 5).value;
  EXPECT_EQ(value, -12);
  // 999 is out of range and beeps once. The 5 then replaces the refused entry as it would a
  // preset: added to it, 9995 would fill the four places and the 0 would beep too.
  Start("999\r50\r");
  value = editor_->ReadNumber("N: ", 1, 1, 4, -100, 100, value).value;
  EXPECT_EQ(value, 50);
  EXPECT_EQ(BeepCount(), 1);
}

// One choice case: the keys typed and the letter that must come back, in the capitals of the list
// of choices.
struct ChoiceCase {
  const char* name;
  std::string keys;
  char stored;
};

class ReadChoiceCases : public PromptTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(ReadChoiceCases, AnswersAtOnceOrKeepsTheDefault) {
  Start(GetParam().keys);
  editor_->Set(kShowDefaultAnswer);
  EXPECT_EQ(editor_->ReadChoice("(O)rdinary Way or (D)rasticSurgery? ", 5, 2, "DO", 'O'), GetParam().stored);
}

// A valid letter answers without Enter, in either case. Other keys, Esc among them, are passed
// over, so this question cannot be escaped. In OthersIgnored the literal is split to keep the 1
// out of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadChoiceCases,
    testing::Values(ChoiceCase{"EnterKeepsO", "\r", 'O'}, ChoiceCase{"LowerD", "d", 'D'},
                    ChoiceCase{"UpperD", "D", 'D'}, ChoiceCase{"LowerO", "o", 'O'},
                    ChoiceCase{"OthersIgnored", "x\x1b" "1 d", 'D'}, ChoiceCase{"EscIgnored", "\x1b\r", 'O'}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(PromptTest, ReadChoiceShowsTheDefaultOnlyWhenAsked) {
  Start("d");
  const char answer = editor_->ReadChoice("Mode? ", 5, 2, "DO", 'O');
  // Without the option the answer stands right behind the prompt, at column 11 + 6 = 17.
  EXPECT_EQ(ScreenText(11, 14, 8), "Mode? D ");
  EXPECT_EQ(ScreenAttribute(17, 14), 0x31);  // the one-character field
  Start("o");
  editor_->Set(kShowDefaultAnswer);
  // The D answered before is now the default, so the brackets must show D although O is typed.
  editor_->ReadChoice("Mode? ", 5, 2, "DO", answer);
  EXPECT_EQ(ScreenText(11, 14, 12), "Mode?  [D] O");
}

TEST_F(PromptTest, AskYesNo) {
  struct Case {
    std::string keys;
    bool default_yes;
    bool yes;
  };
  // The last case sends Esc, q and a blank before the Y: each is ignored without a beep, and the
  // No default is not taken.
  for (const Case& c : {Case{"y", true, true}, Case{"n", true, false}, Case{"N", true, false},
                        Case{"\r", true, true}, Case{"\r", false, false}, Case{"\x1bq Y", false, true}}) {
    Start(c.keys);
    EXPECT_EQ(editor_->AskYesNo("Are you sure input file is a WP5 doc file?", 3, 5, c.default_yes), c.yes)
        << c.keys;
    EXPECT_EQ(BeepCount(), 0);
  }
  Start("n");
  editor_->AskYesNo("Are you sure input file is a WP5 doc file?", 3, 5, true);
  EXPECT_EQ(ScreenText(14, 12, 48), "Are you sure input file is a WP5 doc file? [Y] N");
  // The question has 42 characters and " [Y] " five more, so the answer is at offset 47. The
  // cursor stays on it.
  EXPECT_EQ(CursorColumn(), 14 + 47);
}

TEST_F(PromptTest, InputEndingWhileAPromptWaitsThrows) {
  Start("ab");
  // The half-typed "ab" is not handed back as an answer; the end of input is not an Enter.
  EXPECT_THROW(editor_->ReadText("X: ", 1, 1, 10, 10, Picture::kAnyCharacter, ""), InputEnded);
  Start("");
  EXPECT_THROW(editor_->AskYesNo("Q?", 1, 1, true), InputEnded);
  // The x is refused and the prompt goes on waiting, so the end of input is still reached.
  Start("x");
  EXPECT_THROW(editor_->ReadNumber("N: ", 1, 1, 1, 0, 1, 0), InputEnded);
}

TEST_F(PromptTest, AnEditorOfItsOwnAsksOnTheWholeScreen) {
  Start("y");
  // This editor has no options set, so row 1, column 1 are the screen's, although a window is
  // open.
  EXPECT_TRUE(PromptEditor(session()).AskYesNo("Q?", 1, 1, false));
}

}  // namespace
}  // namespace tova::ui
