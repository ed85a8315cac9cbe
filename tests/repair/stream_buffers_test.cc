/*
 * Exercises the input window and the output buffer without relying on the scan to reach the edge
 * cases. The window is stepped beside a plain model over the same random bytes, and each refill
 * must leave both in the same state. On the output side, pieces collect in a buffer that goes out
 * as loads, and loads are held back until they make a batch worth writing. The tests therefore
 * record load sizes through a hook, and flush before they compare the whole file.
 */
#include "repair/stream_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "repair_harness.h"
#include "util/fatal.h"

namespace tova::test {
namespace {

using repair::kInputWindowSize;
using repair::kOutputBufferSize;
using repair::InputWindow;
using repair::StreamBuffers;

// The window as a plain 15000-byte array that moves the kept tail and reads
// behind it on every refill.
struct PlainWindow {
  explicit PlainWindow(const Bytes& input) : file(input) {}
  // Reads the first window and keeps in left what is still unread: 15001 bytes from text_start 0
  // give length 15000, left 1 and more true. The file is not positioned here, so it must already
  // stand at the text.
  void Fill(int32_t input_size, int32_t text_start) {
    left = input_size - text_start;
    const int want = std::clamp<int32_t>(left, 0, kInputWindowSize);
    const auto got = static_cast<int>(file.Read(w.data(), static_cast<size_t>(want)));
    left -= got;
    more = left > 0;
    length = got;
    pos = 1;
  }
  void Refill() {
    // The byte at pos is kept too, since pos counts from 1: length 15000 and pos 14999 keep 2
    // bytes. A scan that overshot to length + 2 would give -1, hence the floor of 0.
    const int keep = std::max(0, length - pos + 1);
    std::memmove(w.data(), w.data() + (pos - 1), static_cast<size_t>(keep));
    const auto got = static_cast<int>(file.Read(w.data() + keep, static_cast<size_t>(kInputWindowSize - keep)));
    left -= got;
    more = left > 0;
    length = keep + got;
    pos = 1;
  }
  MemoryFile file;
  std::array<uint8_t, kInputWindowSize> w{};
  int length = 0;
  int pos = 1;
  int32_t left = 0;
  bool more = false;
};

void ExpectSameWindow(const InputWindow& b, const PlainWindow& plain) {
  // The lengths are compared first because memcmp relies on them. A failed ASSERT leaves only this
  // function, so the calling test goes on.
  ASSERT_EQ(b.length(), plain.length);
  ASSERT_EQ(b.input_left(), plain.left);
  ASSERT_EQ(b.more_input(), plain.more);
  ASSERT_EQ(b.scan_pos(), plain.pos);
  ASSERT_EQ(std::memcmp(b.Bytes(), plain.w.data(), static_cast<size_t>(plain.length)), 0);
}

// The sliding window must show exactly what the plain one shows, through
// short and long steps, refills that keep almost everything (a code that
// does not fit) and writes into the window (a mended length word).
TEST(InputWindow, SlidingWindowShowsWhatThePlainOneShows) {
  std::mt19937 rng(12345);
  for (size_t size : {size_t{40}, size_t{15001}, size_t{300000}, size_t{1300000}}) {
    SCOPED_TRACE(size);
    Bytes input(size);
    for (auto& b : input) b = static_cast<uint8_t>(rng());
    MemoryFile file(input);
    InputWindow b;
    PlainWindow plain(input);
    int dots = 0;
    b.set_on_refill([&dots] { ++dots; });
    const auto input_size = static_cast<int32_t>(size);
    b.Fill(file, input_size, 0, false);
    plain.Fill(input_size, 0);
    ExpectSameWindow(b, plain);
    int refills = 0;
    // While input is left, each pass makes one step and one refill, even when the step was 0 and
    // the window is still full. Such a refill must read nothing and lose nothing. Afterwards the
    // steps use up the last window without refills.
    while (b.more_input() || b.scan_pos() <= b.length()) {
      const int room = b.length() - b.scan_pos() + 1;
      int step = 0;
      switch (rng() % 4) {
        case 0: step = 1 + static_cast<int>(rng() % 5); break;         // damaged codes
        case 1: step = static_cast<int>(rng() % 12000); break;         // long runs
        case 2: step = std::max(0, room - static_cast<int>(rng() % 3)); break;  // to the end
        default: step = room + 1; break;                               // one past the end
      }
      step = std::min(step, room + 1);
      b.Advance(step);
      plain.pos += step;
      if (b.scan_pos() <= b.length() && rng() % 3 == 0) {
        const auto v = static_cast<uint8_t>(rng());
        // The changed byte lies in the tail that the next refill keeps. A window that took its
        // tail from the file again would show the old byte.
        b.At(b.scan_pos()) = v;
        plain.w[static_cast<size_t>(plain.pos - 1)] = v;
      }
      if (!b.more_input() && b.scan_pos() > b.length()) break;
      if (b.more_input()) {
        b.Refill();
        plain.Refill();
        ++refills;
        ExpectSameWindow(b, plain);
      }
    }
    EXPECT_EQ(dots, refills);
  }
}

TEST(InputWindow, TextOfAtMost15000BytesIsReadAtOnce) {
  for (size_t size : {size_t{2}, size_t{10001}, size_t{15000}}) {
    const RepairRun run = RepairTextOf(Bytes(size, 'a'));
    EXPECT_EQ(run.dots, 0) << size;
    EXPECT_EQ(run.text, Bytes(size, 'a'));
  }
}

TEST(InputWindow, Text15001BytesLongNeedsOneRefillForItsLastByte) {
  Bytes input(15001, 'a');
  input.back() = 'z';
  MemoryFile file(input);
  InputWindow b;
  b.Fill(file, 15001, 0, false);
  EXPECT_TRUE(b.more_input());
  EXPECT_EQ(b.length(), 15000);
  b.set_scan_pos(15001);  // everything scanned: nothing is kept
  b.Refill();
  EXPECT_FALSE(b.more_input());
  EXPECT_EQ(b.length(), 1);
  EXPECT_EQ(b.At(1), 'z');
  const RepairRun run = RepairTextOf(input);
  EXPECT_EQ(run.dots, 1);
  EXPECT_EQ(run.text, input);
}

TEST(InputWindow, RefillPastTheEndKeepsNothingAndReadsAFullWindow) {
  Bytes input(40000);
  // The period 251 does not divide 15000, so the two windows begin differently: byte 0 is 0 and
  // byte 15000 is 191. Old bytes left in place would fail the check of At(1).
  for (size_t k = 0; k < input.size(); ++k) input[k] = static_cast<uint8_t>(k % 251);
  MemoryFile file(input);
  InputWindow b;
  b.Fill(file, 40000, 0, false);
  b.set_scan_pos(b.length() + 1);
  b.Refill();
  EXPECT_EQ(b.length(), 15000);
  EXPECT_EQ(b.At(1), input[15000]);
  EXPECT_EQ(b.input_left(), 40000 - 30000);
}

// The OutputBuffer's write-outs are its loads; the file gets them in
// batches.
struct OutputFixture {
  MemoryFile out;
  MemoryFile two{Bytes{'a', 'b'}};
  StreamBuffers b;
  std::vector<size_t> loads;
  // The hook captures this, so a fixture must not be copied or moved.
  OutputFixture() {
    b.Attach(&two, &out);
    b.FillWindow(2, 0);  // resets the OutputBuffer
    b.output().set_on_write_out([this](size_t size) { loads.push_back(size); });
  }
  void Append(size_t count, uint8_t value = 'x') {
    Bytes piece(count, value);
    b.output().Append(piece.data(), piece.size());
  }
};

TEST(OutputBuffer, PieceFillingTheBufferExactlyIsNotWrittenYet) {
  OutputFixture f;
  f.Append(10000);
  f.Append(15000);
  EXPECT_TRUE(f.loads.empty());
  EXPECT_EQ(f.b.output().free(), 0);
  f.Append(1);
  EXPECT_EQ(f.loads, (std::vector<size_t>{25000}));
  EXPECT_EQ(f.b.output().buffered(), 1);
}

TEST(OutputBuffer, PieceThatDoesNotFitStartsAFreshBuffer) {
  OutputFixture f;
  f.Append(20000);
  // 20000 + 5001 is one byte over 25000. The piece is not split to fill the gap: the buffered
  // bytes go out alone and the piece starts the fresh buffer whole.
  f.Append(5001);
  EXPECT_EQ(f.loads, (std::vector<size_t>{20000}));
  EXPECT_EQ(f.b.output().buffered(), 5001);
  EXPECT_EQ(f.b.output().buffered() + f.b.output().free(), kOutputBufferSize);
  f.b.FlushOutput();
  EXPECT_EQ(f.loads, (std::vector<size_t>{20000, 5001}));
}

TEST(OutputBuffer, PieceLargerThanTheBufferLosesNothing) {
  OutputFixture f;
  f.Append(100, 'a');
  Bytes big(60000);
  for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<uint8_t>(k % 253);
  f.b.output().Append(big.data(), big.size());
  f.b.FlushOutput();
  // The 100 buffered bytes go first to keep the order. Of the 60000, all but the last 25000 make
  // one load, and those 25000 make the other.
  EXPECT_EQ(f.loads, (std::vector<size_t>{100, 35000, 25000}));
  EXPECT_EQ(f.out.bytes(), Cat({Bytes(100, 'a'), big}));
}

// Pieces of every size up to the buffer's, with markers between: the file
// gets the loads in blocks of at least 1 MiB that end where loads end, and
// never a byte still buffered.
TEST(OutputBuffer, LoadsReachTheFileInLargeBatches) {
  OutputFixture f;
  std::mt19937 rng(99);
  Bytes appended;
  while (appended.size() < 5 * repair::kOutputBatchSize) {
    if (rng() % 5 == 0) {
      f.b.output().AddFixMarker();
      // The buffer compares only bytes it still holds, the model everything appended. They agree
      // here because a piece of up to the buffer's size stays in it until the next one arrives, so
      // a marker just added is still there.
      if (!std::equal(appended.end() - 7, appended.end(), Fix().begin())) appended = Cat({appended, Fix()});
    } else {
      const size_t count = 1 + rng() % kOutputBufferSize;
      // This line and the next take the letter from the size before the insertion, so the buffer
      // and the model get the same bytes.
      f.Append(count, static_cast<uint8_t>('a' + appended.size() % 26));
      appended.insert(appended.end(), count, static_cast<uint8_t>('a' + (appended.size()) % 26));
    }
    size_t loaded = 0;
    for (size_t load : f.loads) loaded += load;
    // The file may never be ahead of the loads, and what is held between the two must stay below
    // one batch.
    ASSERT_LE(f.out.bytes().size(), loaded);
    ASSERT_LT(loaded - f.out.bytes().size(), repair::kOutputBatchSize);
  }
  f.b.FlushOutput();
  EXPECT_TRUE(f.out.bytes() == appended);
  ExpectBatchedWrites(f.loads, f.out.write_sizes());
  EXPECT_LE(f.out.write_sizes().size(), appended.size() / repair::kOutputBatchSize + 1);
}

TEST(OutputBuffer, HeldLoadsAreWrittenOnRequestAndTheBufferedBytesStay) {
  OutputFixture f;
  f.Append(20000, 'a');
  f.Append(20000, 'b');
  f.Append(20000, 'c');
  EXPECT_EQ(f.loads, (std::vector<size_t>{20000, 20000}));
  EXPECT_TRUE(f.out.bytes().empty());
  f.b.WriteHeldLoads();
  EXPECT_TRUE(f.out.bytes() == Cat({Bytes(20000, 'a'), Bytes(20000, 'b')}));
  // The buffer goes on as before: it still ends with the c's.
  f.Append(1, '*');
  f.b.output().AddFixMarker();
  f.b.FlushOutput();
  EXPECT_TRUE(f.out.bytes() == Cat({Bytes(20000, 'a'), Bytes(20000, 'b'), Bytes(20000, 'c'), Text("*"), Fix()}));
}

// A file that refuses every write.
struct RefusingFile : MemoryFile {
  void Write(const void*, size_t) override {
    ++attempts;
    throw IoFailure("write", Name(), 28);
  }
  int attempts = 0;
};

TEST(OutputBuffer, AWriteThatFailedIsNotTriedAgain) {
  RefusingFile out;
  MemoryFile two{Bytes{'a', 'b'}};
  StreamBuffers b;
  b.Attach(&two, &out);
  b.FillWindow(2, 0);
  const Bytes piece(kOutputBufferSize, 'x');
  // With a batch of 1 MiB the quotient is 41, so the loop can append 43 pieces. The first 42
  // become loads of 1050000 bytes together, just over a batch, which makes sure that a write is
  // tried.
  EXPECT_THROW(
      for (size_t k = 0; k <= repair::kOutputBatchSize / piece.size() + 1; ++k) b.output().Append(piece.data(), piece.size()),
      IoFailure);
  EXPECT_EQ(out.attempts, 1);
  b.WriteHeldLoads();
  EXPECT_EQ(out.attempts, 1);
}

TEST(FixMarker, ConsecutiveMarkersCollapse) {
  OutputFixture f;
  f.Append(3, 'a');
  f.b.output().AddFixMarker();
  f.b.output().AddFixMarker();
  f.b.FlushOutput();
  EXPECT_EQ(f.out.bytes(), Cat({Text("aaa"), Fix()}));
}

TEST(FixMarker, OnlyBufferedBytesAreCompared) {
  // Just written out: the file ends with the marker and the buffer holds
  // 1 to 6 bytes (here the marker's own last bytes). A marker is appended.
  for (size_t held = 1; held <= 6; ++held) {
    OutputFixture f;
    f.Append(kOutputBufferSize - 7, 'a');
    f.b.output().AddFixMarker();  // fills the buffer exactly
    const Bytes marker = Fix();
    const Bytes tail(marker.end() - static_cast<std::ptrdiff_t>(held), marker.end());
    f.b.output().Append(tail.data(), tail.size());
    // With held at 5 or 6 the whole stream already ends in a marker that began in the last load:
    // for 5, its "**" stands before "FIX**". The buffer sees only its own few bytes and adds
    // another.
    f.b.output().AddFixMarker();
    f.b.FlushOutput();
    EXPECT_EQ(f.loads, (std::vector<size_t>{25000, held + 7})) << held;
    EXPECT_EQ(f.out.bytes(), Cat({Bytes(kOutputBufferSize - 7, 'a'), marker, tail, marker})) << held;
  }
  // At the start of the scan nothing is buffered.
  OutputFixture f;
  f.b.output().AddFixMarker();
  EXPECT_EQ(f.b.output().buffered(), 7);
}

TEST(CopyFileBlock, CountsOfZeroOrLessCopyNothingAndAShortSourceEndsTheCopy) {
  StreamBuffers b;
  MemoryFile from(Bytes(40000, 'q'));
  MemoryFile to;
  EXPECT_EQ(repair::CopyFileBlock(b, from, to, 0), 0);
  EXPECT_EQ(repair::CopyFileBlock(b, from, to, -5), 0);
  EXPECT_TRUE(to.bytes().empty());
  // The two calls above must leave the source unread, or fewer than 40000 bytes would be copied
  // here.
  EXPECT_EQ(repair::CopyFileBlock(b, from, to, 50000), 40000);
  EXPECT_EQ(to.write_sizes(), (std::vector<size_t>{15000, 15000, 10000}));
}

}  // namespace
}  // namespace tova::test
