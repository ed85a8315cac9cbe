#pragma once

// Where a file browser reads its bytes: positional reads, so that any part
// of a file of any size is reached at once and nothing is read that is not
// shown or searched.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/outcome.h"

namespace tova {
class PosixFile;
}

namespace tova::ui {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int64_t Size() const = 0;
  // Reads up to count bytes from offset into into: the number read, fewer
  // only at the end of the source; -1 when the read fails.
  virtual ssize_t ReadAt(int64_t offset, uint8_t* into, size_t count) = 0;
};

// A regular file, opened read-only (names found in either letter case);
// refused (kRefused, the system's reason in its message) when it cannot be
// opened or is no regular file. The size is taken once, at opening.
Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& name);
// A file the caller has open already and keeps open while the source
// lives; read by position, so its own position stays where it is. nullptr
// with the reason when its size cannot be had.
std::unique_ptr<ByteSource> OpenedFileSource(PosixFile& file, std::string& reason);
// Bytes held in memory, for tests and fuzzing.
std::unique_ptr<ByteSource> MemorySource(std::vector<uint8_t> bytes);

}  // namespace tova::ui
