// The toolkit's file browser on small fixtures and on sources far larger
// than its buffer: its own command loop, markers, search, lines, and what
// it reads.

#include "ui/file_browser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/key_bytes.h"
#include "support/pattern_source.h"
#include "support/test_files.h"
#include "ui/testing/fake_terminal.h"

namespace tova::ui {
namespace {

using namespace test::keys;

using Bytes = std::vector<uint8_t>;

// Ctrl-Q, Ctrl-K and Ctrl-J start two-key commands: Ctrl-Q takes F to search or a digit to go to a
// marker, Ctrl-K a digit to set a marker, Ctrl-J an L for a line or an O for an offset. Ctrl-L
// stands alone and repeats the last search.
const std::string kCtrlQ = Ctrl('Q');
const std::string kCtrlK = Ctrl('K');
const std::string kCtrlL = Ctrl('L');
const std::string kCtrlJ = Ctrl('J');

// One question the browser asked through its hook.
struct Asked {
  std::string prompt;
  bool trim;
  int max_length;
  std::string preset;
};

// A browser whose questions are answered from a list (kEsc: Esc), each
// question noted.
class ScriptedBrowser : public FileBrowser {
 public:
  ScriptedBrowser(Made made, Window window, size_t buffer_size, std::vector<Asked>& asked,
                  std::deque<std::string>& answers)
      : FileBrowser(made, std::move(window), buffer_size), asked_(asked), answers_(answers) {}
  // The question is noted before an answer is looked for, so one left with Esc still counts in
  // asked_. An empty answer list acts like Esc, so an unexpected question cannot hang a test.
  std::optional<std::string> Ask(const Question& question) override {
    asked_.push_back(Asked{question.prompt, question.trim, question.max_length, question.preset});
    if (answers_.empty()) return std::nullopt;
    const std::string next = answers_.front();
    answers_.pop_front();
    if (next == kEsc) return std::nullopt;
    return next;
  }

 private:
  // References to the fixture's lists: a test can add answers and read the questions while the
  // browser exists.
  std::vector<Asked>& asked_;
  std::deque<std::string>& answers_;
};

// The window's inside is columns 2 to 79 and rows 2 to 22, with the frame just outside it. The top
// line of the view is therefore screen row 2, and a page moves 20 of the 21 rows, or 320 bytes.
class FileBrowserTest : public testing::Test {
 protected:
  // A browser on an 80 x 25 terminal over the given source: 21 rows.
  void OpenSource(std::unique_ptr<ByteSource> source, size_t buffer_size = FileBrowser::kDefaultBufferSize) {
    browser_ = FileBrowser::Make<ScriptedBrowser>(term_.session(), 2, 2, 79, 22, kProgramColours, true, buffer_size,
                                                  asked_, answers_);
    ASSERT_NE(browser_, nullptr);
    ASSERT_EQ(browser_->Open(std::move(source)), 0);
    browser_->Show();
  }
  void OpenBytes(Bytes bytes, size_t buffer_size = FileBrowser::kDefaultBufferSize) {
    OpenSource(MemorySource(std::move(bytes)), buffer_size);
  }
  test::PatternSource* OpenPattern(int64_t size) {
    auto source = std::make_unique<test::PatternSource>(size);
    // Taken before the move, because the browser then owns the source. The pointer serves to make
    // reads fail or to look at the read counters, and must not be used once the browser is
    // replaced.
    test::PatternSource* raw = source.get();
    OpenSource(std::move(source));
    return raw;
  }
  // Keys that leave the browser running, answers for its questions.
  void Press(const std::string& keys, std::vector<std::string> answers = {}) {
    // Answers are appended, so any left over from an earlier call are used first.
    answers_.insert(answers_.end(), answers.begin(), answers.end());
    term_.Type(keys);
    // Run gives false when the keys run out while the loop still waits, and true when the loop
    // returned by itself. Position, markers and the last search stay in the browser from one call
    // to the next.
    ASSERT_FALSE(term_.Run([&] { RunBrowser(*browser_); })) << "the browser ended";
  }
  // The offset columns of a screen row, behind the frame.
  std::string Offset(int row) { return term_.Row(row).substr(std::string("│").size(), 6); }

