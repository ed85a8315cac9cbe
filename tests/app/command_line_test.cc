#include "app/command_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "surgery/start_selection.h"
#include "ui/testing/fake_terminal.h"
#include "util/fatal.h"

namespace tova::app {
namespace {

using test::TempDir;
using test::WriteFile;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "IN.DOC", test::Document(test::Text("hello world"), 16));
    WriteFile(dir_ / "OTHER.DOC", test::Document(test::Text("donor"), 16));
  }

  // Reads and checks the arguments (names relative to the temporary folder
  // where they start with "@") as the program does, and returns the fatal
  // message, or "". With pick_start, a -d without digits then has its start
  // chosen on the keys typed.
  std::string Parse(std::vector<std::string> arguments, bool pick_start = false) {
    for (std::string& a : arguments) {
      size_t at = a.find('@');
      if (at != std::string::npos) a.replace(at, 1, dir_.path() + "/");
    }
    input_ = std::make_unique<PosixFile>();
    request_.reset();
    detail_.clear();
    try {
      request_ = CheckCommandLine(ParseCommandLine(arguments), term_->session(), *input_);
      if (pick_start && request_->drastic && !request_->doc_start) {
        const std::optional<surgery::DocStart> start = surgery::ChooseDocStart(term_->session(), *input_);
        request_->doc_start = start->doc_start;
        request_->search_backward = start->search_backward;
      }
    } catch (const FatalErrorExit& e) {
      detail_ = e.detail();
      std::string m = e.message();
      size_t at = m.find(dir_.path() + "/");
      if (at != std::string::npos) m.replace(at, dir_.path().size() + 1, "@");
      return m;
    }
    return "";
  }

  TempDir dir_;
  std::optional<ui::FakeTerminal> term_{std::in_place, 80, 25};
  std::unique_ptr<PosixFile> input_;
  std::optional<RunRequest> request_;
  std::string detail_;  // of the last fatal error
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
      // -s goes with -d and its digits only.
      {{"@IN.DOC", "@OUT.DOC", "-s"}, "-s option valid only with -d and hex digits"},
      {{"@IN.DOC", "@OUT.DOC", "-d", "-s"}, "-s option valid only with -d and hex digits"},
      {{"@IN.DOC", "@OUT.DOC", "-d1F40", "-sx"}, "Error in command line parameter: -sx"},
      {{"@IN.DOC", "@OUT.DOC", "-d1F40", "-s"}, ""},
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
    EXPECT_TRUE(request_->drastic);
    EXPECT_EQ(request_->doc_start, 8000) << option;
    EXPECT_FALSE(request_->search_backward);
  }
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-dFFFFFFFF"}), "");
  EXPECT_EQ(request_->doc_start, -1);
}

TEST_F(CommandLineTest, LaterOptionsReplaceEarlierOnes) {
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-d10", "-d20", "-g@in.doc", "-g@OTHER.DOC"}), "");
  EXPECT_EQ(request_->doc_start, 0x20);
  EXPECT_TRUE(request_->use_donor);
  EXPECT_EQ(request_->donor_name, dir_ / "OTHER.DOC");
  // A later empty -d asks for the start: N to the offered pointer leads
  // to the hex view, where Right twice, Esc, Enter and N (no backward
  // search) pick offset 2.
  term_->Type("n\x1b[C\x1b[C\x1b\rn");
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-d1000", "-d", "-g@OTHER.DOC", "-g@IN.DOC"}, true), "");
  EXPECT_EQ(request_->doc_start, 2);
  EXPECT_FALSE(request_->search_backward);
  EXPECT_FALSE(request_->use_donor);
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-d1000", "-gOTHER", "-g@in.doc"}), "");
  EXPECT_FALSE(request_->use_donor);
}

TEST_F(CommandLineTest, DashSIsTheBackwardSearchOfTheStartGiven) {
  ASSERT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-d36E0", "-S"}), "");
  EXPECT_EQ(request_->doc_start, 0x36E0);
  EXPECT_TRUE(request_->search_backward);
}

// A value parted from its letter by a blank is a bad parameter, and the
// second line says how it is written.
TEST_F(CommandLineTest, AValuePartedFromItsLetterIsShownAttached) {
  struct Case {
    std::vector<std::string> arguments;
    std::string fatal;
    std::string detail;
  };
  const Case cases[] = {
      {{"@IN.DOC", "@OUT.DOC", "-d", "1F40"}, "Error in command line parameter: 1F40",
       "an option's value is attached to its letter: -d1F40"},
      {{"@IN.DOC", "@OUT.DOC", "-d", "/g", "x"}, "Error in command line parameter: x",
       "an option's value is attached to its letter: /gx"},
      // A bad option after a bare one is no value of it.
      {{"@IN.DOC", "@OUT.DOC", "-d", "-x"}, "Error in command line parameter: -x", ""},
      {{"@IN.DOC", "@OUT.DOC", "-m", "1F40"}, "Error in command line parameter: 1F40", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.arguments), c.fatal) << testing::PrintToString(c.arguments);
    EXPECT_EQ(detail_, c.detail) << testing::PrintToString(c.arguments);
  }
}

