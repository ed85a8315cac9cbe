/*
 * Reads a document's text with no tolerance for damage. The header must pass before anything is
 * read; the reader then goes from the pointer byte by byte or code by code and stops at the first
 * thing it cannot accept, keeping the text up to there. A reading can thus be readable and still
 * be short or empty.
 */
#include "support/strict_reader.h"

#include <cstdint>

namespace tova::test {

namespace {

uint32_t Long(const Bytes& d, size_t at) {
  return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 | static_cast<uint32_t>(d[at + 2]) << 16 |
         static_cast<uint32_t>(d[at + 3]) << 24;
}

size_t Short(const Bytes& d, size_t at) { return static_cast<size_t>(d[at] | d[at + 1] << 8); }

bool HeaderOpens(const Bytes& d) {
  if (d.size() < 16) return false;
  const bool signature = d[0] == 0xFF && d[1] == 'W' && d[2] == 'P' && d[3] == 'C';
  const bool kind = d[8] == 1 && d[9] == 10 && d[10] == 0 && d[11] <= 1;
  const bool unlocked = d[12] == 0 && d[13] == 0;
  // Unsigned, so a negative pointer becomes a huge one and fails the size test.
  const uint32_t pointer = Long(d, 4);
  return signature && kind && unlocked && pointer >= 16 && pointer < d.size();
}

}  // namespace

StrictReading ReadStrictly(const Bytes& d) {
  StrictReading reading;
  if (!HeaderOpens(d)) return reading;
  reading.readable = true;
  static const size_t kFixed[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  std::string& text = reading.text;
  for (size_t at = Long(d, 4); at < d.size();) {
    const uint8_t b = d[at];
    if (b == 0x00 || (b >= 0xC8 && b <= 0xCF) || b == 0xFF) break;
    if (b >= 0x20 && b <= 0x7F) {
      text += static_cast<char>(b);
      ++at;
    } else if (b <= 0xBF) {
      text += ' ';  // line ends, page ends and the one-byte codes
      ++at;
    } else if (b <= 0xC7) {
      const size_t n = kFixed[b - 0xC0];
      if (at + n > d.size() || d[at + n - 1] != b) break;
      if (b == 0xC0) text += 'x';  // a character of an extended set
      at += n;
    } else {
      if (at + 4 > d.size()) break;
      const size_t n = Short(d, at + 2);
      // The code's last four bytes repeat its head in reverse order: length, subgroup, lead. With
      // n = 16 they stand at 16, 18 and 19, and the next item is at 20.
      if (n < 4 || at + n + 4 > d.size() || Short(d, at + n) != n || d[at + n + 2] != d[at + 1] ||
          d[at + n + 3] != b) {
        break;
      }
      at += n + 4;
    }
  }
  return reading;
}

}  // namespace tova::test
