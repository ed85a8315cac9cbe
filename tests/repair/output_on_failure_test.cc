// What the output file holds when a run ends in the middle of the scan: the
// prefix and every OutputBuffer load that the 25000-byte rule has written
// out so far, and none of the bytes still buffered, however the engine
// groups its writes to the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>

#include "reference_ordinary_way.h"
#include "repair/ordinary_way.h"
#include "repair_harness.h"
#include "util/fatal.h"
#include "util/outcome.h"

namespace tova::test {
namespace {

// Text without codes that hold text: characters, runs of invalid code
// bytes (one marker each), sound and damaged fixed codes, pairs of 0xFF. The
// markers and codes make the loads end at varied sizes.
Bytes TextWithoutTextCodes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes text;
  text.reserve(size + 64);
  while (text.size() < size) {
    switch (rng() % 8) {
      case 0: text.push_back(static_cast<uint8_t>(0xC8 + rng() % 8)); break;
      case 1: text.insert(text.end(), {0xFF, 0xFF}); break;
      case 2: {
        const Bytes code = FixedCode(static_cast<uint8_t>(0xC0 + rng() % 8), 'k');
        text.insert(text.end(), code.begin(), code.end());
        break;
      }
      case 3: text.push_back(0xC3); break;  // a fixed code cut short
      default: text.insert(text.end(), 1 + rng() % 3000, static_cast<uint8_t>('a' + rng() % 26)); break;
    }
  }
  return text;
}

// A code holding text that grows eightfold when rebuilt: each damaged fixed
// code in it becomes a marker and its lead byte.
Bytes GrowingTextCode(size_t damaged) {
  Bytes inside;
  for (size_t k = 0; k < damaged; ++k) inside.push_back(static_cast<uint8_t>(0xC3 + k % 3));
  return VarCode(0xD7, 3, inside);
}

// The prefix and the loads that the plain reference writes out before the
// end of text: all its writes of the repaired text but the final flush.
Bytes LoadsWrittenBefore(const Bytes& text) {
  const ReferenceRun ref = ReferenceRepair(Document(text));
  EXPECT_FALSE(ref.text_writes.empty());
  const size_t loads = std::accumulate(ref.text_writes.begin(), ref.text_writes.end() - 1, size_t{0});
  return Bytes(ref.output.begin(), ref.output.begin() + static_cast<std::ptrdiff_t>(16 + loads));
}

// "Insufficient Memory" at a text-holding code that follows `before`: the
// file holds what the 25000-byte rule wrote out before that code.
TEST(OutputOnFailure, InsufficientMemoryLeavesTheLoadsWrittenOutSoFar) {
  // The rebuild of the failing code claims 4 x 5012 bytes; a code of 4010
  // bytes (4 x 4010 claimed) still passes, rebuilt to more than 25000.
  const Bytes failing = VarCode(0xD5, 0, Cat({Bytes(18, 0), Bytes(4986, 't')}));
  ASSERT_EQ(failing.size(), 5012u);
  const size_t limit = 4 * 4500;
  struct Case {
    size_t size;
    bool large_rebuild;  // a rebuilt code larger than the OutputBuffer before the failing one
  };
  const Case cases[] = {{100, false},     {24990, false},  {60000, true},     {1040000, false},
                        {1100000, true},  {2600000, false}, {4300000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes before = TextWithoutTextCodes(c.size, static_cast<uint32_t>(c.size));
    if (c.large_rebuild) {
      const Bytes grows = GrowingTextCode(4002);
      before.insert(before.begin() + static_cast<std::ptrdiff_t>(before.size() / 2), grows.begin(), grows.end());
    }
    const Bytes expected = LoadsWrittenBefore(before);
    MemoryFile input(Document(Cat({before, failing, TextWithoutTextCodes(40000, 7)})));
    MemoryFile output;
    ScriptedQuestions questions;
    repair::StreamBuffers buffers;
    repair::ScanState state;
    state.rebuild_memory_limit = limit;
    const Result<repair::DocumentText> start = repair::CopyCheckedPrefix(input, output, buffers, questions);
    ASSERT_TRUE(start.ok());
    // The failure comes back to the run control, which then ends the
    // output: the loads are in the file by the time it does.
    const Status repaired = repair::RepairText(buffers, state, *start);
    ASSERT_FALSE(repaired.ok());
    EXPECT_EQ(repaired.failure().message, "Insufficient Memory");
    EXPECT_EQ(output.bytes().size(), expected.size());
    EXPECT_TRUE(output.bytes() == expected);
  }
}

// An input whose reads fail from offset at on.
struct InputFailingAt : MemoryFile {
  InputFailingAt(Bytes bytes, int64_t at) : MemoryFile(std::move(bytes)), at(at) {}
  size_t Read(void* into, size_t count) override {
    if (position() + static_cast<int64_t>(count) > at) throw IoFailure("read", Name(), 5);
    return MemoryFile::Read(into, count);
  }
  int64_t at;
};

// An output that refuses its writes from the second on (the first is the
// header).
struct OutputFailingAfterHeader : MemoryFile {
  void Write(const void* from, size_t count) override {
    if (++attempts > 1) throw IoFailure("write", Name(), 28);
    MemoryFile::Write(from, count);
  }
  int attempts = 0;
};

// A refused read in the middle of the scan: the file holds the loads the
// OutputBuffer wrote out before it, the reference's first loads.
TEST(OutputOnFailure, ARefusedReadLeavesTheLoadsWrittenOutSoFar) {
  const Bytes text = TextWithoutTextCodes(4000000, 11);
  const ReferenceRun ref = ReferenceRepair(Document(text));
  for (int64_t at : {int64_t{20000}, int64_t{300000}, int64_t{1500000}, int64_t{3100000}}) {
    SCOPED_TRACE(at);
    InputFailingAt input(Document(text), at);
    MemoryFile output;
    ScriptedQuestions questions;
    repair::StreamBuffers buffers;
    repair::ScanState state;
    std::vector<size_t> loads;
    buffers.output().set_on_write_out([&loads](size_t size) { loads.push_back(size); });
    const Result<repair::DocumentText> start = repair::CopyCheckedPrefix(input, output, buffers, questions);
    ASSERT_TRUE(start.ok());
    EXPECT_THROW((void)repair::RepairText(buffers, state, *start), IoFailure);
    ASSERT_LE(loads.size(), ref.text_writes.size());
    EXPECT_TRUE(std::equal(loads.begin(), loads.end(), ref.text_writes.begin()));
    const size_t written = 16 + std::accumulate(loads.begin(), loads.end(), size_t{0});
    EXPECT_EQ(output.bytes().size(), written);
    EXPECT_TRUE(std::equal(output.bytes().begin(), output.bytes().end(), ref.output.begin()));
  }
}

// A refused write ends the run with that failure; the clean-up does not
// try the write again.
TEST(OutputOnFailure, ARefusedWriteIsReportedOnce) {
  MemoryFile input(Document(TextWithoutTextCodes(3000000, 12)));
  OutputFailingAfterHeader output;
  ScriptedQuestions questions;
  repair::StreamBuffers buffers;
  repair::ScanState state;
  const Result<repair::DocumentText> start = repair::CopyCheckedPrefix(input, output, buffers, questions);
  ASSERT_TRUE(start.ok());
  try {
    (void)repair::RepairText(buffers, state, *start);
    ADD_FAILURE() << "the refused write was not reported";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.operation(), "write");
  }
  EXPECT_EQ(output.attempts, 2);
  EXPECT_EQ(output.bytes(), Header(16));
}

}  // namespace
}  // namespace tova::test
