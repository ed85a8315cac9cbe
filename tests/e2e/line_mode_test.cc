// The real binary run through pipes, as a script runs it: no screen, console
// lines on stdout, pop-up texts on stderr, keys from stdin.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova {
namespace {

using test::Bytes;
using test::ReadFile;
using test::RunProcess;
using test::TempDir;
using test::WriteFile;

// Compared as a prefix of stdout: sizeof counts the closing NUL, so callers use sizeof - 1 to
// compare just the visible characters and the newline.
const char kBannerTitle[] = "TOVA -- The Mendwell For WPerf5.x Version 3.0\n";

// Without keys the child's stdin ends at once, so a run that asks a question it should not ask
// cannot get an answer by accident.
test::ProcessResult Tova(const std::vector<std::string>& arguments, const std::string& keys = "") {
  return test::RunTova(arguments, keys);
}

// The console lines after the six-line banner.
std::string AfterBanner(const std::string& out) {
  size_t at = 0;
  // Each pass moves just past the next newline, so after six passes the offset is the start of the
  // seventh line. Output with fewer than six newlines ends the loop at npos and yields "", the
  // same result as a banner with nothing after it.
  for (int line = 0; line < 6 && at != std::string::npos; ++line) {
    at = out.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? "" : out.substr(at);
}

// Gives a test its own temporary directory with an input and an output path, neither of which
// exists yet. A test writes the input, runs the binary and compares exit code, stdout, stderr and
// the files left behind. Several tests run the binary more than once on the same two paths, so
// what an earlier run left in the output can matter to a later check.
class LineModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp also keeps the test body from running, so a build without the binary
    // reports skips and not a row of failures.
    if (test::TovaBinary().empty() || !test::PathExists(test::TovaBinary())) GTEST_SKIP() << "no tova binary";
  }
  // Must stay declared before the two paths: members are initialised in declaration order, and
  // both paths are built from this directory.
  TempDir dir_;
  std::string in_ = dir_ / "BAD.DOC";
  std::string out_ = dir_ / "GOOD.DOC";
};

TEST_F(LineModeTest, HealthyDocumentIsCopiedAndTheRunReported) {
  // The second argument is the offset at which the text starts, here 40, so the prefix is longer
  // than the 16 bytes of a bare header.
  Bytes doc = test::Document(test::Text("A sound paragraph.\n"), 40);
  WriteFile(in_, doc);
  auto r = Tova({in_, out_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, sizeof kBannerTitle - 1), kBannerTitle);
  EXPECT_EQ(AfterBanner(r.out), "Working.\nDONE\nRepaired copy: " + out_ + " (no repairs)\n");
  EXPECT_EQ(r.err, "");
  // With nothing to repair the copy has to match byte for byte, prefix included.
  EXPECT_EQ(ReadFile(out_), doc);
}

// File names in the pick list's lines: C0 and C1 controls (bare 0x9B, and
// U+009B in UTF-8, which some terminals read as CSI) are shown as '?'.
TEST_F(LineModeTest, NamesInThePickListNeverActOnTheTerminal) {
  // A hex escape takes in as many hex digits as follow it. The names go on with "n" or ".", which
  // end the escape; a letter from a to f there would become part of the number.
  for (const char* name : {"c1\x9bname.wp", "u\xc2\x9bname.wp", "esc\x1bname.wp", "bell\aname.wp", "caf\xc3\xa9.wp"}) {
    WriteFile(dir_ / name, test::Text("x"));
  }
  // Without arguments the run reads its input name from stdin: first a line with a wildcard that
  // matches the five files, then the answer n.
  auto r = Tova({}, dir_.path() + "/*.*\nn\n");
  for (char c : r.err) {
    // The cast matters where char is signed: 0x9B would be negative there and pass for a value
    // below 0x20. The check works on single bytes, so a new test name must avoid UTF-8 trail bytes
    // from 0x80 to 0x9F; é (C3 A9) passes, É (C3 89) would not.
    const auto byte = static_cast<uint8_t>(c);
    EXPECT_FALSE((byte < 0x20 && c != '\n') || (byte >= 0x7F && byte < 0xA0))
        << "byte " << int{byte} << " in " << r.err;
  }
  EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos);
  EXPECT_NE(r.err.find("\nc1?name.wp\n"), std::string::npos) << r.err;
  // The two bytes C2 9B are one character and give one '?', not two. The newlines on both sides
  // make the search match a whole line of the list.
  EXPECT_NE(r.err.find("\nu?name.wp\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nesc?name.wp\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\ncaf\xc3\xa9.wp\n"), std::string::npos) << "other characters stay: " << r.err;
}

