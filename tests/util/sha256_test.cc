#include "util/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"

namespace tova {
namespace {

std::string Digest(const std::string& text, size_t piece = 1000, Sha256::Rounds rounds = Sha256::Rounds::kFastest) {
  Sha256 sha(rounds);
  for (size_t at = 0; at < text.size(); at += piece) sha.Add(text.data() + at, std::min(piece, text.size() - at));
  return sha.HexDigest();
}

// The test vectors of FIPS 180-4's examples, fed whole and in pieces that
// cross the 64-byte blocks.
TEST(Sha256, KnownDigests) {
  const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  for (Sha256::Rounds rounds : {Sha256::Rounds::kFastest, Sha256::Rounds::kPortable}) {
    SCOPED_TRACE(rounds == Sha256::Rounds::kFastest ? "fastest" : "portable");
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 1000u}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(Digest("", piece, rounds), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
      EXPECT_EQ(Digest("abc", piece, rounds), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
      EXPECT_EQ(Digest(two_blocks, piece, rounds),
                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    }
    EXPECT_EQ(Digest(std::string(1000000, 'a'), 4096, rounds),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  }
  // An empty file's bytes, as an empty vector gives them: no pointer.
  Sha256 empty;
  empty.Add(nullptr, 0);
  EXPECT_EQ(empty.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The processor's instructions give the plain rounds' digest for every
// length around the block and padding edges, and for many blocks fed at
// once.
TEST(Sha256, TheFastRoundsAgreeWithThePortableOnes) {
  if (!Sha256::HardwareAvailable()) GTEST_SKIP() << "no SHA instructions on this processor";
  std::string bytes(70000, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 4159u, 70000u}) {
    const std::string text = bytes.substr(0, length);
    EXPECT_EQ(Digest(text, 70000, Sha256::Rounds::kFastest), Digest(text, 70000, Sha256::Rounds::kPortable))
        << length;
  }
}

TEST(Sha256, OfAFile) {
  test::TempDir dir;
  test::WriteFile(dir / "abc", {'a', 'b', 'c'});
  EXPECT_EQ(Sha256OfFile(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256OfFile(dir / "missing"), "");
}

}  // namespace
}  // namespace tova
