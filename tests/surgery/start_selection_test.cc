// The start-of-text selection: the offer of the prefix's own pointer, the
// hex view with its offered digits, the refusals and every failure, on real
// files with scripted keys.

#include "surgery/start_selection.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/key_bytes.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "ui/testing/fake_terminal.h"
#include "ui/testing/line_terminal.h"
#include "util/fatal.h"
#include "util/text.h"
#include "wp5/prefix.h"

namespace tova::surgery {
namespace {

using namespace test::keys;

using test::Bytes;


// The text of a screen row from a column (from 1) on.
std::string FromColumn(const std::string& row, int column) {
  size_t at = 0;
  for (int c = 1; c < column && at < row.size(); ++c) {
    ++at;
    while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) ++at;
  }
  return row.substr(at);
}

// A damaged document: a header whose pointer is given, then text.
Bytes Input(int32_t pointer, size_t size) {
  Bytes bytes = test::Header(pointer);
  for (size_t i = bytes.size(); i < size; ++i) bytes.push_back(static_cast<uint8_t>('a' + i % 26));
  bytes.resize(size);
  return bytes;
}

class StartSelectionTest : public testing::Test {
 protected:
  // Keys typed at a drawn screen of width x height cells.
  void Screen(const std::string& keys, int width = 80, int height = 25) {
    lines_.reset();
    terminal_.reset();
    terminal_.emplace(width, height);
    terminal_->Type(keys);
    session_ = &terminal_->session();
  }
  // Keys from a script in line mode; pop-up text kept.
  void Lines(const std::string& keys) {
    terminal_.reset();
    lines_.reset();
    lines_.emplace(keys);
    session_ = &lines_->session();
  }
  std::string TestPopupText() const { return lines_->popups(); }

  // ChooseDocStart on the input; the fatal message, or "".
  std::string Choose(const Bytes& input) {
    test::WriteFile(path_, input);
    return Run([&] { Keep(ChooseDocStart(*session_, input_)); });
  }
  // PickStartInHexView alone.
  std::string Pick() {
    return Run([&] { Keep(PickStartInHexView(*session_, input_)); });
  }

  void Keep(const std::optional<DocStart>& start) {
    left_ = !start;
    if (start) start_ = *start;
  }

  // The input opened, as the command line or the dialog opens it, then call.
  template <class Call>
  std::string Run(Call call) {
    input_.Close();
    EXPECT_TRUE(input_.OpenForReading(path_).ok());
    start_ = DocStart{-7, false, false};
    left_ = false;
    detail_.clear();
    try {
      call();
    } catch (const FatalErrorExit& e) {
      detail_ = e.detail();
      return e.message();
    }
    return "";
  }

