// The directory pick list on the fake terminal: what it shows, in which
// order, and what each key does.

#include "ui/pick_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_bytes.h"
#include "support/test_files.h"
#include "ui/file_list.h"
#include "ui/utf8.h"
#include "ui/testing/fake_terminal.h"

namespace tova::ui {
namespace {

using test::TempDir;
using test::WriteFile;
namespace keys = test::keys;
using keys::Times;

// Cells 24 (the list's frame) to 56 of a screen row, as UTF-8.
std::string ListRow(const std::string& row) {
  auto skip_cells = [&row](size_t at, int cells) {
    for (int cell = 0; cell < cells && at < row.size(); ++cell) {
      const auto lead = static_cast<unsigned char>(row[at]);
      at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return at;
  };
  const size_t start = skip_cells(0, 23);
  return row.substr(start, skip_cells(start, 33) - start);
}

class PickFileTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Zeta.DOC", "alpha.doc", "beta.txt", ".hidden.doc", "gamma.DOC"}) WriteFile(dir_ / name, {1});
    ::mkdir((dir_ / "Sub").c_str(), 0755);
    WriteFile(dir_ / "Sub/inner.doc", {1});
  }
  // Runs the list on the keys; the screen as first shown goes to shown.
  std::string Pick(const std::string& mask, const std::string& typed, std::vector<std::string>* shown = nullptr,
                   const std::string& shown_when = " alpha.doc ") {
    term_.Type(typed);
    if (shown) {
      term_.WhenShown(shown_when, [&] {
        for (int row = 4; row <= 21; ++row) shown->push_back(ListRow(term_.Row(row)));
      });
    }
    return PickFile(term_.session(), mask);
  }

