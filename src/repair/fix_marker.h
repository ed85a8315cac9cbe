#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tova::repair {

// What the Ordinary Way writes where damaged bytes go.
inline constexpr std::string_view kFixMarker = "**FIX**";

// The marker rule, shared by the document text and the codes rebuilt inside
// it: "**FIX**" is written where damaged bytes go, unless the bytes this
// level holds (the OutputBuffer's since its last write-out, or the rebuilt
// code's own) already end with it. Several drops in a row so leave one
// marker, and text that happens to end with "**FIX**" takes none.
inline bool MarkerDue(const uint8_t* held, size_t count) {
  const size_t n = kFixMarker.size();
  return count < n || std::memcmp(held + (count - n), kFixMarker.data(), n) != 0;
}

inline const uint8_t* FixMarkerBytes() { return reinterpret_cast<const uint8_t*>(kFixMarker.data()); }

}  // namespace tova::repair
