/*
 * Damages a copy of a sound document in one chosen way, with every random draw coming from a
 * single seeded generator. Damage reads the version and text start from the header while it is
 * still sound, then changes the bytes by class; the picks are written down as they are made and
 * end up in the result's choices. The classes that hit codes first walk the text to find them,
 * which works only while the text is undamaged.
 */
#include "support/damage.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "util/little_endian.h"

namespace tova::test {

namespace {

int32_t Pointer(const std::vector<uint8_t>& d) { return static_cast<int32_t>(ReadLong(&d[4])); }

// Goes through a signed 32-bit value, so that -1 is stored as four 0xFF bytes and Pointer reads it
// back as -1.
void SetPointer(std::vector<uint8_t>& d, int64_t pointer) {
  WriteLong(&d[4], static_cast<uint32_t>(static_cast<int32_t>(pointer)));
}

// Each draw moves the one generator on, so the order of the calls is part of what a seed means: a
// draw added or moved changes all later choices. The distribution's algorithm is left to the
// standard library, so another library may give other damage for the same seed.
class Chooser {
 public:
  explicit Chooser(uint32_t seed) : rng_(seed) {}
  // A number from low to high, both included, written down as name.
  int64_t Pick(const char* name, int64_t low, int64_t high) {
    // The distribution needs low <= high. An empty range, as a short document can give, yields low
    // instead.
    if (high < low) high = low;
    const int64_t value = std::uniform_int_distribution<int64_t>(low, high)(rng_);
    Note(std::string(name) + "=" + std::to_string(value));
    return value;
  }
  uint8_t Byte() { return static_cast<uint8_t>(rng_()); }
  // Draws again until the byte is not zero. XOR with such a byte is sure to change the byte it is
  // applied to.
  uint8_t NonZeroByte() {
    uint8_t b = 0;
    while (b == 0) b = Byte();
    return b;
  }
  void Note(const std::string& choice) { choices_ += (choices_.empty() ? "" : " ") + choice; }
  const std::string& choices() const { return choices_; }

