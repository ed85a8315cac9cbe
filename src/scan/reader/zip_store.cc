/*
 * Builds a ZIP archive in memory. Each Add appends a local header, the name and the bytes to
 * bytes_, and a matching entry to directory_; Finish puts the directory and its end record behind
 * the members and moves the result out. Members keep the order of the Add calls, so one that must
 * come first has to be added first.
 */
#include "scan/reader/zip_store.h"

#include <array>

#include "util/little_endian.h"

namespace tova::scan {

namespace {

void Put16(std::string& out, uint32_t v) {
  uint8_t bytes[2];
  WriteWord(bytes, static_cast<uint16_t>(v));
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void Put32(std::string& out, uint32_t v) {
  uint8_t bytes[4];
  WriteLong(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// 1 January 1980, the earliest time the format has: a copy made from the
// same document is the same archive, whenever it is made.
constexpr uint32_t kDosTime = 0;
// Years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in bits 0 to 4. Month and
// day count from 1, so the value is 33 and not 0.
constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  // Built once, on the first call, so that the loop below takes a whole byte at each step instead
  // of eight single bits.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void ZipStore::Add(std::string_view name, std::string_view bytes) {
  const uint32_t crc = Crc32(bytes);
  const auto size = static_cast<uint32_t>(bytes.size());
  // Taken before the header is appended, as the directory entry must point at that header. After a
  // "mimetype" member of 39 bytes the next offset is 30 + 8 + 39 = 77.
  const auto offset = static_cast<uint32_t>(bytes_.size());
  Put32(bytes_, 0x04034b50);  // local file header
  Put16(bytes_, 10);          // version needed: 1.0
  Put16(bytes_, 0);           // flags
  Put16(bytes_, 0);           // stored
  Put16(bytes_, kDosTime);
  Put16(bytes_, kDosDate);
  Put32(bytes_, crc);
  // Compressed and uncompressed size, equal because the member is stored.
  Put32(bytes_, size);
  Put32(bytes_, size);
  Put16(bytes_, static_cast<uint32_t>(name.size()));
  Put16(bytes_, 0);  // no extra field
  bytes_.append(name);
  bytes_.append(bytes);

  Put32(directory_, 0x02014b50);  // central directory entry
  Put16(directory_, 20);          // made by
  Put16(directory_, 10);
  Put16(directory_, 0);
  Put16(directory_, 0);
  Put16(directory_, kDosTime);
  Put16(directory_, kDosDate);
  Put32(directory_, crc);
  Put32(directory_, size);
  Put32(directory_, size);
  Put16(directory_, static_cast<uint32_t>(name.size()));
  Put16(directory_, 0);
  Put16(directory_, 0);  // no comment
  Put16(directory_, 0);  // disk
  Put16(directory_, 0);  // internal attributes
  Put32(directory_, 0);  // external attributes
  Put32(directory_, offset);
  directory_.append(name);
  ++count_;
}

std::string ZipStore::Finish() {
  // Read before the directory is appended, while the size still marks where it starts.
  const auto directory_at = static_cast<uint32_t>(bytes_.size());
  bytes_ += directory_;
  Put32(bytes_, 0x06054b50);  // end of central directory
  Put16(bytes_, 0);
  Put16(bytes_, 0);
  Put16(bytes_, count_);
  Put16(bytes_, count_);
  Put32(bytes_, static_cast<uint32_t>(directory_.size()));
  Put32(bytes_, directory_at);
  Put16(bytes_, 0);
  return std::move(bytes_);
}

}  // namespace tova::scan
