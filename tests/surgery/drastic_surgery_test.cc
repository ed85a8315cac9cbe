#include "surgery/drastic_surgery.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "util/outcome.h"
#include "util/output_file.h"
#include "wp5/prefix.h"

namespace tova::surgery {
namespace {

using test::Bytes;
using test::Cat;
using test::Header;
using test::TempDir;

// Input bytes that differ from their neighbours, so a copy from the wrong
// offset or a lost piece shows.
Bytes Pattern(size_t size, uint8_t seed = 0) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251 + seed) & 0xFF);
  return bytes;
}

// A healthy donor: header with pointer, its own index bytes up to the
// pointer (or up to size when the pointer lies beyond), then text.
Bytes Donor(int32_t pointer, size_t size) {
  Bytes donor = Header(pointer);
  Bytes rest = Pattern(size > 16 ? size - 16 : 0, 0x5A);
  donor.insert(donor.end(), rest.begin(), rest.end());
  donor.resize(size);
  return donor;
}

Bytes DefaultPrefixBytes() { return Bytes(wp5::DefaultPrefix().begin(), wp5::DefaultPrefix().end()); }

Bytes Head(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)); }

Bytes From(const Bytes& bytes, int64_t offset) {
  if (offset < 0 || offset >= static_cast<int64_t>(bytes.size())) return {};
  return Bytes(bytes.begin() + offset, bytes.end());
}

Bytes WithPointer(Bytes header, int32_t pointer) {
  wp5::SetDocumentPointer(header.data(), pointer);
  return header;
}

const Bytes kInput = Pattern(40000);

struct SurgeryCase {
  std::string name;
  int32_t doc_start;
  std::optional<Bytes> donor;  // written as the donor file when set
  bool use_prefix_file;        // set without a donor: a name that leads nowhere
  Bytes expected_prefix;       // empty when a fatal error is expected
  std::string fatal_message;   // followed by the donor's name
};

void PrintTo(const SurgeryCase& c, std::ostream* os) { *os << c.name; }

std::vector<SurgeryCase> Cases() {
  const Bytes donor100 = Donor(100, 300);
  const Bytes donor16 = Donor(16, 50);
  const Bytes donor0 = Donor(0, 50);
  const Bytes donor_negative = Donor(-5, 50);
  const Bytes donor_big = Donor(40000, 41000);  // a prefix of several window loads
  const Bytes donor_prefix_only = Donor(120, 120);
  Bytes wrong_signature = Donor(100, 300);
  wrong_signature[3] = 'D';
  Bytes wrong_product = Donor(100, 300);
  wrong_product[8] = 2;
  Bytes wrong_type = Donor(100, 300);
  wrong_type[9] = 11;
  const std::string no_prefix = "Cannot get a valid prefix from ";
  const int32_t size = static_cast<int32_t>(kInput.size());
  return {
      {"DefaultDocStart0", 0, {}, false, DefaultPrefixBytes(), ""},
      {"DefaultDocStartInside", 20001, {}, false, DefaultPrefixBytes(), ""},
      {"DefaultDocStartLastByte", size - 1, {}, false, DefaultPrefixBytes(), ""},
      {"DefaultDocStartAtEnd", size, {}, false, DefaultPrefixBytes(), ""},
      {"DefaultDocStartBeyondEnd", size + 5000, {}, false, DefaultPrefixBytes(), ""},
      // -dFFFFFFFF and -d80000000: beyond any 32-bit file, nothing copied.
      {"DefaultDocStartMinus1", -1, {}, false, DefaultPrefixBytes(), ""},
      {"DefaultDocStartMostNegative", INT32_MIN, {}, false, DefaultPrefixBytes(), ""},
      {"DonorPointer100", 1234, donor100, true, Head(donor100, 100), ""},
      {"DonorPointerExactly16", 0, donor16, true, Head(donor16, 16), ""},
      {"DonorPointer0", 77, donor0, true, WithPointer(Head(donor0, 16), 16), ""},
      {"DonorPointerNegative", 77, donor_negative, true, WithPointer(Head(donor_negative, 16), 16), ""},
      {"DonorPrefixOfSeveralPieces", 15000, donor_big, true, Head(donor_big, 40000), ""},
      {"DonorEndingAtItsPointer", 3, donor_prefix_only, true, donor_prefix_only, ""},
      {"DonorWithDocStartAtEnd", size, donor100, true, Head(donor100, 100), ""},
      {"DonorMissing", 0, {}, true, {}, "Cannot find or open "},
      {"Donor15Bytes", 0, Head(donor100, 15), true, {}, no_prefix},
      {"DonorEmpty", 0, Bytes{}, true, {}, no_prefix},
      {"DonorWrongSignature", 0, wrong_signature, true, {}, no_prefix},
      {"DonorWrongProductType", 0, wrong_product, true, {}, no_prefix},
      {"DonorWrongFileType", 0, wrong_type, true, {}, no_prefix},
      // Ends before its own pointer: refused rather than cut short.
      {"DonorEndingBeforeItsPointer", 0, Donor(200, 150), true, {}, no_prefix},
      {"DonorHeaderOnlyPointerBeyond", 0, Donor(17, 16), true, {}, no_prefix},
  };
}

class DrasticSurgeryTable : public testing::TestWithParam<SurgeryCase> {};

