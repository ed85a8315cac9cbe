#pragma once

// A walk through the text of a sound WP5 document as a reader meets it, for
// tests that hold the engine to real documents. It knows the format, not
// the engine's tables: a fixed-length code by the builder's FixedLength, a
// variable-length code by its own length word, and where the text begins
// inside the codes that hold some as WordPerfect lays them out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/wp5_builder.h"

namespace tova::test {

// The offset of the document text: the pointer at header offset 4.
size_t DocumentTextStart(const Bytes& doc);
// The header's minor version: 0 for WordPerfect 5.0, 1 for 5.1.
int MinorVersion(const Bytes& doc);
// Whether the header names an encryption key (the text is then ciphered).
bool IsLocked(const Bytes& doc);

// Where the text begins inside the variable-length code at doc[at],
// counted from its code byte, or 0 for a code that holds no text known
// here:
//   0xD5 header or footer: 7 bytes, the occurrence byte, 10 bytes;
//   0xD6 subgroup 0, footnote: a flags byte, the note's number (a word),
//        the count n of its further pages, then 2 (n + 1) + 9 bytes;
//   0xD6 subgroup 1, endnote: the flags byte, the number, 4 bytes;
//   0xD9 subgroup 2, comment: 3 bytes;
//   0xDA subgroups 0-4, figure, table, text box, user box and equation:
//        115 bytes, the length of the box's caption (a word), then the
//        caption and the rest of the box's text.
// The offset can lie past the code's trailer: such a code holds no text.
size_t TextOffsetInCode(const Bytes& doc, size_t at);

// The offset of the word holding a box's caption length, counted from the
// code byte.
inline constexpr size_t kBoxCaptionLengthOffset = 119;

struct WalkedCode {
  size_t at = 0;           // the code byte's offset in the document
  uint8_t code = 0;
  uint8_t subgroup = 0;    // 0 for a fixed-length code
  size_t size = 0;         // the whole code, both ends included
  size_t text_offset = 0;  // TextOffsetInCode; 0 for a code that holds no text
  std::vector<size_t> containers;  // the codes it lies in, outermost first
};

struct TextWalk {
  std::vector<WalkedCode> codes;  // in document order, a container before what it holds
  std::string problem;            // "" when the whole walk met sound items only
};

// Steps through the document text from the pointer to the end of the file,
// and through the text of every code that holds some, from its text start
// to its trailer. Each stretch must be a run of whole items (characters,
// fixed-length codes with equal ends, variable-length codes with sound
// frames) whose last ends exactly where the stretch does.
TextWalk WalkDocumentText(const Bytes& doc);

// Whether doc[begin, end) is such a run of whole items.
bool IsWholeText(const Bytes& doc, size_t begin, size_t end);

// The document with bytes inserted at offset `at` inside the text of
// `code`, and the length words of the code and of its containers (and the
// caption length of each box whose caption holds `at`) grown to match.
Bytes InsertIntoCode(const Bytes& doc, const WalkedCode& code, size_t at, const Bytes& bytes);

}  // namespace tova::test