  TempDir dir_;
  FakeTerminal term_{80, 25};
};

TEST_F(PickFileTest, FoldersFirstThenMatchingFilesUnderTheirHeader) {
  std::vector<std::string> shown;
  EXPECT_EQ(Pick(dir_ / "*.doc", keys::kEsc, &shown), "");  // Esc chooses nothing
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_NE(shown[0].find("═ " + ListHeader(dir_.path(), "*.doc") + " ═"), std::string::npos) << shown[0];
  EXPECT_EQ(shown[0].rfind("╒", 0), 0u) << shown[0];
  // Each name as it stands on disk.
  const std::vector<std::string> names = {"│ ../", "│ Sub/", "│ alpha.doc", "│ gamma.DOC", "│ Zeta.DOC"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(shown[1 + i].rfind(names[i] + " ", 0), 0u) << shown[1 + i];
  EXPECT_EQ(shown[6], "│" + std::string(31, ' ') + "│");  // hidden and other names left out
  EXPECT_EQ(shown[17].rfind("╘", 0), 0u) << shown[17];
  // The window leaves nothing behind.
  EXPECT_EQ(term_.Screen().find("alpha"), std::string::npos);
}

TEST_F(PickFileTest, EnterListsASubdirectoryOrChoosesAFile) {
  const std::string chosen = Pick(dir_ / "*.DOC", keys::kDown + "\r" + keys::kDown + "\r");
  EXPECT_EQ(chosen, dir_ / "Sub/inner.doc");
  // ".." leads back up, with Sub/ lit: the next line down is alpha.doc.
  EXPECT_EQ(Pick(dir_ / "Sub/*.doc", "\r" + keys::kDown + "\r"), dir_ / "alpha.doc");
}

// Up a folder, the highlight stands on the folder that was left, as in a
// file manager.
TEST_F(PickFileTest, UpAFolderTheHighlightIsOnTheFolderLeft) {
  for (const char* name : {"Alpha", "Mid", "Zulu", "Mid/deep"}) ::mkdir((dir_ / ("Sub/" + std::string(name))).c_str(), 0755);
  // Sub lists "..", Alpha/, Mid/, Zulu/, inner.doc. From Mid: up (Mid lit),
  // Down to Zulu, into it and up again (Zulu lit), Down to inner.doc.
  uint8_t mid_row_attribute = 0;
  term_.WhenShown(" Alpha/ ", [&] { mid_row_attribute = term_.Attribute(26, 7); });
  const std::string chosen =
      Pick(dir_ / "Sub/Mid/*.doc", "\r" + keys::kDown + "\r" + "\r" + keys::kDown + "\r");
  EXPECT_EQ(chosen, dir_ / "Sub/inner.doc");
  EXPECT_EQ(mid_row_attribute, 0x30) << "Mid/, the folder left, is lit";
}

TEST_F(PickFileTest, FirstLetterEndAndHomeMoveTheHighlight) {
  EXPECT_EQ(Pick(dir_ / "*.doc", "z\r"), dir_ / "Zeta.DOC");
  EXPECT_EQ(Pick(dir_ / "*.doc", keys::kEnd + "\r"), dir_ / "Zeta.DOC");
  EXPECT_EQ(Pick(dir_ / "*.doc", keys::kEnd + keys::kHome + keys::kDown + keys::kDown + "\r"), dir_ / "alpha.doc");
}

TEST_F(PickFileTest, ALongListScrolls) {
  for (int i = 0; i < 40; ++i) WriteFile(dir_ / ("file" + std::to_string(100 + i) + ".doc"), {1});
  std::vector<std::string> rows;
  term_.Type(keys::kEnd);
  term_.WhenShown(" Zeta.DOC ", [&] {
    for (int row = 5; row <= 20; ++row) rows.push_back(ListRow(term_.Row(row)));
  });
  term_.Type("\r");
  EXPECT_EQ(PickFile(term_.session(), dir_ / "*.doc"), dir_ / "Zeta.DOC");
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows.back().rfind("│ Zeta.DOC ", 0), 0u) << rows.back();
  // 45 names: the last 16 show, from file126.doc.
  EXPECT_EQ(rows.front().rfind("│ file126.doc ", 0), 0u) << rows.front();
}

// Names that differ only in letter case are two files on Linux: each is
// listed, and the one chosen comes back, not its namesake.
TEST_F(PickFileTest, TheFileChosenIsTheOneGivenBack) {
  TempDir dir;
  for (const char* name : {"Memo.wp", "memo.WP", "B\xc3\xbcrgerbrief.wp", "latin\xfc.wp", "\xc3\xbc" "ber.wp"}) {
    WriteFile(dir / name, {1});
  }
  std::vector<std::string> shown;
  EXPECT_EQ(Pick(dir / "*.wp", Times(4, keys::kDown) + "\r", &shown, " Memo.wp "), dir / "memo.WP");
  ASSERT_GE(shown.size(), 7u);
  EXPECT_EQ(shown[2].rfind("│ B\xc3\xbcrgerbrief.wp ", 0), 0u) << shown[2];
  // A byte that is no UTF-8 shows as U+FFFD.
  EXPECT_EQ(shown[3].rfind("│ latin\xef\xbf\xbd.wp ", 0), 0u) << shown[3];
  EXPECT_EQ(shown[4].rfind("│ Memo.wp ", 0), 0u) << shown[4];
  EXPECT_EQ(shown[5].rfind("│ memo.WP ", 0), 0u) << shown[5];
  EXPECT_EQ(Pick(dir / "*.wp", Times(3, keys::kDown) + "\r"), dir / "Memo.wp");
  EXPECT_EQ(Pick(dir / "*.wp", keys::kDown + "\r"), dir / "B\xc3\xbcrgerbrief.wp");
  EXPECT_EQ(Pick(dir / "*.wp", Times(2, keys::kDown) + "\r"), dir / "latin\xfc.wp");
  // A first letter typed as UTF-8 finds its name.
  EXPECT_EQ(Pick(dir / "*.wp", "\xc3\xbc\r"), dir / "\xc3\xbc" "ber.wp");
}

// A name longer than the 30 columns a row gives it is cut in its middle,
// with a mark there: two names that differ only after column 30 differ on
// the screen, and a name of 30 characters shows whole, unmarked.
TEST_F(PickFileTest, ALongNameIsCutInItsMiddleWithAMark) {
  TempDir dir;
  const std::string thirty = "minutes-of-the-board-1991.doc!";
  ASSERT_EQ(thirty.size(), 30u);
  for (const std::string& name : {std::string("quarterly-report-to-the-board-january.wp"),
                                  std::string("quarterly-report-to-the-board-february.wp"), thirty,
                                  std::string("r\xc3\xa9sum\xc3\xa9-of-the-proceedings-of-the-ninth.wp")}) {
    WriteFile(dir / name, {1});
  }
  std::vector<std::string> shown;
  EXPECT_EQ(Pick(dir / "*.*", Times(2, keys::kDown) + "\r", &shown, " minutes-of"),
            dir / "quarterly-report-to-the-board-february.wp")
      << "the whole name comes back";
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(shown[2], "│ minutes-of-the-board-1991.doc!│") << "whole, its trailing blank cut";
  EXPECT_EQ(shown[3], "│ quarterly-repo\u2026ard-february.wp│");
  EXPECT_EQ(shown[4], "│ quarterly-repo\u2026oard-january.wp│");
  // Characters count, not bytes.
  EXPECT_EQ(shown[5], "│ r\xc3\xa9sum\xc3\xa9-of-the-\u2026of-the-ninth.wp│");
}

TEST(FitToCells, KeepsStartAndEndAroundTheMark) {
  EXPECT_EQ(FitToCells("abcdef", 6), "abcdef");
  EXPECT_EQ(FitToCells("abcdefg", 6), "ab\u2026efg");
  EXPECT_EQ(FitToCells("abcdefg", 1), "\u2026");
  EXPECT_EQ(FitToCells("latin\xfc-long.wp", 8), "lat\u2026g.wp") << "a stray byte is one character";
  EXPECT_EQ(FitToCells("latin\xfc.wp", 5), "la\u2026wp");
}

TEST_F(PickFileTest, AFolderThatCannotBeReadGivesNoName) {
  EXPECT_EQ(Pick(dir_ / "no such folder/*.*", ""), "");
}

}  // namespace
}  // namespace tova::ui
