#pragma once

// Finding a run of bytes in a source read piece by piece through one
// bounded buffer, forward or backward, with ASCII letters matched in either
// case when asked. Also the reading of a browser's search text and options.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/byte_source.h"

namespace tova::ui {

// The options of a search, each one letter in either case, blanks ignored:
//   U  ignore case: ASCII letters match in either case
//   B  backward: the last match before the starting point
//   X  the search text is hex bytes, such as "FF 57 50 43"
//   G  the whole file: from its start (from its end with B)
struct SearchOptions {
  bool ignore_case = false;
  bool backward = false;
  bool hex = false;
  bool whole_file = false;
};
// False for a letter that is no option.
bool ParseSearchOptions(std::string_view text, SearchOptions& options);

// Hex bytes: pairs of hex digits in either case, groups parted by blanks
// ("FF 57 50 43", "ff575043"). False for an odd group, another character,
// or no digits at all.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& bytes);

// A run of bytes to find inside a block of memory.
class ByteMatcher {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  ByteMatcher(std::vector<uint8_t> needle, bool ignore_case);
  size_t size() const { return needle_.size(); }
  // Position of the first (FindFirst) or last (FindLast) match that lies
  // wholly inside data[0, size); kNone when there is none. An empty needle
  // matches nowhere.
  size_t FindFirst(const uint8_t* data, size_t size) const;
  size_t FindLast(const uint8_t* data, size_t size) const;

 private:
  uint8_t Fold(uint8_t b) const { return fold_[b]; }
  bool MatchesAt(const uint8_t* at) const;

  std::vector<uint8_t> needle_;
  bool ignore_case_;
  uint8_t fold_[256];
  size_t forward_shift_[256];
  size_t backward_shift_[256];
};

enum class SearchOutcome { kFound, kNotFound, kReadFailed };

// Searches the first size bytes of source. Forward: the first match that
// starts at or after from; backward: the last that starts at or before
// from. Reads pieces of buffer.size() bytes (at least the needle's size)
// into buffer; a read that fails, or ends before size, gives kReadFailed.
SearchOutcome SearchSource(ByteSource& source, int64_t size, std::span<uint8_t> buffer,
                           const ByteMatcher& matcher, bool backward, int64_t from, int64_t& found);

}  // namespace tova::ui
