#include "app/command_line.h"

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "ui/toolkit.h"
#include "util/fatal.h"

namespace tova::app {
namespace {

using test::TempDir;
using test::WriteFile;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::InitToolkitForTest(80, 25, "");
    WriteFile(dir_ / "IN.DOC", test::Document(test::Text("hello world"), 16));
    WriteFile(dir_ / "OTHER.DOC", test::Document(test::Text("donor"), 16));
  }
  void TearDown() override { ui::ResetToolkit(); }

  // Runs the parser on arguments (names relative to the temporary folder
  // where they start with "@") and returns the fatal message, or "".
  std::string Parse(std::vector<std::string> arguments) {
    for (std::string& a : arguments) {
      size_t at = a.find('@');
      if (at != std::string::npos) a.replace(at, 1, dir_.path() + "/");
    }
    state_ = std::make_unique<ProgramState>();
    try {
      ParseCommandLine(arguments, *state_);
    } catch (const FatalErrorExit& e) {
      std::string m = e.message();
      size_t at = m.find(dir_.path() + "/");
      if (at != std::string::npos) m.replace(at, dir_.path().size() + 1, "@");
      return m;
    }
    return "";
  }

  TempDir dir_;
  std::unique_ptr<ProgramState> state_;
};

TEST_F(CommandLineTest, MessagesInTheirOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::string fatal;
  };
  const Case cases[] = {
      {{"@A.DOC", "@A.DOC"}, "Problem opening input file"},  // no such file: not the same as itself
      {{"@IN.DOC", "@./in.doc"}, "Input and output files must be different"},
      {{"@IN.DOC", "@OUT.DOC", "X"}, "Error in command line parameter: X"},
      {{"@IN.DOC", "@OUT.DOC", "-q"}, "Error in command line parameter: -q"},
      {{"@IN.DOC", "@OUT.DOC", "-"}, "Error in command line parameter: -"},
      {{"@IN.DOC", "@OUT.DOC", ""}, "Error in command line parameter: "},
      // A bad option is reported before a missing input file ...
      {{"@MISSING.DOC", "@OUT.DOC", "-x"}, "Error in command line parameter: -x"},
      // ... and a missing input file before a -g without -d.
      {{"@MISSING.DOC", "@OUT.DOC", "-g@OTHER.DOC"}, "Problem opening input file"},
      {{"@IN.DOC", "@OUT.DOC", "-g@OTHER.DOC"}, "-g option valid only for Drastic Surgery, but -d not used"},
      {{"@IN.DOC", "@OUT.DOC", "-d1F40H"}, "Invalid hex string: 1F40H"},
      {{"@IN.DOC", "@OUT.DOC", "-d$1F40h"}, "Invalid hex string: 1F40H"},
      {{"@IN.DOC", "@OUT.DOC", "-d123456789"}, "Invalid hex string: 123456789"},
      {{"@IN.DOC", "@OUT.DOC", "-d$"}, "Invalid hex string: "},
      {{"@IN.DOC", "@OUT.DOC", "-dh"}, "Invalid hex string: "},
      {{"@IN.DOC", "@OUT.DOC"}, ""},
      {{"@IN.DOC", "@OUT.DOC", "-m"}, ""},
      // A -g naming the input is dropped without a message.
      {{"@IN.DOC", "@OUT.DOC", "-g@in.doc"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.arguments), c.fatal) << testing::PrintToString(c.arguments);
  }
}

TEST_F(CommandLineTest, HexStartsInEveryForm) {
  for (std::string option : {"-d1F40", "-D1f40", "/d$1F40", "-d1f40h", "-d 1F40 "}) {
    ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", option}), "") << option;
    EXPECT_TRUE(state_->settings.drastic_mode);
    EXPECT_EQ(state_->settings.doc_start, 8000) << option;
    EXPECT_EQ(state_->settings.start_hex_text, "1F40");
    EXPECT_FALSE(state_->settings.search_backward);
  }
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-dFFFFFFFF"}), "");
  EXPECT_EQ(state_->settings.doc_start, -1);
}

TEST_F(CommandLineTest, LaterOptionsReplaceEarlierOnes) {
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-d10", "-d20", "-g@in.doc", "-g@OTHER.DOC"}), "");
  EXPECT_EQ(state_->settings.doc_start, 0x20);
  EXPECT_TRUE(state_->settings.use_prefix_file);
  EXPECT_EQ(state_->settings.prefix_file_name, dir_ / "OTHER.DOC");
  // A later empty -d asks for the start: N to the offered pointer leads
  // to the hex view, where Right twice, Esc, Enter and N (no backward
  // search) pick offset 2.
  ui::InitToolkitForTest(80, 25, "n\x1b[C\x1b[C\x1b\rn");
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-d1000", "-d", "-g@OTHER.DOC", "-g@IN.DOC"}), "");
  EXPECT_EQ(state_->settings.doc_start, 2);
  EXPECT_EQ(state_->settings.start_hex_text, "00000002");
  EXPECT_FALSE(state_->settings.search_backward);
  EXPECT_FALSE(state_->settings.use_prefix_file);
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-d1000", "-gOTHER", "-g@in.doc"}), "");
  EXPECT_FALSE(state_->settings.use_prefix_file);
}

TEST_F(CommandLineTest, NamesAreKeptExactlyAsTyped) {
  ASSERT_EQ(Parse({"@in.doc", "@Out.Doc"}), "");
  EXPECT_EQ(state_->settings.input_name, dir_ / "in.doc");
  EXPECT_EQ(state_->settings.output_name, dir_ / "Out.Doc");
  EXPECT_TRUE(state_->input.IsOpen());
}

TEST(MonochromeRequest, SecondCharacterDecides) {
  for (const char* yes : {"-m", "/M", "-mono", "/m?"}) EXPECT_TRUE(IsMonochromeRequest(yes)) << yes;
  for (const char* no : {"m", "-", "-x", "FILE.DOC", "", "+m"}) EXPECT_FALSE(IsMonochromeRequest(no)) << no;
}

TEST(Usage, SixteenLinesWithTheirIndents) {
  const auto& lines = UsageLines();
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "Usage: >TOVA");
  EXPECT_EQ(lines[3], "        option : -d  for Drastic Surgery");
  EXPECT_EQ(lines[5], "                     start of text of document.  It is");
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[14], "                 -m  forces monochrome on color adaptors, in");
  EXPECT_EQ(lines[15], "                     case you do not like TOVA's colors");
}

}  // namespace
}  // namespace tova::app
