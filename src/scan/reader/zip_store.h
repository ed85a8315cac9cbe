#pragma once

// A ZIP archive whose members are stored, not compressed: what an
// OpenDocument file is, its "mimetype" member first.

#include <cstdint>
#include <string>
#include <string_view>

namespace tova::scan {

class ZipStore {
 public:
  void Add(std::string_view name, std::string_view bytes);
  // The archive with its central directory; the object is spent after it.
  std::string Finish();

 private:
  std::string bytes_;
  std::string directory_;
  uint16_t count_ = 0;
};

uint32_t Crc32(std::string_view bytes);

}  // namespace tova::scan
