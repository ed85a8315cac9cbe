/*
 * Parses search options and hex needles, and finds a byte string in a source that is read piece by
 * piece. ByteMatcher folds the needle and builds its shift tables once, then searches single
 * blocks of memory from either end. SearchSource fills the caller's buffer with overlapping
 * pieces, hands each to the matcher and turns a hit's place in the piece into an offset in the
 * source. The out-parameters are written only on success, so a failed call leaves them as they
 * were.
 */
#include "ui/byte_search.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tova::ui {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseSearchOptions(std::string_view text, SearchOptions& options) {
  SearchOptions parsed;
  for (char c : text) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case ' ': break;
      case 'U': parsed.ignore_case = true; break;
      case 'B': parsed.backward = true; break;
      case 'X': parsed.hex = true; break;
      case 'G': parsed.whole_file = true; break;
      default: return false;
    }
  }
  // Reached only when each letter was known, so one bad letter discards the whole text. "u B" sets
  // ignore_case and backward; an empty text gives a default SearchOptions.
  options = parsed;
  return true;
}

bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> parsed;
  int high = -1;  // the first digit of a pair, while the second is awaited
  for (char c : text) {
    if (c == ' ') {
      // Blanks may part pairs but not split one: "4F 6B" and "4F6B" give the same two bytes, while
      // "4 F" is refused.
      if (high >= 0) return false;
      continue;
    }
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
    } else {
      parsed.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  // Refuses a digit left without its partner, and a text that holds no bytes.
  if (high >= 0 || parsed.empty()) return false;
  bytes = std::move(parsed);
  return true;
}

ByteMatcher::ByteMatcher(std::vector<uint8_t> needle, bool ignore_case)
    : needle_(std::move(needle)), ignore_case_(ignore_case) {
  for (int b = 0; b < 256; ++b) {
    // Only A to Z are folded; bytes from 0x80 up compare as they are.
    fold_[b] = static_cast<uint8_t>(ignore_case && b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
  }
  for (uint8_t& b : needle_) b = Fold(b);
  const size_t n = needle_.size();
  // Horspool's shifts, indexed by the raw byte of the text.
  for (int b = 0; b < 256; ++b) forward_shift_[b] = backward_shift_[b] = std::max<size_t>(n, 1);
  // The needle's last byte is left out, as it would give a shift of 0 and stop the search from
  // advancing. Going upward lets the rightmost occurrence win, which gives the smallest shift and
  // so skips no match. For "abcab" the shifts are a 1, b 3, c 2 and 5 for other bytes.
  for (size_t i = 0; i + 1 < n; ++i) {
    for (int b = 0; b < 256; ++b) {
      if (Fold(static_cast<uint8_t>(b)) == needle_[i]) forward_shift_[b] = n - 1 - i;
    }
  }
  // The mirror image for searching from the end: the first byte is left out and the leftmost other
  // occurrence wins. For "abcab" the shifts are a 3, b 1 and c 2.
  for (size_t i = n; i-- > 1;) {
    for (int b = 0; b < 256; ++b) {
      if (Fold(static_cast<uint8_t>(b)) == needle_[i]) backward_shift_[b] = i;
    }
  }
}

bool ByteMatcher::MatchesAt(const uint8_t* at) const {
  for (size_t i = 0; i < needle_.size(); ++i) {
    if (Fold(at[i]) != needle_[i]) return false;
  }
  return true;
}

size_t ByteMatcher::FindFirst(const uint8_t* data, size_t size) const {
  const size_t n = needle_.size();
  // An empty needle is found nowhere, and a needle longer than the data must stop here because
  // size - n would wrap.
  if (n == 0 || n > size) return kNone;
  if (!ignore_case_) {
    const void* at = ::memmem(data, size, needle_.data(), n);
    return at ? static_cast<size_t>(static_cast<const uint8_t*>(at) - data) : kNone;
  }
  for (size_t pos = 0; pos <= size - n; pos += forward_shift_[data[pos + n - 1]]) {
    if (MatchesAt(data + pos)) return pos;
  }
  return kNone;
}

size_t ByteMatcher::FindLast(const uint8_t* data, size_t size) const {
  const size_t n = needle_.size();
  if (n == 0 || n > size) return kNone;
  size_t pos = size - n;
  while (true) {
    if (MatchesAt(data + pos)) return pos;
    const size_t shift = backward_shift_[data[pos]];
    // The position is unsigned, so a step beyond 0 would wrap; a shift equal to pos still leads to
    // the try at 0.
    if (shift > pos) return kNone;
    pos -= shift;
  }
}

SearchOutcome SearchSource(ByteSource& source, int64_t size, std::span<uint8_t> buffer,
                           const ByteMatcher& matcher, bool backward, int64_t from, int64_t& found) {
  const auto n = static_cast<int64_t>(matcher.size());
  const auto piece = static_cast<int64_t>(buffer.size());
  // With a buffer shorter than the needle no match would fit, and the forward step piece - (n - 1)
  // would not be positive.
  if (n == 0 || piece < n) return SearchOutcome::kNotFound;
  auto read = [&](int64_t at, int64_t count) {
    const ssize_t got = source.ReadAt(at, buffer.data(), static_cast<size_t>(count));
    // A short read counts as failed, since the requests below stay within size.
    return got == count;
  };
  if (!backward) {
    // Pieces overlap by n - 1 bytes, so that no match falls between two.
    for (int64_t at = std::max<int64_t>(from, 0); at + n <= size; at += piece - (n - 1)) {
      // With pieces of 8 bytes and a needle of 3 the reads start at 0, 6, 12 and so on, the last
      // one cut off at the size.
      const int64_t count = std::min(piece, size - at);
      if (!read(at, count)) return SearchOutcome::kReadFailed;
      const size_t hit = matcher.FindFirst(buffer.data(), static_cast<size_t>(count));
      if (hit != ByteMatcher::kNone) {
        found = at + static_cast<int64_t>(hit);
        return SearchOutcome::kFound;
      }
      if (at + count >= size) break;
    }
    return SearchOutcome::kNotFound;
  }
  if (from < 0) return SearchOutcome::kNotFound;
  // end: one past the last byte a match starting at or before from can use.
  for (int64_t end = std::min(size, from + n); end >= n;) {
    const int64_t start = std::max<int64_t>(0, end - piece);
    if (!read(start, end - start)) return SearchOutcome::kReadFailed;
    const size_t hit = matcher.FindLast(buffer.data(), static_cast<size_t>(end - start));
    if (hit != ByteMatcher::kNone) {
      found = start + static_cast<int64_t>(hit);
      return SearchOutcome::kFound;
    }
    if (start == 0) break;
    // Keeps the first n - 1 bytes of this piece in the next one, so that a match across the border
    // is seen whole. With n = 3 and start = 100 the new end is 102, and the first place tried is
    // 99.
    end = start + n - 1;
  }
  return SearchOutcome::kNotFound;
}

}  // namespace tova::ui