  // Declared before browser_ and so destroyed after it: the browser's window is on this terminal's
  // session.
  FakeTerminal term_{80, 25};
  std::unique_ptr<FileBrowser> browser_;
  std::vector<Asked> asked_;
  std::deque<std::string> answers_;
};

// Text with a word at given offsets and dots elsewhere.
Bytes TextWith(size_t size, const std::string& word, std::initializer_list<size_t> offsets) {
  Bytes bytes(size, '.');
  // Copies in place without growing the buffer, so an offset plus the word's length must not
  // exceed size: 4990 + 6 fits in 5000.
  for (size_t at : offsets) std::copy(word.begin(), word.end(), bytes.begin() + static_cast<long>(at));
  return bytes;
}

TEST_F(FileBrowserTest, ItsOwnLoopScrollsPagesAndEndsOnEsc) {
  OpenPattern(4096);
  Press(kDown + kDown);
  EXPECT_EQ(browser_->TopOffset(), 32);
  EXPECT_EQ(Offset(2), "000020");
  Press(kPgDn);
  EXPECT_EQ(browser_->TopOffset(), 32 + 320);
  // From 352, Up gives 336 and the first PgUp 16; the second stops at 0 instead of going negative.
  Press(kUp + kPgUp + kPgUp);
  EXPECT_EQ(browser_->TopOffset(), 0);
  // The last of the 256 lines starts at 4080. Ctrl-PgDn puts it on the bottom row, 20 lines below
  // the top, while Down may go on until it is the top line.
  Press(kCtrlPgDn);
  EXPECT_EQ(browser_->TopOffset(), 4080 - 320);
  EXPECT_EQ(Offset(22), "000FF0");  // the last line on the last row
  Press(Times(30, kDown));
  EXPECT_EQ(browser_->TopOffset(), 4080) << "scrolling stops with the last line on row 1";
  Press(kCtrlPgUp);
  EXPECT_EQ(browser_->TopOffset(), 0);
  // Typed directly, since Press demands that the loop is still running afterwards.
  term_.Type(kEsc);
  EXPECT_TRUE(term_.Run([&] { RunBrowser(*browser_); }));
  EXPECT_EQ(browser_->LastCommand(), BrowserCommand::kEscape);
}

TEST_F(FileBrowserTest, AShortFileAndItsBottomOffset) {
  OpenPattern(40);
  EXPECT_EQ(browser_->LastOffset(), 39);
  EXPECT_EQ(browser_->BottomOffset(), 40) << "the file ends above the last row";
  // The three lines are all in view already, so neither key moves the top.
  Press(kCtrlPgDn + kPgDn);
  EXPECT_EQ(browser_->TopOffset(), 0);
  EXPECT_EQ(Offset(4), "000020");
  EXPECT_EQ(term_.Row(5), "│" + std::string(78, ' ') + "│");
  OpenPattern(21 * 16 + 16);
  // With 22 lines in the file the bottom row is filled, and the value is the offset of its line,
  // 20 * 16, not the file's size.
  EXPECT_EQ(browser_->BottomOffset(), 320);
}

TEST_F(FileBrowserTest, TenMarkersToggleAtTheTopLine) {
  OpenPattern(1 << 16);
  // Marker n lands on page n + 1, from 320 up to 3200, far from the end of the 65536 bytes, where
  // paging would stop short.
  for (int n = 0; n < 10; ++n) Press(kPgDn + kCtrlK + std::to_string(n));
  for (int n = 0; n < 10; ++n) EXPECT_EQ(browser_->Marker(n), (n + 1) * 320) << n;
  Press(kCtrlQ + "4");
  EXPECT_EQ(browser_->TopOffset(), 5 * 320);
  // Offset 1600 is 000640 in hex; the marker's digit replaces the first of the six digits.
  EXPECT_EQ(Offset(2), "400640");
  // A second marker on the same line: the lower digit shows.
  Press(kCtrlK + "2");
  EXPECT_EQ(Offset(2), "200640");
  // Set again where it stands, a marker is cleared; going to it beeps.
  Press(kCtrlK + "2" + kCtrlQ + "2");
  EXPECT_FALSE(browser_->Marker(2));
  EXPECT_EQ(term_.Bells(), 1);
  EXPECT_EQ(Offset(2), "400640");
  // Set elsewhere, a marker moves.
  Press(kCtrlPgUp + kCtrlK + "9" + kCtrlQ + "0" + kCtrlQ + "9");
  EXPECT_EQ(browser_->Marker(9), 0);
  EXPECT_EQ(browser_->TopOffset(), 0);
}

TEST_F(FileBrowserTest, FindAsksTextAndOptionsAndBringsTheMatchToTheTop) {
  OpenBytes(TextWith(5000, "Needle", {100, 2000, 4990}));
  Press(kCtrlQ + "f", {"Needle", ""});
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[0].prompt, "Search for: ");
  EXPECT_FALSE(asked_[0].trim);
  EXPECT_EQ(asked_[0].max_length, 30);
  EXPECT_EQ(asked_[1].prompt, "Options: ");
  EXPECT_FALSE(asked_[1].trim);
  EXPECT_EQ(asked_[1].max_length, 5);
  EXPECT_EQ(browser_->Match(), 100);
  // Offset 100 lies in the line that starts at 96, so the match begins at that line's byte 4.
  EXPECT_EQ(browser_->TopOffset(), 96);
  // The match stands out in both columns: bytes 4 to 9 of row 1.
  EXPECT_EQ(term_.Attribute(1 + 10 + 3 * 4, 2), 0x5F);
  // Byte 0 of the text column is at screen column 61, so this is byte 9, the last of the match.
  // The next check, one column on, finds the normal colour again.
  EXPECT_EQ(term_.Attribute(1 + 60 + 9, 2), 0x5F);
  EXPECT_EQ(term_.Attribute(1 + 60 + 10, 2), 0x1E);
  Press(kCtrlL);
  EXPECT_EQ(browser_->Match(), 2000);
  Press(kCtrlL);
  EXPECT_EQ(browser_->Match(), 4990);
  EXPECT_EQ(term_.Bells(), 0);
  Press(kCtrlL);
  EXPECT_FALSE(browser_->Match());
  EXPECT_EQ(term_.Bells(), 1) << "not found: a warning, the browser goes on";
  // The failed repeat clears the match but leaves the view on the line of the last one, 4990 / 16
  // * 16.
  EXPECT_EQ(browser_->TopOffset(), 4976);
  // The next search offers the last answers.
  Press(kCtrlQ + "\x06", {kEsc});
  EXPECT_EQ(asked_.back().preset, "Needle");
}

struct FindCase {
  const char* name;
  std::string text;
  std::string options;
  // A search without G starts at the top line, so these keys decide which matches lie ahead and
  // which behind.
  std::string keys_before;  // moves before the search
  int64_t match;            // -1: a warning
};

class FindOptions : public FileBrowserTest, public testing::WithParamInterface<FindCase> {};

TEST_P(FindOptions, Match) {
  const FindCase& c = GetParam();
  // Bytes: "Needle" at 100 and 3000, "NEEDLE" at 2000, FF 57 50 43 at 4000.
  Bytes bytes = TextWith(5000, "Needle", {100, 3000});
  std::copy_n("NEEDLE", 6, bytes.begin() + 2000);
  bytes[4000] = 0xFF;
  bytes[4001] = 0x57;
  bytes[4002] = 0x50;
  bytes[4003] = 0x43;
  OpenBytes(bytes);
  if (!c.keys_before.empty()) Press(c.keys_before);
  Press(kCtrlQ + "F", {c.text, c.options});
  if (c.match < 0) {
    EXPECT_FALSE(browser_->Match());
    EXPECT_EQ(term_.Bells(), 1);
  } else {
    EXPECT_EQ(browser_->Match(), c.match);
    EXPECT_EQ(term_.Bells(), 0);
  }
}

// Seven pages down the top is at 2240. Backward from there, the exact search passes over NEEDLE at
// 2000 and finds 100, while the one ignoring case stops at 2000. G drops the starting point:
// forward it begins at 0, backward at the end, where 3000 comes first. The leading blank of the
// last case finds nothing because dots stand before the words.
INSTANTIATE_TEST_SUITE_P(
    Searches, FindOptions,
    testing::Values(FindCase{"FromTheTopLine", "Needle", "", kPgDn + kPgDn, 3000},
                    FindCase{"CaseMatters", "needle", "", "", -1},
                    FindCase{"IgnoreCase", "needle", "u", kPgDn, 2000},
                    FindCase{"BackwardFromTheTopLine", "Needle", "B", Times(7, kPgDn), 100},
                    FindCase{"BackwardIgnoringCase", "needle", "bU", Times(7, kPgDn), 2000},
                    FindCase{"WholeFileFromItsStart", "Needle", "G", Times(7, kPgDn), 100},
                    FindCase{"WholeFileBackwardFromItsEnd", "Needle", "gb", "", 3000},
                    FindCase{"HexBytes", "FF 57 50 43", "x", "", 4000},
                    FindCase{"HexBytesWithoutBlanks", "ff575043", "X", "", 4000},
                    FindCase{"HexBytesBadlyWritten", "FF 5", "x", "", -1},
                    FindCase{"OptionThatIsNoOption", "Needle", "q", "", -1},
                    FindCase{"EmptyText", "", "", "", -1},
                    FindCase{"BlanksAreKept", " Needle", "", "", -1}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(FileBrowserTest, EscAtEitherQuestionSearchesNothing) {
  OpenBytes(TextWith(500, "x", {300}));
  Press(kCtrlQ + "f", {kEsc});
  Press(kCtrlQ + "f", {"x", kEsc});
  // One question in the first search, two in the second: Esc at the text means the options are not
  // asked for.
  EXPECT_EQ(asked_.size(), 3u);
  EXPECT_FALSE(browser_->Match());
  EXPECT_EQ(browser_->TopOffset(), 0);
  EXPECT_EQ(term_.Bells(), 0);
}

TEST_F(FileBrowserTest, MatchesAcrossTheEdgesOfTheBufferPieces) {
  // A buffer of 4096 bytes: the word straddles the first piece's end.
  OpenBytes(TextWith(20000, "ABCDEF", {4093, 12000}), 4096);
  // The word covers 4093 to 4098, three bytes on each side of the 4096 edge, so searching each
  // piece by itself would miss it. The backward search below must cross the same edge.
  Press(kCtrlQ + "f", {"ABCDEF", ""});
  EXPECT_EQ(browser_->Match(), 4093);
  Press(kCtrlL);
  EXPECT_EQ(browser_->Match(), 12000);
  Press(kCtrlQ + "f", {"ABCDEF", "b"});
  EXPECT_EQ(browser_->Match(), 4093);
}

// Go to an offset takes the digits -d takes and brings the offset's line
// to the top; what is no offset of the file is a warning.
TEST_F(FileBrowserTest, GoToAnOffsetInHex) {
  OpenPattern(4096);
  // Hex 1F4 is 500, whose line starts at 496, or 1F0.
  Press("g", {"1f4"});
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].prompt, "Offset (hex): ");
  EXPECT_TRUE(asked_[0].trim);
  EXPECT_EQ(asked_[0].preset, "00000000");
  EXPECT_EQ(browser_->TopOffset(), 0x1F0);
  Press(kCtrlJ + "O", {"$FF0"});
  EXPECT_EQ(asked_.back().preset, "000001F0");
  EXPECT_EQ(browser_->TopOffset(), 0xFF0);
  // Hex 1000 is 4096, the size itself and one past the last byte, so it is refused like the
  // malformed answers. Each gives one beep and the view stays put.
  for (const char* bad : {"1000", "-1", "x", "", "FFFFFFFF"}) Press("g", {bad});
  EXPECT_EQ(term_.Bells(), 5);
  EXPECT_EQ(browser_->TopOffset(), 0xFF0);
  // Leaving with q is reported apart from Esc, so a caller can tell the two ways out.
  term_.Type("q");
  EXPECT_TRUE(term_.Run([&] { RunBrowser(*browser_); }));
  EXPECT_EQ(browser_->LastCommand(), BrowserCommand::kQuit);
}

TEST_F(FileBrowserTest, GoToLine) {
  OpenPattern(4096);
  Press(kCtrlJ + "l", {"5"});
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].prompt, "Line number: ");
  EXPECT_TRUE(asked_[0].trim);
  EXPECT_EQ(asked_[0].max_length, 6);
  EXPECT_EQ(asked_[0].preset, "1");
  EXPECT_EQ(browser_->TopOffset(), 64);
  Press(kCtrlJ + "\x0c", {"999999"});
  EXPECT_EQ(browser_->TopOffset(), 4080) << "beyond the end: the last line";
  EXPECT_EQ(asked_.back().preset, "5");
  for (const char* bad : {"0", "x", "-3", ""}) Press(kCtrlJ + "L", {bad});
  EXPECT_EQ(term_.Bells(), 4);
  EXPECT_EQ(browser_->TopOffset(), 4080);
  Press(kCtrlJ + "L", {kEsc});
  EXPECT_EQ(term_.Bells(), 4);
}