TEST_F(LineModeTest, ProgressDotPerRefill) {
  // The file is 40016 bytes long, enough to need more than one read. A short document shows
  // "Working." with one dot, so the second dot can come only from a refill.
  WriteFile(in_, test::Document(Bytes(40000, 'a'), 16));
  auto r = Tova({in_, out_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // number of dots beyond the second is left open.
  EXPECT_EQ(AfterBanner(r.out).rfind("Working..", 0), 0u) << r.out;
  EXPECT_NE(AfterBanner(r.out).find("\nDONE\n"), std::string::npos);
}

// A single argument that asks for nothing (the output name forgotten) is
// a mistake a script must see: the usage text, and exit code 2.
TEST_F(LineModeTest, StrayArgumentPrintsTheUsageTextAndFails) {
  WriteFile(in_, test::Document(test::Text("text"), 16));
  // The last case is an existing, sound document: even a good input name alone must not start a
  // repair.
  for (const std::string& argument : {std::string("m"), std::string("-"), std::string("-x"), in_}) {
    auto r = Tova({argument});
    EXPECT_EQ(r.exit_code, 2) << argument;
    std::string usage = AfterBanner(r.out);
    EXPECT_EQ(usage.rfind("Usage: >TOVA\nOR >TOVA Infile Outfile [-d[hex]] [-s] [-gfilespec] [-m]\n", 0), 0u)
        << usage;
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 20) << argument;
  }
  // The input is still the sole entry, so no output was created under a made-up name.
  EXPECT_EQ(test::AllEntriesIn(dir_.path()), std::vector<std::string>{"BAD.DOC"});
}

// --help and --version answer on stdout alone, as a Unix tool does: no
// banner, nothing on stderr, exit code 0.
TEST_F(LineModeTest, HelpAndVersionPrintTheirTextAlone) {
  const auto version = Tova({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, std::string("tova (TOVA) ") + TOVA_PROJECT_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  // The text is compared from the first byte of stdout, without AfterBanner, which is what shows
  // that no banner came before it.
  const auto help = Tova({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: >TOVA\nOR >TOVA Infile Outfile ", 0), 0u) << help.out;
  EXPECT_EQ(std::count(help.out.begin(), help.out.end(), '\n'), 20) << help.out;
  EXPECT_EQ(help.err, "");
}

// After DONE the run names its copy and what went into it, counted from
// the repairs it made: singular and plural, markers apart.
TEST_F(LineModeTest, TheLastLineNamesTheCopyAndCountsTheRepairs) {
  // Repairs go by run, not by byte: C9 CA together give 2 repairs and 1 marker, while C9 and CA
  // with text between them give 4 and 2. The dropped FF counts as a repair but leaves no marker.
  const struct {
    const char* what;
    Bytes text;
    std::string summary;
  } cases[] = {
      {"sound", test::Text("sound"), "no repairs"},
      {"a stray FF byte, dropped unmarked", test::Cat({test::Text("ab"), {0xFF}, test::Text("cd")}),
       "1 repair, no **FIX** markers"},
      {"a run of invalid code bytes, marked", test::Cat({test::Text("ab"), {0xC9, 0xCA}, test::Text("cd")}),
       "2 repairs, 1 **FIX** marker"},
      {"two marked runs", test::Cat({test::Text("ab"), {0xC9}, test::Text("cd"), {0xCA}, test::Text("ef")}),
       "4 repairs, 2 **FIX** markers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(in_, test::Document(c.text, 16));
    // From the second case on the output already exists. No keys are supplied and the run must
    // still exit with 0, so replacing an old copy may not ask a question.
    auto r = Tova({in_, out_});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\nDONE\nRepaired copy: " + out_ + " (" + c.summary + ")\n"), std::string::npos) << r.out;
  }
  // The sample of tools/demo.sh: a mended length word, invalid bytes and a
  // stray byte.
  auto r = Tova({std::string(TOVA_SOURCE_DIR) + "/examples/damaged.wp", out_});
  EXPECT_NE(r.out.find("Repaired copy: " + out_ + " (5 repairs, 2 **FIX** markers)\n"), std::string::npos) << r.out;
}

TEST_F(LineModeTest, BadInputGetsItsMessageAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    Bytes input;
    std::string message;
  };
  const Bytes header = test::Header(16);
  // A prefix that cannot be kept also says what to try.
  const std::string hint =
      "tova: the prefix cannot be kept: try Drastic Surgery (-d); tova-scan FILE suggests where the text starts\n";
  // The header is 16 bytes and "text" adds 4, so these files end at offset 20. A pointer of 20
  // leaves no text, 1000 lies far outside, and 19 leaves a single byte, which is refused as well.
  // A negative pointer has a message of its own.
  const Case cases[] = {
      {"empty", {}, "Problem with input file"},
      {"one byte", {0xFF}, "Problem with input file"},
      {"15 bytes", Bytes(header.begin(), header.end() - 1), "Problem with input file"},
      {"negative pointer", test::Cat({test::Header(-20), test::Text("text")}), "Bad file prefix"},
      {"pointer at the end", test::Cat({test::Header(20), test::Text("text")}),
       "Either no text or bad file prefix"},
      {"pointer past the end", test::Cat({test::Header(1000), test::Text("text")}),
       "Either no text or bad file prefix"},
      {"one byte of text", test::Cat({test::Header(19), test::Text("text")}), "Either no text or bad file prefix"},
  };
  for (const Case& c : cases) {
    WriteFile(in_, c.input);
    auto r = Tova({in_, out_});
    EXPECT_EQ(r.exit_code, 1) << c.what;
    // A file shorter than the 16-byte header has no prefix to replace, so its message comes
    // without the hint about Drastic Surgery.
    const bool prefix = c.message != "Problem with input file";
    EXPECT_EQ(r.err, "FATAL ERROR: " + c.message + "\n" + (prefix ? hint : "")) << c.what;
    EXPECT_EQ(AfterBanner(r.out), "") << c.what;
    // This holds for the later cases only because no earlier one created the output; a case that
    // succeeds does not belong in this list.
    EXPECT_FALSE(test::PathExists(out_)) << c.what;
    EXPECT_EQ(ReadFile(in_), c.input) << c.what;
  }
}

TEST_F(LineModeTest, CommandLineErrors) {
  WriteFile(in_, test::Document(test::Text("text"), 16));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    std::string reason;  // the system's, for a refused name
  };
  // "/" binds tighter than "+", so the directory and the name are joined before the message text
  // is added. "./bad.doc" differs from the input name in spelling and case yet counts as the same
  // file, and the hex digits are reported in capitals: -dxyz gives XYZ.
  const Case cases[] = {
      {{dir_ / "NONE.DOC", out_}, "Problem opening input file",
       "tova: cannot open '" + dir_ / "NONE.DOC" + "': No such file or directory"},
      {{dir_.path(), out_}, "Problem opening input file", "tova: cannot open '" + dir_.path() + "': Is a directory"},
      {{in_, dir_ / "./bad.doc"}, "Input and output files must be different", ""},
      {{in_, out_, "-z"}, "Error in command line parameter: -z", ""},
      {{in_, out_, "-g" + in_ + "X"}, "-g option valid only for Drastic Surgery, but -d not used", ""},
      {{in_, out_, "-dxyz"}, "Invalid hex string: XYZ", ""},
      {{in_, dir_ / "no/such/folder/OUT.DOC"}, "Unable to create output file",
       "tova: cannot create '" + dir_ / "no/such/folder/OUT.DOC" + "': No such file or directory"},
      // An absolute path is no option, though it starts with "/" (here /m).
      {{in_, out_, "/mnt/usb/donor.wp"}, "Error in command line parameter: /mnt/usb/donor.wp", ""},
      {{in_, out_, "-d0", "/gDONOR/X.WP"}, "Error in command line parameter: /gDONOR/X.WP", ""},
  };
  for (const Case& c : cases) {
    auto r = Tova(c.arguments);
    EXPECT_EQ(r.exit_code, 1) << c.message;
    // The whole of stderr is compared: one line for errors found in the arguments, and a second
    // with the system's reason where a file could not be opened or created.
    EXPECT_EQ(r.err, "FATAL ERROR: " + c.message + "\n" + (c.reason.empty() ? "" : c.reason + "\n"));
    EXPECT_FALSE(test::PathExists(out_));
  }
}

TEST_F(LineModeTest, UnreadableInputAsAnUnprivilegedUser) {
  // Root passes ordinary permission checks, so the refusal has to be provoked as another user, and
  // only root can switch to one with runuser.
  if (::geteuid() != 0 || ::access("/usr/sbin/runuser", X_OK) != 0) GTEST_SKIP() << "needs root and runuser";
  WriteFile(in_, test::Document(test::Text("text"), 16));
  ::chmod(in_.c_str(), 0600);
  ::chmod(dir_.path().c_str(), 0777);
  // Mode 0600 on the file shuts nobody out, while 0777 on the directory lets it through, so the
  // failure comes from opening the file and not from reaching it.
  auto r = RunProcess({"/usr/sbin/runuser", "-u", "nobody", "--", test::TovaBinary(), in_, out_});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "FATAL ERROR: Problem opening input file\ntova: cannot open '" + in_ + "': Permission denied\n");
}

TEST_F(LineModeTest, QuestionsAreAnsweredFromStandardInput) {
  Bytes foreign = test::Document(test::Text("some text"), 16);
  // Damages the first byte of the header, which is enough for the run to doubt the file type and
  // ask.
  foreign[0] = 0;
  WriteFile(in_, foreign);
  {
    auto r = Tova({in_, out_}, "n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Are you sure input file is a WP5 doc file?"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("FATAL ERROR: Input must be WP5 doc file\n"), std::string::npos) << r.err;
    EXPECT_FALSE(test::PathExists(out_));
  }
  {
    // Y, then 1 and a line end (Enter) to the version question.
    auto r = Tova({in_, out_}, "y1\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Bytes expected = test::Document(test::Text("some text"), 16);
    // The answer 1 ends up in byte 11 of the prefix. The expected document is built afresh, so the
    // comparison also demands that the damaged first byte is put right.
    expected[11] = 1;
    EXPECT_EQ(ReadFile(out_), expected);
  }
}

TEST_F(LineModeTest, KeyboardInputThatEndsNeverHangs) {
  Bytes locked = test::Cat({test::Header(16, 8310), test::Text("secret")});
  WriteFile(in_, locked);
  // A non-zero second argument to Header makes the document look locked, which raises a question;
  // with an empty stdin the run must give up rather than wait or assume an answer.
  auto r = Tova({in_, out_}, "");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("keyboard input ended"), std::string::npos) << r.err;
  EXPECT_FALSE(test::PathExists(out_));
}

TEST_F(LineModeTest, LockedDocument) {
  WriteFile(in_, test::Cat({test::Header(16, 8310), test::Text("secret")}));
  // The Y run has to come first: it must leave no output, and the N run then creates one.
  auto yes = Tova({in_, out_}, "Y");
  EXPECT_EQ(yes.exit_code, 1);
  EXPECT_NE(yes.err.find("FATAL ERROR: TOVA cannot process locked files\n"), std::string::npos);
  EXPECT_FALSE(test::PathExists(out_));
  auto no = Tova({in_, out_}, "N");
  EXPECT_EQ(no.exit_code, 0) << no.err;
  // Answering N clears the lock value in the prefix to 0 and keeps the text as it is.
  EXPECT_EQ(ReadFile(out_), test::Cat({test::Header(16, 0), test::Text("secret")}));
}

TEST_F(LineModeTest, FatalErrorNeverRemovesADeviceNamedAsOutput) {
  std::string node = dir_ / "null";
  // Creates a node with the numbers of Linux's null device inside the temporary directory, so a
  // wrong removal would hit this node and not the system's own. Making device nodes needs
  // privilege, hence the skip.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod not permitted";
  WriteFile(in_, test::Cat({test::Header(-1), test::Text("text")}));
  auto r = Tova({in_, node});
  EXPECT_EQ(r.err.rfind("FATAL ERROR: Bad file prefix\n", 0), 0u) << r.err;
  struct stat st;
  // lstat looks at the name itself. The assertion stops the test on failure, because st would then
  // be read without having been filled in.
  ASSERT_EQ(::lstat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(LineModeTest, RepairedOutputToStandardOutputOrAFifo) {
  Bytes doc = test::Document(test::Text("piped text"), 16);
  WriteFile(in_, doc);
  auto r = Tova({in_, "/dev/stdout"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Stdout must hold the document and nothing else, so the banner and the DONE line have to go to
  // stderr in this case.
  EXPECT_EQ(r.out, std::string(doc.begin(), doc.end()));
  EXPECT_NE(r.err.find("DONE"), std::string::npos);

  std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until someone reads it, so the reader has to run in a thread
  // of its own before tova starts. The path is captured by reference and outlives the future,
  // whose destructor waits for the thread.
  auto cat = std::async(std::launch::async, [&] { return RunProcess({"/bin/cat", fifo}); });
  auto f = Tova({in_, fifo});
  EXPECT_EQ(f.exit_code, 0) << f.err;
  // Should tova never have opened the FIFO, this lets the reader end.
  int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  // With O_NONBLOCK the open fails at once if nobody has the FIFO open for reading, so a negative
  // value is normal after a good run.
  if (release >= 0) ::close(release);
  EXPECT_EQ(cat.get().out, std::string(doc.begin(), doc.end()));
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(LineModeTest, DrasticSurgeryFromAGivenStart) {
  Bytes doc = test::Document(test::Text("the text itself"), 30);
  WriteFile(in_, doc);
  const Bytes original = ReadFile(in_);  // the input stays as it is through every run below
  // The prefix expected when no donor is given: a 16-byte header pointing to offset 66, then 50
  // bytes that are zero apart from the four set below.
  Bytes default_prefix = test::Header(66, 0, 0);
  default_prefix.resize(66, 0);
  default_prefix[16] = 0xFB;
  default_prefix[17] = 0xFF;
  default_prefix[18] = 5;
  default_prefix[20] = 50;
  {
    auto r = Tova({in_, out_, "-d0"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(AfterBanner(r.out), "DONE\nRepaired copy: " + out_ + " (Drastic Surgery from offset 00000000)\n");
    // Offset 0 keeps the whole input as text, its old prefix included: 66 + 45 = 111 bytes.
    EXPECT_EQ(ReadFile(out_), test::Cat({default_prefix, doc}));
  }
  {
    auto r = Tova({in_, out_, "-d1e"});  // 30: where the text starts
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFile(out_), test::Cat({default_prefix, test::Text("the text itself")}));
  }
  {
    // Without digits the input's own pointer is offered.
    auto r = Tova({in_, out_, "-d"}, "y");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The input's pointer is 30 and the file is 45 bytes long, which leaves the 15 bytes offered.
    EXPECT_NE(r.err.find("Prefix data indicate text of 15 bytes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try Drastic Surgery with that value?"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(out_), test::Cat({default_prefix, test::Text("the text itself")}));
  }
  {
    std::string donor = dir_ / "DONOR.DOC";
    Bytes donor_bytes = test::Document(test::Text("donor text"), 40);
    // Without this mark in bytes 16 to 39 the test could not tell whether the donor's whole prefix
    // was copied or just its header.
    donor_bytes[20] = 0x77;  // part of the donor's index blocks
    WriteFile(donor, donor_bytes);
    // The donor is stored as DONOR.DOC but asked for in lower case, so the name must be found
    // regardless of case.
    auto r = Tova({in_, out_, "-d1E", "-g" + dir_ / "donor.doc"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFile(out_), test::Cat({Bytes(donor_bytes.begin(), donor_bytes.begin() + 40),
                                         test::Text("the text itself")}));
  }
  {
    // Relies on the block before it having written the output. A donor that cannot be opened must
    // stop the run before that file is touched.
    const Bytes before = ReadFile(out_);  // the previous run's repair
    auto r = Tova({in_, out_, "-d1E", "-g" + dir_ / "NONE.DOC"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "FATAL ERROR: Cannot find or open " + dir_ / "NONE.DOC" + "\ntova: cannot open '" +
                         dir_ / "NONE.DOC" + "': No such file or directory\n");
    EXPECT_EQ(ReadFile(out_), before);
  }
  EXPECT_EQ(ReadFile(in_), original);
}

TEST_F(LineModeTest, PickingTheStartNeedsAScreen) {
  // No pointer to offer: the hex view would open at once, and a script
  // gives the start as -dHEX instead.
  WriteFile(in_, test::Cat({test::Header(-1), test::Text("the text itself")}));
  const std::string instead =
      "tova: no screen for the hex view here; give the start as -dHEX (tova-scan FILE suggests one)\n";
  auto r = Tova({in_, out_, "-d"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "FATAL ERROR: Unable to display file\n" + instead);
  EXPECT_FALSE(test::PathExists(out_));
  // The offer is still made; N leads to the view.
  WriteFile(in_, test::Document(test::Text("the text itself"), 30));
  // The pointer 30 is usable again, so there is an offer to refuse. The answer n is echoed as a
  // capital N after the default [Y].
  r = Tova({in_, out_, "-d"}, "n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Prefix data indicate text of 15 bytes\nTry Drastic Surgery with that value? [Y] N\n"
            "FATAL ERROR: Unable to display file\n" + instead);
  EXPECT_FALSE(test::PathExists(out_));
}

TEST_F(LineModeTest, ClosedStandardInputIsNoKeyboard) {
  // With stdin closed the input file would get descriptor 0; its own bytes
  // must never be read as answers.
  Bytes doc = test::Cat({test::Header(16, 8310), test::Text("nnnnyyyy")});
  WriteFile(in_, doc);
  // The shell closes stdin with <&- and exec puts tova in its place, so the exit code is tova's
  // own. Passing the paths as $0 to $2 in quotes keeps them whole whatever characters they hold.
  auto r = RunProcess({"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" <&-", test::TovaBinary(), in_, out_});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("keyboard input ended"), std::string::npos) << r.err;
  EXPECT_FALSE(test::PathExists(out_));
}

TEST_F(LineModeTest, InputThatIsNoRegularFileIsRefused) {
  std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to this FIFO, so an ordinary blocking open for reading would wait forever; the
  // refusal has to come without one.
  for (const std::string& input : {fifo, std::string("/dev/null")}) {
    auto r = Tova({input, out_});
    EXPECT_EQ(r.exit_code, 1) << input;
    EXPECT_EQ(r.err, "FATAL ERROR: Problem opening input file\ntova: cannot open '" + input +
                         "': not a regular file\n")
        << input;
  }
}

TEST_F(LineModeTest, UntestedWriteFailureExitsWithTheErrorNumber) {
  if (!test::PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile(in_, test::Document(test::Text("text"), 16));
  auto r = Tova({in_, "/dev/full"});
  // A failed write exits with the system's error number, unlike the fatal errors above, which exit
  // with 1.
  EXPECT_EQ(r.exit_code, 28);  // ENOSPC
  EXPECT_NE(r.err.find("write /dev/full failed: No space left on device (error 28)"), std::string::npos) << r.err;
}

// Messages that say what to do next, through pipes as a script sees them.
TEST_F(LineModeTest, MessagesSayWhatToDo) {
  WriteFile(in_, test::Cat({test::Header(-7), test::Text("some text of the document")}));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string first;
    std::string second;
  };
  // The pointer of -7 serves the last two cases: with -d it leaves no start to offer, so the run
  // goes straight to the hex view, and without -d the prefix itself is refused. In the first case
  // the stray value is reported before either.
  const Case cases[] = {
      {"a value apart from its letter", {in_, out_, "-d", "1F40"}, "FATAL ERROR: Error in command line parameter: 1F40\n",
       "tova: an option's value is attached to its letter: -d1F40\n"},
      {"no screen for the hex view", {in_, out_, "-d"}, "FATAL ERROR: Unable to display file\n",
       "tova: no screen for the hex view here; give the start as -dHEX (tova-scan FILE suggests one)\n"},
      {"a negative pointer", {in_, out_}, "FATAL ERROR: Bad file prefix\n",
       "tova: the prefix cannot be kept: try Drastic Surgery (-d); tova-scan FILE suggests where the text starts\n"},
  };
  for (const Case& c : cases) {
    auto r = Tova(c.arguments);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.err, c.first + c.second) << c.what;
    EXPECT_FALSE(test::PathExists(out_)) << c.what;
  }
  // A pointer at the last byte: no text.
  WriteFile(in_, test::Cat({test::Header(20), test::Text("abcde")}));
  // The file is 16 + 5 = 21 bytes, so pointer 20 names its last byte, and one byte does not count
  // as text.
  auto r = Tova({in_, out_});
  EXPECT_EQ(r.err, "FATAL ERROR: Either no text or bad file prefix\n"
                   "tova: the prefix cannot be kept: try Drastic Surgery (-d); tova-scan FILE suggests where the text starts\n");
}

}  // namespace
}  // namespace tova
