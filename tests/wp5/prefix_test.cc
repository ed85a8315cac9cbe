/*
 * Tests how a WP5 header is recognised, how the default prefix is built and how CheckInputPrefix
 * accepts, repairs or refuses an input. Most cases build a 16-byte header, pad it to a chosen file
 * size and run it through Check, which gathers the message, header, settings and read position in
 * one result. ScriptedQuestions stands in for the user, and its log shows which questions came up
 * and in what order. That order matters: the foreign-header questions come first, then the sign of
 * the pointer, the lock question and the pointer's upper bound.
 */
#include "wp5/prefix.h"

#include <gtest/gtest.h>

#include "support/wp5_builder.h"

namespace tova::wp5 {
namespace {

using test::Bytes;
using test::Header;

// Answers the prefix check's questions from a script and records them.
class ScriptedQuestions : public PrefixQuestions {
 public:
  // The defaults accept a foreign file and confirm a lock, so a test sets only the answer it needs
  // to differ.
  bool wp5 = true;
  int version = 0;
  bool locked = true;
  std::vector<std::string> asked;
  bool ConfirmWp5File() override {
    asked.push_back("wp5");
    return wp5;
  }
  int AskVersion() override {
    asked.push_back("version");
    return version;
  }
  bool ConfirmLocked() override {
    asked.push_back("locked");
    return locked;
  }
};

struct CheckResult {
  std::string fatal;  // the failure's message; empty when the check passed
  Bytes header;
  PrefixCheck settings;
  int64_t position = 0;
};

CheckResult Check(const Bytes& file, ScriptedQuestions& q) {
  MemoryFile input(file);
  CheckResult r;
  // The filler differs from the headers used here, so bytes the check leaves unwritten show up
  // when a test compares the header.
  r.header.assign(16, 0xEE);
  const Result<PrefixCheck> check = CheckInputPrefix(input, r.header.data(), q);
  if (check.ok()) {
    r.settings = *check;
  } else {
    r.fatal = check.failure().message;
  }
  // Taken on failure too, though only the accepted cases compare it.
  r.position = input.position();
  return r;
}

// Also shortens: a size below 16 cuts the header itself, which the short-file test relies on.
Bytes WithSize(Bytes header, size_t size) {
  header.resize(size, 'x');
  return header;
}

TEST(IsValidPrefix, TestsSignatureProductAndFileTypeOnly) {
  Bytes h = Header(100);
  EXPECT_TRUE(IsValidPrefix(h.data()));
  h[10] = 5;   // major version
  h[14] = 7;   // reserved word
  h[12] = 1;   // key
  EXPECT_TRUE(IsValidPrefix(h.data()));
  for (size_t at : {0u, 1u, 2u, 3u, 8u, 9u}) {
    Bytes bad = Header(100);
    // Flipping one bit always changes the byte, so each pass breaks exactly one tested position.
    bad[at] ^= 0x01;
    EXPECT_FALSE(IsValidPrefix(bad.data())) << "byte " << at;
  }
}

TEST(DefaultPrefix, IsSixtySixBytesPointingAtItsOwnEnd) {
  const auto& p = DefaultPrefix();
  EXPECT_TRUE(IsValidPrefix(p.data()));
  EXPECT_EQ(DocumentPointer(p.data()), 66);
  const Bytes expected_block = {0xFB, 0xFF, 0x05, 0x00, 0x32, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(p.begin() + 16, p.begin() + 26), expected_block);
  // The block's size word 0x32 is 50, five slots of ten bytes, and 16 + 50 gives the pointer 66.
  // Its first ten bytes are compared above, leaving 40 zeros.
  for (size_t i = 26; i < 66; ++i) EXPECT_EQ(p[i], 0) << i;
  MemoryFile out;
  WriteDefaultPrefix(out);
  EXPECT_EQ(out.bytes(), Bytes(p.begin(), p.end()));
  EXPECT_EQ(out.writes(), 1);
}

TEST(CheckInputPrefix, PointerBoundsAgainstTheFileSize) {
  struct Case {
    int32_t pointer;
    size_t size;
    std::string fatal;
  };
  // The largest pointer accepted is the file size less 2: 98 of 100 passes and 99 fails, as 14 of
  // 16 passes. Negative pointers get a message of their own.
  const Case cases[] = {
      {98, 100, ""},
      {99, 100, "Either no text or bad file prefix"},
      {100, 100, "Either no text or bad file prefix"},
      {14, 16, ""},  // a 16-byte file whose pointer lies inside the header
      {-1, 100, "Bad file prefix"},
      {INT32_MIN, 100, "Bad file prefix"},
      {0, 100, ""},
  };
  for (const Case& c : cases) {
    ScriptedQuestions q;
    CheckResult r = Check(WithSize(Header(c.pointer), c.size), q);
    EXPECT_EQ(r.fatal, c.fatal) << "pointer " << c.pointer;
    if (c.fatal.empty()) {
      EXPECT_EQ(r.settings.doc_start, c.pointer);
      EXPECT_EQ(r.settings.input_size, static_cast<int32_t>(c.size));
      EXPECT_EQ(r.position, 16);
      EXPECT_TRUE(q.asked.empty());
    }
  }
}

TEST(CheckInputPrefix, ShortFilesAreRefused) {
  for (size_t size : {0u, 1u, 15u}) {
    ScriptedQuestions q;
    EXPECT_EQ(Check(WithSize(Header(16), size), q).fatal, "Problem with input file") << size;
  }
}

TEST(CheckInputPrefix, ForeignHeaderIsQuestionedAndMadeUp) {
  Bytes file = WithSize(Header(40, 0), 100);
  file[0] = 0x00;   // broken signature
  file[10] = 9;     // major version: made 0
  file[14] = 0x55;  // reserved: made 0
  ScriptedQuestions q;
  q.version = 1;
  CheckResult r = Check(file, q);
  ASSERT_EQ(r.fatal, "");
  EXPECT_EQ(q.asked, (std::vector<std::string>{"wp5", "version"}));
  // The pointer 40 survives from the file, while the version comes from the scripted answer 1.
  Bytes expected = Header(40, 0, 1);
  EXPECT_EQ(r.header, expected);
}

TEST(CheckInputPrefix, ForeignHeaderRefusedOnNo) {
  Bytes file = WithSize(Header(40), 100);
  file[9] = 11;  // file type 11 is not a document
  ScriptedQuestions q;
  q.wp5 = false;
  CheckResult r = Check(file, q);
  EXPECT_EQ(r.fatal, "Input must be WP5 doc file");
  // A no ends the check at once, so the version is not asked for.
  EXPECT_EQ(q.asked, (std::vector<std::string>{"wp5"}));
}

TEST(CheckInputPrefix, SignOfPointerIsTestedBeforeTheLockQuestion) {
  // The key is nonzero, yet "locked" is missing from the log below because the negative pointer
  // fails first.
  Bytes file = WithSize(Header(-5, 0x1234), 100);
  file[1] = 0;  // foreign header too: the made-up one keeps the pointer
  ScriptedQuestions q;
  CheckResult r = Check(file, q);
  EXPECT_EQ(r.fatal, "Bad file prefix");
  EXPECT_EQ(q.asked, (std::vector<std::string>{"wp5", "version"}));
}

TEST(CheckInputPrefix, LockedDocument) {
  {
    ScriptedQuestions q;
    CheckResult r = Check(WithSize(Header(20, 8310), 100), q);
    EXPECT_EQ(r.fatal, "TOVA cannot process locked files");
  }
  {
    ScriptedQuestions q;
    q.locked = false;
    CheckResult r = Check(WithSize(Header(20, 8310), 100), q);
    EXPECT_EQ(r.fatal, "");
    EXPECT_EQ(r.header, Header(20, 0));  // key cleared, all else as read
  }
  {
    // The upper bound of the pointer is tested after the lock question.
    ScriptedQuestions q;
    q.locked = false;
    // 99 is one above the limit of 98 for 100 bytes, so the check still fails after the lock is
    // denied.
    CheckResult r = Check(WithSize(Header(99, 1), 100), q);
    EXPECT_EQ(q.asked, (std::vector<std::string>{"locked"}));
    EXPECT_EQ(r.fatal, "Either no text or bad file prefix");
  }
}

}  // namespace
}  // namespace tova::wp5