TEST_F(FileBrowserTest, WithoutAHookItAsksInAWindowOfItsOwn) {
  browser_ = FileBrowser::Create(term_.session(), 2, 2, 79, 22, kProgramColours, true);
  ASSERT_EQ(browser_->Open(MemorySource(TextWith(3000, "word", {2500}))), 0);
  browser_->Show();
  const std::string before = term_.Screen();
  std::string asking;
  // Set up before the keys run, because the question's window exists only while it waits for its
  // answer.
  term_.WhenShown("Search for: word", [&] { asking = term_.Screen(); });
  // The two Enters end the text and the empty options. Ctrl-PgUp then brings back the first page,
  // with the match at 2500 out of sight, so the screens can be compared.
  term_.Type(kCtrlQ + "f" + "word\r" + "\r" + kCtrlPgUp);
  EXPECT_FALSE(term_.Run([&] { RunBrowser(*browser_); }));
  EXPECT_NE(asking.find("│ Search for: word"), std::string::npos) << asking;
  EXPECT_EQ(term_.Screen(), before) << "the question's window left no trace";
}

TEST_F(FileBrowserTest, ShowsAPendingPrefixOnItsFrame) {
  OpenPattern(4096);
  Press(kCtrlQ);
  EXPECT_EQ(term_.Row(1).rfind("╒═ ^Q ═", 0), 0u) << term_.Row(1);
  // No command is Ctrl-Q X, so the key just ends the prefix and its label goes.
  Press("x");
  EXPECT_EQ(term_.Row(1).rfind("╒════", 0), 0u) << term_.Row(1);
  EXPECT_NE(term_.Row(23).find(" Line 1 "), std::string::npos) << term_.Row(23);
}

