#pragma once

// What a combine says of what it wrote: the map beside the document (in
// the spirit of ddrescue's mapfile: a comment block, then a line a stretch
// with its offset and size in hex, the copy it came from and why, then a
// line a conflict with where each copy holds it), the same as one JSON
// object, and the lines for a person.

#include <cstdint>
#include <string>
#include <vector>

#include "scan/combine/combine.h"

namespace tova::scan {

// The files of a run, for the words: each copy as named, the document
// written and its map.
struct CopyFacts {
  std::string path;
  int64_t size = 0;
  std::string sha256;
};
struct CombineFiles {
  std::vector<CopyFacts> copies;
  std::string output;
  std::string map;
  std::vector<std::string> command_line;  // as typed, the program's name first
  std::string output_sha256;              // of what was written ("" where nothing was)
};

// The map file's text.
std::string MapText(const CombineResult& result, const CombineFiles& files);

// The whole run as one JSON object (a line, no line end). message: why
// nothing was written, or "".
std::string CombineJson(const CombineResult& result, const CombineFiles& files, int exit_status,
                        const std::string& message);

// What was taken from where, for a person: a line for the document
// written, a line a stretch, a line a conflict.
std::string CombineLines(const CombineResult& result, const CombineFiles& files);

}  // namespace tova::scan
