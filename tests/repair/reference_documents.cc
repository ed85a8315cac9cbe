#include "reference_documents.h"

#include <algorithm>

#include "reference_ordinary_way.h"

namespace tova::test {
namespace {

constexpr uint8_t kLengthRepaired[] = {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD8, 0xDC, 0xDE};
constexpr uint8_t kMayHoldText[] = {0xD5, 0xD6, 0xD7, 0xD9, 0xDA};

Bytes Word16(int value) { return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)}; }

void Append(Bytes& out, const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); }

// A code with a sound frame whose length word is n (n >= 4, or 2 for the
// smallest frame there is, whose trailer overlaps its header).
Bytes FramedCode(uint8_t code, uint8_t sub, int n, const Bytes& contents) {
  if (n == 2) return {code, sub, 2, 0, sub, code};
  Bytes c = {code, sub};
  Append(c, Word16(n));
  Bytes inside = contents;
  inside.resize(static_cast<size_t>(n - 4), 0);
  Append(c, inside);
  Append(c, Word16(n));
  c.push_back(sub);
  c.push_back(code);
  return c;
}

}  // namespace

Bytes DamagedTextGenerator::Contents(size_t n) {
  Bytes c(n);
  const int kind = Roll(3);
  for (uint8_t& b : c) b = kind == 0 ? static_cast<uint8_t>(Roll(0xC0)) : kind == 1 ? 0 : AnyByte();
  return c;
}

void DamagedTextGenerator::MaybeBreakFrame(Bytes& code) {
  if (code.size() < 6) return;
  switch (Roll(6)) {
    case 0:  // a trailer byte
      code[code.size() - 1 - static_cast<size_t>(Roll(4))] ^= static_cast<uint8_t>(1 + Roll(255));
      break;
    case 1:  // the length word in the header
      code[2 + static_cast<size_t>(Roll(2))] ^= static_cast<uint8_t>(1 + Roll(255));
      break;
    case 2:  // a length word a little off
      code[2] = static_cast<uint8_t>(code[2] + (Roll(2) ? 1 : -1));
      break;
    default:
      break;
  }
}

void DamagedTextGenerator::Characters(Bytes& out) {
  static const char* const kWords[] = {"the ", "Mendwell ", "**FIX**", "*FIX**", "FIX** ", "a", " ", "\r\n", "**"};
  const int n = 1 + Roll(40);
  switch (Roll(4)) {
    case 0:
      for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(1 + Roll(0xBF)));
      break;
    case 1: {
      const char* w = kWords[Roll(9)];
      while (*w) out.push_back(static_cast<uint8_t>(*w++));
      break;
    }
    case 2:  // characters with 0x00 among them
      for (int k = 0; k < n; ++k) out.push_back(Roll(4) == 0 ? 0 : static_cast<uint8_t>('a' + Roll(26)));
      break;
    default:
      for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>('a' + Roll(26)));
      break;
  }
}

void DamagedTextGenerator::FixedItem(Bytes& out) {
  const auto code = static_cast<uint8_t>(0xC0 + Roll(8));
  Bytes c = FixedCode(code, static_cast<uint8_t>(Roll(3) == 0 ? code : Roll(0xC0)));
  if (Roll(3) == 0) c.back() = static_cast<uint8_t>(0xC0 + Roll(8));  // may still match
  if (Roll(6) == 0) c.resize(static_cast<size_t>(1 + Roll(static_cast<int>(c.size()))));
  Append(out, c);
}

