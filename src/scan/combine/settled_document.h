#pragma once

// What the scan makes of one document on its own, as tova-scan
// --repair-into does: the evidence's decision, weighed by the reader where
// damage is found (ReadCandidates, Choose), and the bytes that would be
// written for it: the document itself where nothing is to be done or it is
// best kept, else the repair chosen.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"
#include "scan/reader/reader.h"

namespace tova::scan {

struct Settled {
  Decision decision;
  std::vector<uint8_t> bytes;  // empty where nothing can be written (TOVA cannot help)
  CopyVerdict scan;            // those bytes, scanned
  ReaderVerdict reading;       // the reader's on them (kNotRead: it was not asked)
  std::string text;            // what the reader read of them
  bool written() const { return !bytes.empty(); }
  // What is written scans sound, and the reader reads it (or there is none
  // to ask).
  bool sound_and_read(bool reader) const { return written() && scan.sound && (reading.read() || !reader); }
};

// reader may be nullptr: the evidence alone decides.
Settled Settle(std::span<const uint8_t> document, const Findings& findings, Reader* reader,
               repair::StreamBuffers& buffers);

// The most words a strict reader can get from what Settle writes of the
// document: from the document itself or from any repair that might be
// chosen (the reader is not asked).
int64_t MostStrictWords(std::span<const uint8_t> document, const Findings& findings, repair::StreamBuffers& buffers);

}  // namespace tova::scan
