#pragma once

// SHA-256 (FIPS 180-4), for the checksums an archive records of every file
// it scans and every copy it writes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tova {

class Sha256 {
 public:
  // kFastest: the processor's SHA instructions where it has them.
  // kPortable: the plain rounds, everywhere (the digests are the same).
  enum class Rounds { kFastest, kPortable };
  explicit Sha256(Rounds rounds = Rounds::kFastest);
  static bool HardwareAvailable();
  void Add(const void* bytes, size_t count);
  // The digest as 64 lower-case hex digits; the object is spent after it.
  std::string HexDigest();

 private:
  // count whole 64-byte blocks at p.
  void Blocks(const uint8_t* p, size_t count);
  void PortableBlock(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pending_count_ = 0;
  uint64_t total_ = 0;
  bool hardware_;
};

// The digest of bytes in memory.
std::string Sha256Of(const void* bytes, size_t count);
inline std::string Sha256Of(std::string_view bytes) { return Sha256Of(bytes.data(), bytes.size()); }

// The digest of the file at path, or "" when it cannot be read.
std::string Sha256OfFile(const std::string& path);
// The same of an open file, read from its start with pread (its position
// stays where it is).
std::string Sha256OfDescriptor(int fd);

}  // namespace tova