  test::TempDir dir_;
  std::string path_ = dir_ / "BAD.DOC";
  DocStart start_;
  bool left_ = false;  // the view was left without a choice
  PosixFile input_;
  std::optional<ui::FakeTerminal> terminal_;
  std::optional<ui::LineTerminal> lines_;
  ui::Session* session_ = nullptr;
  std::string detail_;  // of the last fatal error
};

TEST_F(StartSelectionTest, AnInputOf15Bytes) {
  Screen("");
  EXPECT_EQ(Choose(Bytes(15, 0xFF)), "Input file less than 16 bytes long");
}

struct OfferCase {
  const char* name;
  int32_t pointer;
  size_t size;
  std::string message;
};

class PointerOffer : public StartSelectionTest, public testing::WithParamInterface<OfferCase> {};

TEST_P(PointerOffer, YesKeepsThePointer) {
  const OfferCase& c = GetParam();
  Lines("y");
  ASSERT_EQ(Choose(Input(c.pointer, c.size)), "");
  EXPECT_EQ(TestPopupText(), c.message + "\nTry Drastic Surgery with that value? [Y] Y\n");
  EXPECT_EQ(start_.doc_start, c.pointer);
  EXPECT_FALSE(start_.search_backward);
  EXPECT_FALSE(start_.picked_in_view);
  EXPECT_TRUE(input_.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, PointerOffer,
    testing::Values(OfferCase{"OneByteLeft", 99, 100, "Prefix data indicate text of 1 byte"},
                    OfferCase{"GroupedDigits", 16, 16 + 1234567, "Prefix data indicate text of 1,234,567 bytes"},
                    OfferCase{"PointerZeroOffersTheWholeFile", 0, 500, "Prefix data indicate text of 500 bytes"}),
    [](const testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

TEST_F(StartSelectionTest, NoSignatureIsTestedForTheOffer) {
  Bytes input(200, 'x');
  wp5::SetDocumentPointer(input.data(), 120);
  Lines("y");
  ASSERT_EQ(Choose(input), "");
  EXPECT_EQ(TestPopupText(), "Prefix data indicate text of 80 bytes\nTry Drastic Surgery with that value? [Y] Y\n");
  EXPECT_EQ(start_.doc_start, 120);
}

TEST_F(StartSelectionTest, LineModeCannotShowTheView) {
  // A pointer at the end, beyond it, or negative: no offer, the view at once.
  for (int32_t pointer : {100, 5000, -1, INT32_MIN}) {
    Lines("");
    EXPECT_EQ(Choose(Input(pointer, 100)), "Unable to display file") << pointer;
    EXPECT_EQ(TestPopupText(), "") << pointer;
    // What a script can do instead.
    EXPECT_EQ(detail_, "no screen for the hex view here; give the start as -dHEX (tova-scan FILE suggests one)");
  }
  Lines("n");
  EXPECT_EQ(Choose(Input(16, 100)), "Unable to display file");
  EXPECT_EQ(TestPopupText(), "Prefix data indicate text of 84 bytes\nTry Drastic Surgery with that value? [Y] N\n");
}

TEST_F(StartSelectionTest, ANarrowScreenCannotShowTheView) {
  Screen("", 76, 25);
  EXPECT_EQ(Choose(Input(-1, 100)), "Unable to display file");
}

TEST_F(StartSelectionTest, TheViewWithItsHint) {
  Screen(kEsc + "\r" + "n");
  bool checked = false;
  terminal_->WhenShown("Press [ESC] when cursor is at doc start", [&] {
    const std::string hint = "Press [ESC] when cursor is at doc start";
    const size_t column = (80 - hint.size()) / 2 + 1;
    EXPECT_EQ(terminal_->Row(24).substr(column - 1, hint.size()), hint);
    EXPECT_EQ(terminal_->Attribute(static_cast<int>(column), 24), 0x4F);
    EXPECT_EQ(terminal_->Attribute(1, 24), 0x1E);
    // The view's frame on row 1, its first line on row 2, its lower frame
    // edge on row 23.
    EXPECT_EQ(terminal_->Row(1).rfind("╒═", 0), 0u) << terminal_->Row(1);
    EXPECT_EQ(terminal_->Row(2).rfind("│000000   FF 57 50 43", 0), 0u) << terminal_->Row(2);
    EXPECT_EQ(terminal_->Row(23).rfind("╘═", 0), 0u) << terminal_->Row(23);
    checked = true;
  });
  ASSERT_EQ(Choose(Input(-1, 100)), "");
  EXPECT_TRUE(checked);
  // Eight zero digits are an answer: the start is the file's first byte.
  EXPECT_TRUE(start_.picked_in_view);
  EXPECT_EQ(start_.doc_start, 0);
}

TEST_F(StartSelectionTest, Row3Column65AtTopOffset256OffersItsDigits) {
  // Ctrl-J L 17 brings line 17 (offset 256) to the top.
  Screen(std::string("\n") + "l" + "17\r" + Times(2, kDown) + Times(5, kRight) + kEsc + "\r" + "n");
  bool preset_shown = false;
  terminal_->WhenShown("Hex Value (Enter to accept): 00000125", [&] { preset_shown = true; });
  ASSERT_EQ(Choose(Input(-1, 4096)), "");
  EXPECT_TRUE(preset_shown);
  EXPECT_EQ(start_.doc_start, 293);
  EXPECT_FALSE(start_.search_backward);
}

struct AnswerCase {
  const char* name;
  std::string keys;
  std::string fatal;
  std::string text;
  int32_t doc_start;
  bool search_backward;
};

class Answers : public StartSelectionTest, public testing::WithParamInterface<AnswerCase> {};

constexpr int32_t kSize = 4096;  // 1000 in hex

TEST_P(Answers, AcceptedOrRefused) {
  const AnswerCase& c = GetParam();
  Screen(c.keys);
  ASSERT_EQ(Choose(Input(-1, kSize)), c.fatal);
  if (!c.fatal.empty()) return;
  EXPECT_EQ(start_.doc_start, HexTextToValue(c.text)) << c.text;
  EXPECT_EQ(start_.doc_start, c.doc_start);
  EXPECT_EQ(start_.search_backward, c.search_backward);
  // The input is still open, at its start.
  ASSERT_TRUE(input_.IsOpen());
  uint8_t first = 0;
  EXPECT_EQ(input_.Read(&first, 1), 1u);
  EXPECT_EQ(first, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, Answers,
    testing::Values(
        AnswerCase{"TypedDigitsAreUpperCased", kEsc + "1a0\r" "n", "", "1A0", 416, false},
        AnswerCase{"YesToTheBackwardSearch", kEsc + "1a0\r" "y", "", "1A0", 416, true},
        AnswerCase{"EscKeepsThePresetDigits", kRight + kEsc + kEsc + "n", "", "00000001", 1, false},
        AnswerCase{"EnterTakesThePresetDigits", kRight + kEsc + "\r" "n", "", "00000001", 1, false},
        AnswerCase{"AnswerEqualToTheSizeIsAccepted", kEsc + "1000\r" "y", "", "1000", kSize, true},
        // No question for 0: the y that follows stays unread.
        AnswerCase{"ZeroAsksNoQuestion", kEsc + "0\r" "y", "", "0", 0, false},
        AnswerCase{"EmptiedFieldSelectsNothing", kEsc + Times(8, kBackspace) + "\r", "No hex value selected", "", 0,
                   false},
        // Refused answers: after 1.5 seconds the view is back with the cursor
        // on the first byte of its top line, whose digits are offered next.
        AnswerCase{"OneBeyondTheSizeIsRefused", kEsc + "1001\r" + kDown + kEsc + "\r" "n", "", "00000010", 16,
                   false},
        AnswerCase{"EightFsAreRefused", kEsc + "FFFFFFFF\r" + kEsc + "5\r" "n", "", "5", 5, false},
        AnswerCase{"ABlankBetweenDigitsIsRefused", kEsc + "1 2\r" + kEsc + "12\r" "n", "", "12", 18, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(StartSelectionTest, ARefusedAnswerSaysWhy) {
  Screen(kPgDn + kDown + kRight + kEsc + "1001\r" + kEsc + "\r" + "n");
  std::string refusal;
  terminal_->WhenShown("Try again", [&] { refusal = terminal_->Row(14); });
  ASSERT_EQ(Choose(Input(-1, kSize)), "");
  // Message window row 5, column 5: screen row 14, column 14.
  EXPECT_EQ(FromColumn(refusal, 14).rfind("Hex value impossibly large. Try again  ", 0), 0u) << refusal;
  // Back in the view the cursor stood on the first byte of the top line.
  EXPECT_EQ(start_.doc_start, 0x140);
  Screen(kEsc + "1 2\r" + kEsc + "\r");
  terminal_->WhenShown("Try again", [&] { refusal = terminal_->Row(14); });
  EXPECT_EQ(Choose(Input(-1, kSize)), "");
  EXPECT_NE(refusal.find("Hex value has a blank inside. Try again"), std::string::npos) << refusal;
}

TEST_F(StartSelectionTest, NoToTheOfferOpensTheView) {
  Screen("n" + Times(3, kRight) + kEsc + "\r" + "y");
  ASSERT_EQ(Choose(Input(16, 100)), "");
  EXPECT_EQ(start_.doc_start, 3);
  EXPECT_TRUE(start_.search_backward);
}

TEST_F(StartSelectionTest, TheViewsQuestionsAreAskedInTheMessageWindow) {
  Bytes input = Input(-1, 3000);
  std::copy_n("NEEDLE", 6, input.begin() + 2005);
  // Ctrl-Q F, the text, no options; the cursor goes to the match, and Esc
  // offers its first byte.
  Screen(std::string("\x11") + "f" + "NEEDLE\r" + "\r" + kEsc + "\r" + "n");
  std::string search_row;
  terminal_->WhenShown("Search for: NEEDLE", [&] { search_row = terminal_->Row(13); });
  ASSERT_EQ(Choose(input), "");
  // Message window row 4, column 3: screen row 13, column 12.
  EXPECT_EQ(FromColumn(search_row, 9).rfind("│  Search for: NEEDLE", 0), 0u) << search_row;
  EXPECT_EQ(start_.doc_start, 2005);
}

// The hint's second row names the help and the ways out, and says what a
// search did not find until the next key.
TEST_F(StartSelectionTest, TheHintNamesTheWayOutAndWhatASearchDidNotFind) {
  Screen(std::string("\x11") + "f" + "nowhere\r" + "\r" + kDown + kEsc + "\r" + "n");
  std::vector<std::string> second_rows;
  const std::string way_out = "g: go to offset   F1: help   q, Ctrl-K Q or F10: leave without a start";
  terminal_->WhenShown(way_out, [&] { second_rows.push_back(terminal_->Row(25)); });
  terminal_->WhenShown("Not found", [&] {
    second_rows.push_back(terminal_->Row(25));
    terminal_->WhenShown(way_out, [&] { second_rows.push_back(terminal_->Row(25)); });
  });
  ASSERT_EQ(Choose(Input(-1, 100)), "");
  ASSERT_EQ(second_rows.size(), 3u);
  EXPECT_NE(second_rows[0].find(way_out), std::string::npos) << second_rows[0];
  EXPECT_NE(second_rows[1].find("Not found"), std::string::npos) << second_rows[1];
  EXPECT_EQ(second_rows[1].find(way_out), std::string::npos) << second_rows[1];
  EXPECT_NE(second_rows[2].find(way_out), std::string::npos) << second_rows[2];
  EXPECT_EQ(start_.doc_start, 16) << "Down, then Esc";
}

// The view follows the terminal: more rows of lines on a larger one, its
// hint on the new bottom rows; on one smaller than the windows need, one
// line that says so, until it is large enough again.
TEST_F(StartSelectionTest, TheViewFollowsTheTerminalsSize) {
  Screen(kDown + kDown + kDown + kEsc + "\r" + "n");
  std::vector<std::string> larger;
  std::string too_small;
  std::vector<std::string> back;
  terminal_->WhenShown("Press [ESC]", [&] {
    terminal_->Resize(100, 40);
    // Rows 2 to 37 show 36 lines: the last one at 0x230.
    terminal_->WhenShown("│000230   ", [&] {
      for (int row : {1, 2, 37, 38, 39, 40}) larger.push_back(terminal_->Row(row));
      terminal_->Resize(70, 20);
      too_small = terminal_->Screen();
      terminal_->Resize(80, 24);
      terminal_->WhenShown("│000130   ", [&] {
        for (int row : {21, 22, 23, 24}) back.push_back(terminal_->Row(row));
      });
    });
  });
  ASSERT_EQ(Choose(Input(-1, 4096)), "");
  ASSERT_EQ(larger.size(), 6u);
  EXPECT_EQ(larger[0].rfind("╒═", 0), 0u) << larger[0];
  EXPECT_EQ(larger[2].rfind("│000230   ", 0), 0u) << larger[2];
  EXPECT_EQ(larger[3].rfind("╘═", 0), 0u) << larger[3];
  EXPECT_NE(larger[4].find("Press [ESC] when cursor is at doc start"), std::string::npos) << larger[4];
  EXPECT_NE(larger[5].find("Ctrl-K Q or F10"), std::string::npos) << larger[5];
  EXPECT_EQ(too_small, std::string(9, '\n') + std::string(19, ' ') + "Terminal too small: 80x21 needed\n" +
                           std::string(10, '\n'));
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].rfind("│000130   ", 0), 0u) << back[0];
  EXPECT_EQ(back[1].rfind("╘═", 0), 0u) << back[1];
  EXPECT_NE(back[2].find("Press [ESC]"), std::string::npos) << back[2];
  // The cursor kept its byte: three rows down.
  EXPECT_EQ(start_.doc_start, 48);
}

// Where the prefix is lost the evidence still finds the text: its start is
// named on the hint's second row, s takes the cursor there, and Esc offers
// its digits.
TEST_F(StartSelectionTest, TheStartTheEvidenceFindsIsSuggested) {
  Screen("s" + kEsc + "\r" + "n");
  std::string second_row;
  terminal_->WhenShown("likely start", [&] { second_row = terminal_->Row(25); });
  ASSERT_EQ(Choose(test::LostPrefixDocument(0x36B5, 2000)), "");
  EXPECT_NE(second_row.find("s: likely start 000036B5   g: go to offset   F1: help   q: leave, no start"),
            std::string::npos)
      << second_row;
  EXPECT_TRUE(start_.picked_in_view);
  EXPECT_EQ(start_.doc_start, 0x36B5);
  // The input is handed on at its start, as without a suggestion.
  uint8_t first = 0;
  ASSERT_EQ(input_.Read(&first, 1), 1u);
  EXPECT_EQ(first, 0xFF);
}

TEST_F(StartSelectionTest, CtrlKQOrF10LeavesTheViewWithNothingChosen) {
  for (const std::string& keys : {std::string("\x0bq"), std::string("\x1b[21~"), std::string("q")}) {
    Screen(kDown + keys);
    ASSERT_EQ(Choose(Input(-1, 100)), "");
    EXPECT_TRUE(left_);
  }
  // The offer declined, then the way out.
  Screen("n\x0bQ");
  ASSERT_EQ(Choose(Input(16, 100)), "");
  EXPECT_TRUE(left_);
}

TEST_F(StartSelectionTest, AReadThatFailsInTheViewSelectsNothing) {
  // Four megabytes: the end of the file lies beyond the buffer.
  Screen(kCtrlPgDn + kEsc + "\r" + "n");
  terminal_->WhenShown("Press [ESC]", [&] { ASSERT_EQ(::truncate(path_.c_str(), 16), 0); });
  EXPECT_EQ(Choose(Input(-1, 4 << 20)), "No hex value selected");
}

// The input is opened once and read through that opening: a name removed
// meanwhile takes nothing away.
TEST_F(StartSelectionTest, TheInputOpenedIsTheOneReadWhateverHappensToItsName) {
  Screen(kEsc + "10\r" + "n");
  terminal_->WhenShown("Hex Value (Enter to accept)", [&] { ASSERT_EQ(::unlink(path_.c_str()), 0); });
  EXPECT_EQ(Choose(Input(-1, 100)), "");
  EXPECT_EQ(start_.doc_start, 16);
  uint8_t first = 0;
  EXPECT_EQ(input_.Read(&first, 1), 1u);
  EXPECT_EQ(first, 0xFF);
}

TEST_F(StartSelectionTest, TheViewCannotShowAnEmptyFile) {
  Screen("");
  test::WriteFile(path_, {});
  EXPECT_EQ(Pick(), "Error opening Input file");
  EXPECT_EQ(detail_, "cannot open '" + path_ + "': the file is empty");
}

TEST_F(StartSelectionTest, KeyboardInputEndingInTheViewLeavesTheScreenBeneath) {
  Screen(kDown);
  session_->ConsoleWrite("console line\n");
  const std::string before = terminal_->Screen();
  test::WriteFile(path_, Input(-1, 100));
  EXPECT_THROW(Run([&] { ChooseDocStart(*session_, input_); }), ui::InputEnded);
  EXPECT_EQ(terminal_->Screen(), before);
}

}  // namespace
}  // namespace tova::surgery
