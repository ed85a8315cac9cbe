#pragma once

// Which is written: what the combine settles on (the document combined, or
// the repair the scan chooses for it) or a copy repaired alone. What it
// settles on stands where it scans sound and the reader reads it: it holds
// every stretch of every copy that scans sound, and a copy repaired alone
// that reads more words than it reads more of its own damage (bytes
// inserted or overwritten that read as words, which no other copy holds).
// Otherwise the copies repaired alone are its rivals in the choice a repair
// goes through (choice.h), what the combine settled on standing both as the
// file as it is and as the first candidate: of those the reader reads, the
// one a strict reader gets the most words from, then the one the reader
// gets the most from, of equals the first; and no rival that loses real
// words of the combine's reading beyond the margin a repair may lose.

#include <cstddef>
#include <string>
#include <vector>

#include "scan/combine/settled_document.h"

namespace tova::scan {

// settled: what the combine settles on; findings: the scan of the document
// combined; rivals[k]: copy k repaired alone (nullptr: not weighed).
// Returns 0 for settled, k + 1 for copy k.
size_t ChooseWritten(const Settled& settled, const Findings& findings, const std::vector<const Settled*>& rivals);

// A document settled, in words, for the reason: its way, the reader's words
// and the strict reader's.
std::string ContenderText(const Settled& settled);

}  // namespace tova::scan