TEST_F(CommandLineTest, NamesAreKeptExactlyAsTyped) {
  ASSERT_EQ(Parse({"@in.doc", "@Out.Doc"}), "");
  EXPECT_EQ(request_->input_name, dir_ / "in.doc");
  EXPECT_EQ(request_->output_name, dir_ / "Out.Doc");
  EXPECT_TRUE(input_->IsOpen());
}

// Reading the command line looks at no file: what it says, and the first
// argument that is no option, are read as they are written.
TEST(ParseCommandLine, ReadsTheArgumentsAsWritten) {
  const CommandLine line = ParseCommandLine({"/no/such/in", "out", "-m", "-d1f40h", "-gD.WP", "-x", "-d"});
  EXPECT_EQ(line.input_name, "/no/such/in");
  EXPECT_EQ(line.output_name, "out");
  EXPECT_TRUE(line.monochrome);
  EXPECT_TRUE(line.drastic);
  EXPECT_EQ(line.start_hex_text, "1f40h") << "the options after a bad argument are not read";
  EXPECT_TRUE(line.donor_given);
  EXPECT_EQ(line.donor_name, "D.WP");
  EXPECT_TRUE(line.has_bad_argument);
  EXPECT_EQ(line.bad_argument, "-x");
  EXPECT_FALSE(ParseCommandLine({"a", "b", "-x", "-m"}).monochrome) << "a -m after the bad argument";
  EXPECT_TRUE(ParseCommandLine({"a", "b", "/mnt/usb/donor.wp"}).has_bad_argument) << "a path, not /m";
}

// The monochrome request takes effect before a bad argument is reported,
// but only once the names differ.
TEST_F(CommandLineTest, MonochromeComesAfterTheSameFileCheck) {
  EXPECT_EQ(Parse({"@IN.DOC", "@in.doc", "-m"}), "Input and output files must be different");
  EXPECT_FALSE(term_->session().Monochrome());
  EXPECT_EQ(Parse({"@IN.DOC", "@OUT.DOC", "-m", "-x"}), "Error in command line parameter: -x");
  EXPECT_TRUE(term_->session().Monochrome());
}

TEST(MonochromeRequest, SecondCharacterDecides) {
  for (const char* yes : {"-m", "/M", "-mono", "/m?"}) EXPECT_TRUE(IsMonochromeRequest(yes)) << yes;
  for (const char* no : {"m", "-", "-x", "FILE.DOC", "", "+m"}) EXPECT_FALSE(IsMonochromeRequest(no)) << no;
}

// --help and --version are asked for exactly; anything else alone is the
// monochrome request or a mistake (a forgotten output name among them).
TEST(SingleArgument, HelpAndVersionExactlyTheRestByItsLetter) {
  const struct {
    const char* argument;
    SingleArgument read;
  } cases[] = {
      {"--help", SingleArgument::kHelp},          {"--version", SingleArgument::kVersion},
      {"-m", SingleArgument::kMonochrome},        {"-mono", SingleArgument::kMonochrome},
      {"--HELP", SingleArgument::kOther},         {"--versions", SingleArgument::kOther},
      {"-help", SingleArgument::kOther},          {"damaged.wp", SingleArgument::kOther},
      {"--", SingleArgument::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadSingleArgument(c.argument), c.read) << c.argument;
}

// The usage text names every option the command line takes, -s among them.
TEST(Usage, NamesEveryOptionWithItsIndents) {
  const auto& lines = UsageLines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "Usage: >TOVA");
  EXPECT_EQ(lines[1], "OR >TOVA Infile Outfile [-d[hex]] [-s] [-gfilespec] [-m]");
  EXPECT_EQ(lines[3], "        option : -d  for Drastic Surgery");
  EXPECT_EQ(lines[5], "                     start of text of document.  It is");
  EXPECT_EQ(lines[11], "                 -s  with -d and hex: first search backward");
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(lines[16], "                 -m  forces monochrome on color adaptors, in");
  EXPECT_EQ(lines[17], "                     case you do not like TOVA's colors");
  EXPECT_EQ(lines[18], "                 --help     this text");
  EXPECT_EQ(lines[19], "                 --version  the version of TOVA");
}

}  // namespace
}  // namespace tova::app