TEST_F(FileBrowserTest, ReadsOnlyWhatItShowsOfAGigabyte) {
  test::PatternSource* source = OpenPattern(int64_t{1} << 30);
  Press(kCtrlPgDn + Times(100, kPgUp) + kCtrlPgUp);
  EXPECT_EQ(browser_->TopOffset(), 0);
  Press(kCtrlPgDn);
  // The last line, 3FFFFFF0, shows its low 24 bits and its own bytes.
  EXPECT_EQ(Offset(22), "FFFFF0");
  const std::string row = term_.Row(22);
  char expected[4];
  std::snprintf(expected, sizeof expected, "%02X", test::PatternSource::ByteAt((int64_t{1} << 30) - 1));
  // The frame character takes several bytes in UTF-8, hence its size and not 1. Nine columns of
  // offset and blanks follow, then three columns per byte, which leads to byte 15, the file's
  // last.
  EXPECT_EQ(row.substr(std::string("│").size() + 9 + 15 * 3, 2), expected) << row;
  EXPECT_LE(source->largest_read, FileBrowser::kDefaultBufferSize);
  // The view visits start, end, start and end again; paging up 100 times covers just 32000 bytes.
  EXPECT_LE(source->bytes_read, int64_t{4} * FileBrowser::kDefaultBufferSize);
}