void DamagedTextGenerator::VariableItem(Bytes& out, int depth) {
  uint8_t code = 0;
  const int pick = Roll(10);
  if (pick < 6) {
    code = kLengthRepaired[Roll(8)];
  } else if (pick < 8) {
    code = static_cast<uint8_t>(0xDD + Roll(0xFF - 0xDD + 1));  // 0xDD-0xFF
    if (code == 0xDE) code = 0xDD;
  } else {
    code = kMayHoldText[Roll(5)];  // a subgroup that may not hold text
  }
  uint8_t sub = static_cast<uint8_t>(Roll(5) == 0 ? AnyByte() : Roll(code <= 0xDD && code != 0xDB ? 21 : 6));
  if (code == 0xDB) sub = 3;
  const int expected = code <= 0xDE ? ReferenceExpectedLength(code, sub) : -1;
  int n = 0;
  switch (Roll(8)) {
    case 0:
      n = 2;
      break;
    case 1:
      n = 4 + Roll(8);
      break;
    case 2:
    case 3:
      n = expected >= 4 ? expected : 4 + Roll(60);
      break;
    case 4:
      n = 4 + Roll(depth > 0 ? 100 : 3000);
      break;
    default:
      n = 4 + Roll(40);
      break;
  }
  Bytes c = FramedCode(code, sub, n, Contents(static_cast<size_t>(std::max(n - 4, 0))));
  // A length word that lies while the code has the expected size: the
  // repair mends it.
  if (expected >= 4 && n == expected && Roll(3) == 0) {
    c[2] = AnyByte();
    c[3] = static_cast<uint8_t>(Roll(3));
  } else {
    MaybeBreakFrame(c);
  }
  Append(out, c);
}

void DamagedTextGenerator::DbItem(Bytes& out) {
  const uint8_t sub = static_cast<uint8_t>(Roll(6) == 0 ? AnyByte() : Roll(4));
  Bytes c;
  if (sub == 3) {
    c = {0xDB, 3, 5, 0, static_cast<uint8_t>(Roll(3)), 5, 0, 3, 0xDB};
    switch (Roll(4)) {
      case 0:  // a wrong length word over sound bytes: forced to 5, passes
        c[2] = AnyByte();
        c[3] = AnyByte();
        break;
      case 1:
        c[5 + static_cast<size_t>(Roll(4))] ^= static_cast<uint8_t>(1 + Roll(255));
        break;
      default:
        break;
    }
  } else if (sub <= 2) {
    c = FramedCode(0xDB, sub, 4 + Roll(30), Contents(40));
    MaybeBreakFrame(c);
  } else {
    c = {0xDB, sub};
    Append(c, Contents(static_cast<size_t>(Roll(12))));
  }
  if (Roll(8) == 0) c.resize(1);  // a lone 0xDB
  Append(out, c);
}

Bytes DamagedTextGenerator::Inner(int depth, size_t size) {
  Bytes text;
  while (text.size() < size) Item(text, depth);
  return text;
}