TEST_P(DrasticSurgeryTable, WritesPrefixThenInputFromDocStart) {
  const SurgeryCase& c = GetParam();
  TempDir dir;
  const std::string donor_name = dir / "DONOR.DOC";
  const std::string output_name = dir / "NEW.DOC";
  if (c.donor) test::WriteFile(donor_name, *c.donor);

  SurgeryRequest request;
  request.doc_start = c.doc_start;
  request.use_donor = c.use_prefix_file;
  request.donor_name = donor_name;
  MemoryFile input(kInput, "BAD.DOC");
  input.Seek(12345);  // the read position on entry does not matter
  OutputFile output;
  ASSERT_TRUE(output.Create(output_name).ok());
  repair::StreamBuffers buffers;

  if (!c.fatal_message.empty()) {
    const Result<SurgeryDone> done = RunDrasticSurgery(request, buffers, input, output);
    ASSERT_FALSE(done.ok()) << "expected a failure";
    EXPECT_EQ(done.failure().message, c.fatal_message + donor_name);
    // As the run control does: the output of a failed run is ended.
    output.Abandon();
    EXPECT_FALSE(test::PathExists(output_name)) << "the output must not remain";
    EXPECT_EQ(input.writes(), 0);
    return;
  }
  const Result<SurgeryDone> done = RunDrasticSurgery(request, buffers, input, output);
  ASSERT_TRUE(done.ok());
  output.Finish();

  const Bytes expected = Cat({c.expected_prefix, From(kInput, c.doc_start)});
  const Bytes written = test::ReadFile(output_name);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
  EXPECT_EQ(done->input_size, static_cast<int32_t>(kInput.size()));
  EXPECT_EQ(done->doc_start, c.doc_start);
  EXPECT_EQ(input.writes(), 0);
  // The header written always points at the first copied byte.
  EXPECT_EQ(wp5::DocumentPointer(written.data()), static_cast<int32_t>(c.expected_prefix.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DrasticSurgeryTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SurgeryCase>& info) { return info.param.name; });

TEST(DrasticSurgery, DonorThatIsADirectoryCannotBeOpened) {
  TempDir dir;
  ::mkdir((dir / "DONOR.DOC").c_str(), 0755);
  SurgeryRequest request;
  request.use_donor = true;
  request.donor_name = dir / "DONOR.DOC";
  MemoryFile input(kInput);
  MemoryFile output;
  repair::StreamBuffers buffers;
  const Result<SurgeryDone> done = RunDrasticSurgery(request, buffers, input, output);
  ASSERT_FALSE(done.ok()) << "expected a failure";
  EXPECT_EQ(done.failure().kind, FailureKind::kDonorUnopenable);
  EXPECT_EQ(done.failure().message, "Cannot find or open " + request.donor_name);
  EXPECT_EQ(done.failure().detail, "cannot open '" + request.donor_name + "': Is a directory");
  EXPECT_TRUE(output.bytes().empty());
}

TEST(DrasticSurgery, CopiesThroughTheWindowInPiecesOfAtMost15000Bytes) {
  SurgeryRequest request;
  request.doc_start = 100;
  MemoryFile input(kInput);
  MemoryFile output;
  repair::StreamBuffers buffers;
  ASSERT_TRUE(RunDrasticSurgery(request, buffers, input, output).ok());
  // The default prefix in one write, then the 39900 bytes in three pieces.
  EXPECT_EQ(output.write_sizes(), (std::vector<size_t>{66, 15000, 15000, 9900}));
}

TEST(DrasticSurgery, BackwardSearchMovesTheCopyStartBack) {
  // A sound fixed code and text stand before the chosen start; a stray 0x00
  // before them ends the walk.
  const Bytes before = Cat({Pattern(50), {0x00}, test::Text("Dear"), test::FixedCode(0xC3, 0x07), test::Text("Sir")});
  const Bytes input_bytes = Cat({before, test::Text("the text chosen")});
  SurgeryRequest request;
  request.doc_start = static_cast<int32_t>(before.size());
  request.search_backward = true;
  MemoryFile input(input_bytes);
  MemoryFile output;
  repair::StreamBuffers buffers;
  const Result<SurgeryDone> done = RunDrasticSurgery(request, buffers, input, output);
  EXPECT_EQ(done->doc_start, 51);
  EXPECT_TRUE(output.bytes() == Cat({DefaultPrefixBytes(), From(input_bytes, 51)}));
}

TEST(DrasticSurgery, BackwardSearchIsSkippedForAStartThatNamesNoPosition) {
  SurgeryRequest request;
  request.doc_start = -1;
  request.search_backward = true;
  MemoryFile input(Bytes(100, 'A'));
  MemoryFile output;
  repair::StreamBuffers buffers;
  const Result<SurgeryDone> done = RunDrasticSurgery(request, buffers, input, output);
  EXPECT_EQ(done->doc_start, -1);
  EXPECT_TRUE(output.bytes() == DefaultPrefixBytes());
}

// Drastic Surgery relies on the block copy ending when its source does.
TEST(CopyFileBlock, StopsWhenTheSourceEndsEarly) {
  for (int64_t count : {int64_t{0}, int64_t{-7}, int64_t{40}, int64_t{100}, int64_t{101}, int64_t{1} << 40}) {
    MemoryFile from(Pattern(100));
    MemoryFile to;
    repair::StreamBuffers buffers;
    const int64_t copied = repair::CopyFileBlock(buffers, from, to, count);
    const int64_t expected = std::clamp<int64_t>(count, 0, 100);
    EXPECT_EQ(copied, expected) << "count " << count;
    EXPECT_TRUE(to.bytes() == Head(Pattern(100), static_cast<size_t>(expected))) << "count " << count;
    EXPECT_LE(from.reads(), 2) << "count " << count;
  }
}

}  // namespace
}  // namespace tova::surgery