TEST_F(FileBrowserTest, OffsetsCountInThirtyTwoBits) {
  OpenPattern(int64_t{3} << 30);
  // The size is cut to 2147483647, so the last byte shown is at 2147483646 and its line starts at
  // 2147483632.
  EXPECT_EQ(browser_->FileSize(), INT32_MAX);
  Press(kCtrlPgDn);
  EXPECT_EQ(browser_->TopOffset(), (INT32_MAX - 1) / 16 * 16 - 320);
}

TEST_F(FileBrowserTest, AFailedSearchReadEndsTheLoop) {
  test::PatternSource* source = OpenPattern(4096);
  // Set after the first page was drawn, so it is the search that meets the failure. Unlike a text
  // not found, which beeps and goes on, this ends the loop.
  source->fail = true;
  answers_ = {"zz", ""};
  term_.Type(kCtrlQ + "f");
  EXPECT_TRUE(term_.Run([&] { RunBrowser(*browser_); }));
  EXPECT_EQ(browser_->LastCommand(), BrowserCommand::kError);
  EXPECT_EQ(browser_->Error(), kBrowserReadFailed);
}

TEST_F(FileBrowserTest, OpensFilesAndRefusesMissingOrEmptyOnes) {
  test::TempDir dir;
  browser_ = FileBrowser::Create(term_.session(), 2, 2, 79, 22, kProgramColours, true);
  EXPECT_EQ(browser_->Open(dir / "none"), kBrowserCannotOpen);
  EXPECT_EQ(browser_->Error(), kBrowserCannotOpen);
  test::WriteFile(dir / "empty", {});
  EXPECT_EQ(browser_->Open(dir / "empty"), kBrowserEmptyFile);
  EXPECT_EQ(browser_->Open(dir.path()), kBrowserCannotOpen);
  test::WriteFile(dir / "Text.Doc", {'h', 'i', 0x0D});
  // Names are found in either letter case.
  EXPECT_EQ(browser_->Open(dir / "TEXT.DOC"), 0);
  // A successful opening clears the error left by the refusals before it.
  EXPECT_EQ(browser_->Error(), 0);
  browser_->Show();
  EXPECT_EQ(term_.Row(2).substr(std::string("│").size(), 75),
            "000000   68 69 0D" + std::string(42, ' ') + "hi." + std::string(13, ' '));
}

TEST(FileBrowserMaking, NeedsAScreenWideEnoughForALine) {
  FakeTerminal term(80, 25);
  // A line needs 75 columns inside the frame: 2 to 75 gives 74, while 2 to 76 is just enough. The
  // unframed window from 6 to 80 also has 75, and a single row will do.
  EXPECT_EQ(FileBrowser::Create(term.session(), 2, 2, 75, 22, kProgramColours, true), nullptr);
  EXPECT_EQ(FileBrowser::Create(term.session(), 10, 2, 90, 22, kProgramColours, true), nullptr) << "cut to 71 columns";
  EXPECT_NE(FileBrowser::Create(term.session(), 2, 2, 76, 22, kProgramColours, true), nullptr);
  EXPECT_NE(FileBrowser::Create(term.session(), 6, 2, 80, 2, kProgramColours, false), nullptr);
}

}  // namespace
}  // namespace tova::ui
