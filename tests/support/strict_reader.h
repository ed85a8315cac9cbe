#pragma once

// A strict reader of WP5 documents, as WordPerfect reads them, for judging
// salvage: it opens only a file whose header is a sound, unlocked WP5
// header, walks the text item by item from the document pointer, and stops
// at the first item that makes no sense (a byte that starts nothing, a
// fixed-length code whose ends differ, a variable-length code whose frame
// is broken, a zero byte outside a code). The words it read up to there are
// its text. Written apart from the engine and the scan: it knows the
// format, not their rules.

#include <string>

#include "support/wp5_builder.h"

namespace tova::test {

struct StrictReading {
  bool readable = false;  // the header opens
  std::string text;       // the words read, a blank between items that part them
};

StrictReading ReadStrictly(const Bytes& document);

}  // namespace tova::test
