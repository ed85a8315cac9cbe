// Of a file past 2 GiB only the first 2 GiB - 1 bytes are read: what lies
// beyond never reaches a repair or a report. The files are sparse, so they
// cost next to nothing on disk.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::test {
namespace {

constexpr int64_t kReadable = 0x7FFFFFFF;
constexpr int32_t kStart = 0x7FFFFF00;  // 255 bytes of text before the limit

class Past2GibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(TovaBinary()) || !PathExists(ScanBinary())) GTEST_SKIP() << "no tova binaries";
    // A header whose text starts just below the limit; sound text up to it,
    // and past it text and invalid codes that must never be read.
    const int fd = ::open(in_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const Bytes header = Header(kStart);
    const Bytes text(kReadable - kStart, 'A');
    Bytes beyond(50000, 'B');
    beyond.insert(beyond.end(), 50000, 0xC8);
    bool written = ::pwrite(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size()) &&
                   ::pwrite(fd, text.data(), text.size(), kStart) == static_cast<ssize_t>(text.size()) &&
                   ::pwrite(fd, beyond.data(), beyond.size(), kReadable) == static_cast<ssize_t>(beyond.size());
    ::close(fd);
    if (!written) GTEST_SKIP() << "no room for a sparse file of 2 GiB here";
  }
  TempDir dir_;
  const std::string in_ = dir_ / "BIG.WP";
};

TEST_F(Past2GibTest, DrasticSurgeryCopiesUpToTheLimit) {
  for (const char* keys : {"n\n", "y\n"}) {  // with and without the backward search
    const std::string out = dir_ / "OUT.WP";
    const ProcessResult r = RunTova({in_, out, "-d7FFFFF00"}, keys);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Bytes copy = ReadFile(out);
    ASSERT_GE(copy.size(), kReadable - kStart);
    // The text ends the copy, and nothing from past the limit follows it.
    EXPECT_TRUE(Bytes(copy.end() - (kReadable - kStart), copy.end()) == Bytes(kReadable - kStart, 'A'));
    EXPECT_LE(copy.size(), 66 + static_cast<size_t>(kReadable - kStart)) << keys;
  }
}

TEST_F(Past2GibTest, TheOrdinaryWayReadsUpToTheLimit) {
  // Into a FIFO, read here: 2 GiB need not be stored.
  const std::string fifo = dir_ / "OUT.FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  auto reader = std::async(std::launch::async, [&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    int64_t total = 0;
    int64_t strays = 0;
    std::vector<uint8_t> block(1 << 16);
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0; total += n) {
      if (total + n > kStart) strays += std::count_if(block.begin(), block.begin() + n, [](uint8_t b) {
                                 return b == 'B' || b == 0xC8;
                               });
    }
    ::close(fd);
    return std::make_pair(total, strays);
  });
  const ProcessResult r = RunTova({in_, fifo});
  const auto [total, strays] = reader.get();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(total, kReadable) << "the prefix and the sound text, as they are";
  EXPECT_EQ(strays, 0);
}

TEST_F(Past2GibTest, TheScanReportsOnlyWhatItRead) {
  const ProcessResult r = RunProcess({ScanBinary(), "--json", in_});
  EXPECT_NE(r.out.find("\"text_size\":255,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"repair_count\":0,\"bytes_dropped\":0,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"size\":" + std::to_string(kReadable + 100000) + ","), std::string::npos)
      << "the size on disk: " << r.out;
}

}  // namespace
}  // namespace tova::test