void DamagedTextGenerator::TextCode(Bytes& out, int depth) {
  static const uint8_t kCodes[][2] = {{0xD5, 0}, {0xD5, 1}, {0xD5, 3}, {0xD5, 7}, {0xD6, 0}, {0xD6, 1},
                                      {0xD6, 2}, {0xD7, 3}, {0xD7, 4}, {0xD9, 2}, {0xDA, 0}, {0xDA, 4}};
  const auto& pick = kCodes[Roll(12)];
  const uint8_t code = pick[0];
  const uint8_t sub = pick[1];
  int header = 0;  // bytes before the text
  uint8_t b7 = 0;
  switch (code) {
    case 0xD5:
      header = 22;
      break;
    case 0xD6:
      if (sub == 1) {
        header = 11;
      } else {
        const int r = Roll(6);
        b7 = static_cast<uint8_t>(r == 0 ? 255 : r == 1 ? AnyByte() : Roll(4));
        header = 2 * ((b7 + 1) % 256) + 17;
      }
      break;
    case 0xD7:
      header = sub == 3 ? 4 : 5;
      break;
    case 0xD9:
      header = 7;
      break;
    default:
      header = 121;
      break;
  }
  const size_t size = Roll(4) == 0 ? static_cast<size_t>(Roll(800)) : static_cast<size_t>(Roll(60));
  Bytes text = depth < 3 ? Inner(depth + 1, size) : Contents(size);
  if (depth == 0 && Roll(40) == 0) {
    // Codes that grow, inside a code that holds text.
    for (int k = 1 + Roll(2); k > 0; --k) GrowthCode(text, Roll(2) ? 3200 : 4100);
  }
  if (Roll(10) == 0) {
    // The length word falls short of the header: the code passes as found.
    const int n = Roll(5) == 0 ? 2 : 4 + Roll(std::max(header - 4, 1));
    Bytes c = FramedCode(code, sub, n, Contents(static_cast<size_t>(std::max(n - 4, 0))));
    if (c.size() > 7) c[7] = b7;
    Append(out, c);
    return;
  }
  Bytes contents = Contents(static_cast<size_t>(header - 4));
  if (code == 0xD6 && sub != 1) contents[3] = b7;  // offset 7 of the code
  if (code == 0xDA) {
    int counted = 0;
    switch (Roll(5)) {
      case 0:
        counted = 0;
        break;
      case 1:
        counted = static_cast<int>(text.size()) + Roll(20);
        break;
      case 2:
        counted = Roll(static_cast<int>(text.size()) + 1);
        break;
      default: {
        // An item boundary: the characters and codes of a first part.
        Bytes first = Inner(depth + 1, static_cast<size_t>(Roll(40)));
        counted = static_cast<int>(first.size());
        first.insert(first.end(), text.begin(), text.end());
        text = first;
        break;
      }
    }
    contents[115] = static_cast<uint8_t>(counted & 0xFF);  // offsets 119-120 of the code
    contents[116] = static_cast<uint8_t>(counted >> 8);
  }
  contents.insert(contents.end(), text.begin(), text.end());
  const int n = static_cast<int>(contents.size()) + 4;
  if (n > 0xFFFF) return;
  Bytes c = FramedCode(code, sub, n, contents);
  MaybeBreakFrame(c);
  Append(out, c);
}

void DamagedTextGenerator::GrowthCode(Bytes& out, int pairs) {
  // Each of these fixed-length lead bytes is damaged and gains a marker:
  // the rebuilt text is eight times its source.
  static const int kPairs[] = {40, 1600, 3200, 4090, 4100, 7000};
  if (pairs == 0) pairs = kPairs[Roll(6)];
  Bytes contents(18, 0x20);
  for (int k = 0; k < pairs; ++k) {
    contents.push_back(0xC0);
    contents.push_back(0xC6);
    // Now and then a code whose length word the walk overwrites in the
    // window: a rebuild given up must still give the code as it was read.
    if (Roll(1000) == 0) Append(contents, {0xDB, 3, static_cast<uint8_t>(Roll(256)), 0, 1, 5, 0, 3, 0xDB});
    if (Roll(1000) == 0) Append(contents, {0xD0, 0, static_cast<uint8_t>(Roll(256)), 0, 1, 2, 3, 4, 8, 0, 0, 0xD0});
  }
  Append(out, FramedCode(0xD5, static_cast<uint8_t>(Roll(4)), static_cast<int>(contents.size()) + 4, contents));
}

void DamagedTextGenerator::LongCode(Bytes& out) {
  // Codes of several thousand bytes, some too long for the window.
  static const int kLengths[] = {4996, 9000, 14990, 14996, 14997, 15010, 20000};
  const int n = kLengths[Roll(7)] - Roll(3);
  const int pick = Roll(4);
  const uint8_t code = pick == 0 ? 0xD4 : pick == 1 ? 0xFE : pick == 2 ? 0xDB : 0xD5;
  const uint8_t sub = code == 0xDB ? static_cast<uint8_t>(Roll(3)) : 0;
  Bytes contents = Contents(static_cast<size_t>(n - 4));
  if (code == 0xD5) std::fill(contents.begin(), contents.end(), 'x');
  Bytes c = FramedCode(code, sub, n, contents);
  MaybeBreakFrame(c);
  Append(out, c);
}