 private:
  std::mt19937 rng_;
  std::string choices_;
};

// Clips the run to the document at both ends: 512 bytes from 500 in a document of 600 bytes fill
// 500 to 599. Random bytes are drawn one for each position and not noted; zeros draw nothing.
void Fill(std::vector<uint8_t>& d, int64_t from, int64_t count, bool zero, Chooser& choose) {
  const int64_t end = std::min<int64_t>(from + count, static_cast<int64_t>(d.size()));
  for (int64_t i = std::max<int64_t>(from, 0); i < end; ++i) d[static_cast<size_t>(i)] = zero ? 0 : choose.Byte();
}

// The offsets of the variable-length codes (0xD0 and up) in the text whose
// frame is sound, and of the fixed-length ones (0xC0-0xC7).
std::vector<int64_t> CodesInText(const std::vector<uint8_t>& d, int64_t start) {
  // Whole lengths, with the lead and closing bytes counted in: a code 0xC0 at offset 100 is
  // followed by the next item at 104.
  static const int kFixed[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  std::vector<int64_t> codes;
  const auto size = static_cast<int64_t>(d.size());
  // Steps by lead bytes and length words alone and does not look at closing bytes, so a wrong
  // length would put the walk out of step with the codes after it.
  for (int64_t at = start; at < size;) {
    const uint8_t b = d[static_cast<size_t>(at)];
    if (b >= 0xC0 && b <= 0xC7) {
      codes.push_back(at);
      at += kFixed[b - 0xC0];
    } else if (b >= 0xD0 && at + 4 <= size) {
      // The length word leaves out the four bytes at the code's head, so a length of 16 means 20
      // bytes in all.
      const int64_t n = d[static_cast<size_t>(at + 2)] | d[static_cast<size_t>(at + 3)] << 8;
      codes.push_back(at);
      at += n + 4;
    } else {
      ++at;
    }
  }
  return codes;
}

}  // namespace

// Kept by hand in the order of the enum: a new class has to be added here, and to the names below,
// or tests that go through this list will not meet it.
const std::vector<DamageClass>& AllDamageClasses() {
  static const std::vector<DamageClass> all = {
      DamageClass::kSignature,     DamageClass::kHeaderZeroed,  DamageClass::kKey,
      DamageClass::kPointerShort,  DamageClass::kPointerLong,   DamageClass::kPointerPastEnd,
      DamageClass::kPointerNegative, DamageClass::kIndexZeroed, DamageClass::kIndexRandom,
      DamageClass::kHeadZeroed,    DamageClass::kHeadRandom,    DamageClass::kSectorsZeroed,
      DamageClass::kSectorsRandom, DamageClass::kTruncated,     DamageClass::kInserted,
      DamageClass::kCodeFrames,    DamageClass::kByteFlips,     DamageClass::kVarcodeLength};
  return all;
}

const char* DamageClassName(DamageClass damage) {
  switch (damage) {
    case DamageClass::kSignature: return "signature";
    case DamageClass::kHeaderZeroed: return "header-zeroed";
    case DamageClass::kKey: return "key";
    case DamageClass::kPointerShort: return "pointer-short";
    case DamageClass::kPointerLong: return "pointer-long";
    case DamageClass::kPointerPastEnd: return "pointer-past-end";
    case DamageClass::kPointerNegative: return "pointer-negative";
    case DamageClass::kIndexZeroed: return "index-zeroed";
    case DamageClass::kIndexRandom: return "index-random";
    case DamageClass::kHeadZeroed: return "head-zeroed";
    case DamageClass::kHeadRandom: return "head-random";
    case DamageClass::kSectorsZeroed: return "sectors-zeroed";
    case DamageClass::kSectorsRandom: return "sectors-random";
    case DamageClass::kTruncated: return "truncated";
    case DamageClass::kInserted: return "inserted";
    case DamageClass::kCodeFrames: return "code-frames";
    case DamageClass::kByteFlips: return "byte-flips";
    case DamageClass::kVarcodeLength: return "varcode-length";
  }
  return "?";
}

bool DamagesPrefix(DamageClass damage) {
  switch (damage) {
    case DamageClass::kSectorsZeroed:
    case DamageClass::kSectorsRandom:
    case DamageClass::kTruncated:
    case DamageClass::kInserted:
    case DamageClass::kCodeFrames:
    case DamageClass::kByteFlips:
    case DamageClass::kVarcodeLength:
      return false;
    // A class not listed above counts as damage to the prefix, so a new kind of text damage needs
    // its own case.
    default:
      return true;
  }
}

// Sector 2 starts at byte 1024. All of with is copied, whatever its length, so the caller must see
// that it ends inside bytes.
std::vector<uint8_t> WithSector(std::vector<uint8_t> bytes, size_t sector, const std::vector<uint8_t>& with) {
  std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(sector * 512));
  return bytes;
}

DamagedDocument Damage(const std::vector<uint8_t>& document, DamageClass damage, uint32_t seed) {
  // The header offsets used below, up to 13, are read and written without further checks.
  if (document.size() < 18) throw std::invalid_argument("no document to damage");
  DamagedDocument out;
  out.bytes = document;
  out.version = document[11];
  // Taken before any damage, so it stays the true start even when the pointer in the bytes is
  // changed afterwards.
  out.text_start = Pointer(document);
  Chooser choose(seed);
  std::vector<uint8_t>& d = out.bytes;
  const auto size = static_cast<int64_t>(d.size());
  const int64_t start = out.text_start;
  const int64_t text = size - start;
  switch (damage) {
    case DamageClass::kSignature: {
      const int64_t count = choose.Pick("bytes", 1, 4);
      for (int64_t k = 0; k < count; ++k) {
        const int64_t at = choose.Pick("at", 0, 3);
        d[static_cast<size_t>(at)] ^= choose.NonZeroByte();
      }
      break;
    }
    case DamageClass::kHeaderZeroed:
      Fill(d, 0, 16, true, choose);
      break;
    case DamageClass::kKey:
      // A low byte that is not zero keeps the key from being zero whatever the high byte is. Byte
      // notes nothing, so the key is noted by hand: 0x34 and 0x12 give key=4660.
      d[12] = choose.NonZeroByte();
      d[13] = choose.Byte();
      choose.Note("key=" + std::to_string(d[12] | d[13] << 8));
      break;
    case DamageClass::kPointerShort:
      // Stays behind the 16 header bytes and short of the text.
      SetPointer(d, choose.Pick("pointer", 16, start - 1));
      break;
    case DamageClass::kPointerLong:
      SetPointer(d, choose.Pick("pointer", start + 1, size - 3));
      break;
    case DamageClass::kPointerPastEnd:
      SetPointer(d, choose.Pick("pointer", size - 1, size + 100000));
      break;
    case DamageClass::kPointerNegative:
      SetPointer(d, choose.Pick("pointer", INT32_MIN, -1));
      break;
    case DamageClass::kIndexZeroed:
    case DamageClass::kIndexRandom: {
      const int64_t from = choose.Pick("from", 16, start - 1);
      // The run ends before the text at the latest: with the text at 1000 and from at 900, count
      // is at most 100.
      const int64_t count = choose.Pick("count", 1, std::min<int64_t>(start - from, 512));
      Fill(d, from, count, damage == DamageClass::kIndexZeroed, choose);
      break;
    }
    case DamageClass::kHeadZeroed:
    case DamageClass::kHeadRandom: {
      // A first sector or more lost, now and then with the start of the text.
      const int64_t count = choose.Pick("count", std::min<int64_t>(1024, start), start + std::min<int64_t>(text / 8, 512));
      Fill(d, 0, count, damage == DamageClass::kHeadZeroed, choose);
      // With the text at 600 and 700 bytes lost, what is left of the text starts at 700.
      if (count > start) out.text_start = count;  // the text before it is gone
      break;
    }
    case DamageClass::kSectorsZeroed:
    case DamageClass::kSectorsRandom: {
      const int64_t sectors = choose.Pick("sectors", 1, 3);
      for (int64_t k = 0; k < sectors; ++k) {
        // Begins with the first sector that starts after the text start, so the prefix is left
        // whole: a text at 600 gives sector 2, byte 1024. A last sector cut short by the end of
        // the file is clipped by Fill.
        const int64_t at = choose.Pick("sector", start / 512 + 1, size / 512) * 512;
        Fill(d, at, 512, damage == DamageClass::kSectorsZeroed, choose);
      }
      break;
    }
    case DamageClass::kTruncated:
      // Keeps at least a quarter of the text and drops at least one byte: with the text at 600 in
      // a file of 1000, the new size is 700 to 999.
      d.resize(static_cast<size_t>(choose.Pick("size", start + text / 4, size - 1)));
      break;
    case DamageClass::kInserted: {
      const int64_t runs = choose.Pick("runs", 1, 3);
      for (int64_t k = 0; k < runs; ++k) {
        // The size is read anew because earlier runs have made the document longer; at is an
        // offset in the document as it stands by then.
        const int64_t at = choose.Pick("at", start, static_cast<int64_t>(d.size()) - 1);
        const int64_t count = choose.Pick("count", 1, 200);
        std::vector<uint8_t> garbage(static_cast<size_t>(count));
        for (uint8_t& b : garbage) b = choose.Byte();
        d.insert(d.begin() + at, garbage.begin(), garbage.end());
      }
      break;
    }
    case DamageClass::kCodeFrames: {
      // Found once, before any change. Bytes are changed in place and none move, so the offsets
      // hold for each round.
      const std::vector<int64_t> codes = CodesInText(d, start);
      if (codes.empty()) {
        choose.Note("no-codes");
        break;
      }
      const int64_t count = choose.Pick("codes", 1, std::min<int64_t>(5, static_cast<int64_t>(codes.size())));
      for (int64_t k = 0; k < count; ++k) {
        const int64_t code = codes[static_cast<size_t>(choose.Pick("code", 0, static_cast<int64_t>(codes.size()) - 1))];
        // A variable-length code's subgroup, length word or closing byte; a
        // fixed-length code's closing byte.
        const uint8_t lead = d[static_cast<size_t>(code)];
        int64_t at = 0;
        if (lead < 0xD0) {
          static const int kFixed[8] = {4, 9, 11, 3, 3, 5, 6, 7};
          at = code + kFixed[lead - 0xC0] - 1;
        } else {
          const int64_t n = d[static_cast<size_t>(code + 2)] | d[static_cast<size_t>(code + 3)] << 8;
          const int64_t which = choose.Pick("byte", 0, 2);
          // With a length of 16 the closing byte is at code + 19. Of the length word only the low
          // byte at the head changes, so it no longer agrees with the copy at the code's end.
          at = code + (which == 0 ? 1 : which == 1 ? 2 : n + 3);
        }
        // A length word changed in an earlier round can put the closing byte past the end, hence
        // the check.
        if (at < size) d[static_cast<size_t>(at)] ^= choose.NonZeroByte();
      }
      break;
    }
    case DamageClass::kByteFlips: {
      const int64_t count = choose.Pick("bytes", 1, 5);
      for (int64_t k = 0; k < count; ++k) {
        const int64_t at = choose.Pick("at", start, size - 1);
        // Drawn with Pick and not Byte, so that the new value is noted too.
        d[static_cast<size_t>(at)] = static_cast<uint8_t>(choose.Pick("value", 0, 255));
      }
      break;
    }
    case DamageClass::kVarcodeLength: {
      std::vector<int64_t> variable;
      for (int64_t code : CodesInText(d, start)) {
        if (d[static_cast<size_t>(code)] >= 0xD0 && code + 4 <= size) variable.push_back(code);
      }
      if (variable.empty()) {
        choose.Note("no-codes");
        break;
      }
      const int64_t count = choose.Pick("codes", 1, std::min<int64_t>(3, static_cast<int64_t>(variable.size())));
      for (int64_t k = 0; k < count; ++k) {
        // The same code may be picked again in a later round.
        const int64_t code = variable[static_cast<size_t>(choose.Pick("code", 0, static_cast<int64_t>(variable.size()) - 1))];
        // The low byte of the length word at the code's head, or its high byte.
        const int64_t at = code + 2 + choose.Pick("byte", 0, 1);
        // A change to the high byte moves the length by multiples of 256: 16 becomes 272 when its
        // lowest bit is flipped.
        d[static_cast<size_t>(at)] ^= choose.NonZeroByte();
      }
      break;
    }
  }
  // Gives a line such as "truncated seed=7 size=812", enough to make the same damage again from
  // the same document.
  out.choices = std::string(DamageClassName(damage)) + " seed=" + std::to_string(seed) + " " + choose.choices();
  return out;
}

}  // namespace tova::test
