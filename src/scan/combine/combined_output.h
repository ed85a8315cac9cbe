#pragma once

// The document a combine made, written with its map beside it as a batch
// copy is written (under a temporary name, given its name once whole;
// never over a file of the run, nor over a file there without force), by
// tova-scan combine and by the scan's --copies alike; and why a combine was
// refused, naming the copies.

#include <string>

#include "scan/combine/combine.h"
#include "scan/combine/combine_report.h"
#include "scan/copies/batch_repair.h"
#include "scan/copies/copy_guard.h"

namespace tova::scan {

// The map's name beside the document: OUT.map.
std::string CombinedMapName(const std::string& output);

// Why the copies were refused, naming them as files names them ("" where
// they were not).
std::string CombineRefusalText(const CombineResult& result, const CombineFiles& files);

struct CombinedWritten {
  Written document;
  Written map;  // written only where the document was
  // Both are written.
  bool whole() const {
    return document.outcome == RepairOutcome::kRepaired && map.outcome == RepairOutcome::kRepaired;
  }
};

// Writes result's bytes to files.output and its map to files.map (setting
// files.output_sha256 first, as the map names it). guard knows the files
// that may not be written over; record (where given) records the document
// as it takes its name.
CombinedWritten WriteCombined(const CombineResult& result, CombineFiles& files, bool force, CopyGuard& guard,
                              const Recorder& record = nullptr);
// The map alone, of a document at files.output with result's bytes.
Written WriteCombinedMap(const CombineResult& result, CombineFiles& files, bool force, CopyGuard& guard);

}  // namespace tova::scan
