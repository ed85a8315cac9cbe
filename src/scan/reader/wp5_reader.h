#pragma once

// The field's own reader of WP5 documents (libwpd, the reader office suites
// open these files with), asked what it gets from a document: whether it
// opens, and how many words its text holds. It has hung and crashed on
// damaged files, so tova-scan asks it in a child process (reader_child.h);
// a crash or a hang there is a verdict too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scan/reader/reader.h"

namespace tova::scan {

// Reads the document in this process; with kText or kOdt, what it makes of
// it goes to made (empty unless kRead).
ReaderVerdict ReadWithLibwpd(const uint8_t* bytes, size_t size, ReaderWants wants = ReaderWants::kWords,
                             std::string* made = nullptr);

}  // namespace tova::scan
