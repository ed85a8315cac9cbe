/*
 * Checks the item structure of a document's text by stepping from code to code, descending into
 * codes that themselves hold text, and can insert bytes into such a code while keeping its length
 * words true. The recursive walk carries a stack of the enclosing codes' offsets and copies it
 * into each code it records. InsertIntoCode relies on that copy to know which outer codes must
 * grow, so the code it is given has to come from a walk of the same document bytes.
 */
#include "support/text_walk.h"

#include <string>

namespace tova::test {

namespace {

bool IsFixed(uint8_t b) { return b >= 0xC0 && b <= 0xC7; }

// Whether a variable-length code of length word n at doc[at] has its frame
// inside doc[at, end): the word repeated, then the subgroup and the code.
bool FrameIsSound(const Bytes& doc, size_t at, size_t end, size_t& size) {
  // The first four bytes are the code, the subgroup and the length word; they must be there before
  // the word is read.
  if (at + 4 > end) return false;
  const size_t n = Word(doc, at + 2);
  // The length word counts what follows those four bytes, trailer included. With n = 4 the code is
  // 8 bytes: header at 0 to 3, trailer at 4 to 7. A smaller n would make the two overlap.
  size = n + 4;
  if (n < 4 || at + size > end) return false;
  // The trailer mirrors the header: length word, subgroup, code byte.
  return Word(doc, at + n) == n && doc[at + n + 2] == doc[at + 1] && doc[at + n + 3] == doc[at];
}

std::string Where(size_t at, const std::string& what) { return what + " at " + std::to_string(at); }

// One stretch of text; fills walk.codes when it is given.
std::string WalkStretch(const Bytes& doc, size_t begin, size_t end, std::vector<size_t>& containers,
                        TextWalk* walk) {
  size_t at = begin;
  while (at < end) {
    const uint8_t b = doc[at];
    if (b < 0xC0) {
      ++at;
      continue;
    }
    WalkedCode c;
    c.at = at;
    c.code = b;
    c.containers = containers;
    if (IsFixed(b)) {
      c.size = static_cast<size_t>(FixedLength(b));
      if (at + c.size > end || doc[at + c.size - 1] != b) return Where(at, "a fixed-length code cut short");
    } else if (b < 0xD0) {
      return Where(at, "a byte that starts no item");
    } else {
      if (!FrameIsSound(doc, at, end, c.size)) return Where(at, "a variable-length code with a broken frame");
      c.subgroup = doc[at + 1];
      c.text_offset = TextOffsetInCode(doc, at);
    }
    // Recorded before the descent, which puts a container ahead of the codes inside it.
    if (walk != nullptr) walk->codes.push_back(c);
    // The inner text stops at the four-byte trailer. A text offset at or past it means there is
    // nothing to walk.
    if (c.text_offset != 0 && c.text_offset < c.size - 4) {
      containers.push_back(at);
      const std::string inner = WalkStretch(doc, at + c.text_offset, at + c.size - 4, containers, walk);
      containers.pop_back();
      if (!inner.empty()) return inner;
    }
    at += c.size;
  }
  // Each size was checked against end before the step, so the two differ only when begin already
  // lay past end.
  return at == end ? "" : Where(end, "an item running past the end of its text");
}

}  // namespace

size_t DocumentTextStart(const Bytes& doc) {
  // The pointer is 32 bits stored low word first: words 0x0010 and 0x0001 give 0x10010.
  return doc.size() < 16 ? 0 : static_cast<size_t>(Word(doc, 4) | static_cast<uint32_t>(Word(doc, 6)) << 16);
}

int MinorVersion(const Bytes& doc) { return doc.size() < 16 ? -1 : doc[11]; }

bool IsLocked(const Bytes& doc) { return doc.size() >= 16 && Word(doc, 12) != 0; }

size_t TextOffsetInCode(const Bytes& doc, size_t at) {
  const uint8_t code = doc[at];
  const uint8_t sub = doc[at + 1];
  switch (code) {
    case 0xD5:
      return 4 + 7 + 1 + 10;
    case 0xD6:
      // The page count sits at offset 7 and sets the length of what follows: a count of 0 puts the
      // text at 8 + 2 + 9 = 19, a count of 2 at 8 + 6 + 9 = 23.
      if (sub == 0) return at + 7 < doc.size() ? 4 + 1 + 2 + 1 + 2 * (size_t{doc[at + 7]} + 1) + 9 : 0;
      return sub == 1 ? 4 + 1 + 2 + 4 : 0;
    case 0xD9:
      return sub == 2 ? 4 + 3 : 0;
    case 0xDA:
      return sub <= 4 ? kBoxCaptionLengthOffset + 2 : 0;
    default:
      return 0;
  }
}

TextWalk WalkDocumentText(const Bytes& doc) {
  TextWalk walk;
  const size_t start = DocumentTextStart(doc);
  // A start equal to the size passes, as an empty text.
  if (doc.size() < 16 || start > doc.size()) {
    walk.problem = "no document text";
    return walk;
  }
  std::vector<size_t> containers;
  walk.problem = WalkStretch(doc, start, doc.size(), containers, &walk);
  return walk;
}

bool IsWholeText(const Bytes& doc, size_t begin, size_t end) {
  std::vector<size_t> containers;
  // The bound is tested first because WalkStretch reads up to end without looking at the
  // document's size.
  return end <= doc.size() && WalkStretch(doc, begin, end, containers, nullptr).empty();
}

Bytes InsertIntoCode(const Bytes& doc, const WalkedCode& code, size_t at, const Bytes& bytes) {
  Bytes out = doc;
  std::vector<size_t> holders = code.containers;
  holders.push_back(code.at);
  for (size_t h : holders) {
    // Lengths are read from the untouched doc and written to out at the same offsets. That works
    // only because the bytes go in last, after every holder is updated.
    const uint16_t n = Word(doc, h + 2);
    const auto grown = static_cast<uint16_t>(n + bytes.size());
    SetWord(out, h + 2, grown);
    // The second length word lies n bytes after the code byte. Inserting 3 bytes where n is 20
    // sets both words to 23.
    SetWord(out, h + n, grown);
    if (doc[h] == 0xDA && TextOffsetInCode(doc, h) != 0) {
      const size_t caption = h + kBoxCaptionLengthOffset + 2;
      const uint16_t caption_length = Word(doc, h + kBoxCaptionLengthOffset);
      // An insertion right at the caption's end belongs to the text after it, so the caption
      // length stays; for the same reason an empty caption never grows.
      if (at >= caption && at < caption + caption_length) {
        SetWord(out, h + kBoxCaptionLengthOffset, static_cast<uint16_t>(caption_length + bytes.size()));
      }
    }
  }
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  return out;
}

}  // namespace tova::test