void DamagedTextGenerator::Item(Bytes& out, int depth) {
  const int r = Roll(100);
  if (r < 30) {
    Characters(out);
  } else if (r < 40) {
    FixedItem(out);
  } else if (r < 58) {
    VariableItem(out, depth);
  } else if (r < 68) {
    DbItem(out);
  } else if (r < 78) {
    if (depth < 4) TextCode(out, depth);
  } else if (r < 82) {
    out.insert(out.end(), static_cast<size_t>(1 + Roll(4)), static_cast<uint8_t>(0xC8 + Roll(8)));
  } else if (r < 86) {
    out.insert(out.end(), static_cast<size_t>(1 + Roll(3)), Roll(2) ? 0xFF : 0xFE);
  } else if (r < 90) {
    out.push_back(0);
  } else if (r < 95) {
    for (int k = Roll(12); k >= 0; --k) out.push_back(AnyByte());
  } else if (depth == 0 && r < 97) {
    if (Roll(4) == 0) {
      GrowthCode(out);
    } else {
      LongCode(out);
    }
  } else if (depth == 0 && r < 98) {
    // Bring the next item near a point where the window is refilled or
    // ends, as the first window sees the text.
    static const int kMarks[] = {10000, 15000, 20000, 25000, 30000};
    const int mark = kMarks[Roll(5)] - 24 + Roll(32);
    if (static_cast<int>(out.size()) < mark) out.resize(static_cast<size_t>(mark), 'p');
  } else {
    Characters(out);
  }
}

Bytes DamagedTextGenerator::Text(size_t size) {
  Bytes text;
  while (text.size() < size) Item(text, 0);
  return text;
}

void DamagedTextGenerator::Damage(Bytes& text) {
  if (text.size() < 8) return;
  const auto at = [&](size_t span) { return static_cast<size_t>(rng_() % (text.size() - std::min(span, text.size() - 1))); };
  switch (Roll(6)) {
    case 0: {  // a zeroed sector
      const size_t from = at(512);
      std::fill(text.begin() + static_cast<std::ptrdiff_t>(from),
                text.begin() + static_cast<std::ptrdiff_t>(std::min(from + 512, text.size())), 0);
      break;
    }
    case 1: {  // a sector of noise
      const size_t from = at(512);
      for (size_t k = from; k < std::min(from + 512, text.size()); ++k) text[k] = AnyByte();
      break;
    }
    case 2:
      for (int k = 1 + Roll(6); k > 0; --k) text[at(1)] = AnyByte();
      break;
    case 3: {  // a broken length word of some variable-length code
      for (int tries = 0; tries < 50; ++tries) {
        const size_t k = at(4);
        if (text[k] >= 0xD0 && k + 3 < text.size()) {
          text[k + 2 + static_cast<size_t>(Roll(2))] ^= static_cast<uint8_t>(1 + Roll(255));
          break;
        }
      }
      break;
    }
    case 4:
      text.resize(at(1) + 2);
      break;
    default:
      break;
  }
}

Bytes DamagedTextGenerator::DocumentAround(const Bytes& text) {
  Bytes doc;
  switch (Roll(12)) {
    case 0:  // a pointer into the header: the text begins at 16
      doc = Header(Roll(16));
      break;
    case 1: {
      const int prefix = 16 + Roll(300);
      doc = Header(prefix);
      for (int k = 16; k < prefix; ++k) doc.push_back(AnyByte());
      break;
    }
    case 2:
      doc = Header(16, static_cast<uint16_t>(1 + Roll(0xFFFF)));
      break;
    default:
      doc = Header(16);
      break;
  }
  doc.insert(doc.end(), text.begin(), text.end());
  // The prefix check wants two bytes of text behind the pointer.
  const int32_t pointer = doc[4] | doc[5] << 8;
  while (static_cast<int32_t>(doc.size()) < std::max<int32_t>(pointer, 16) + 2) doc.push_back('t');
  return doc;
}

}  // namespace tova::test
