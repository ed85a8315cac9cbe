#pragma once

// One of N parts of a run (--shard K/N): the files whose place in the
// run's list is K modulo N. The list's order is the walk's (names in byte
// order), the same on every machine, so N runs with K = 0 ... N-1 scan
// every file once, wherever each runs.

#include <string>
#include <vector>

#include "scan/run/file_walk.h"

namespace tova::scan {

struct Shard {
  int index = 0;  // K, from 0
  int count = 1;  // N; 1: the whole run
  bool whole() const { return count == 1; }
};

// "K/N" with 0 <= K < N <= 1,000,000: true, or false with shard as it was.
bool ParseShard(const std::string& text, Shard& shard);

// The files of the shard, in the list's order.
std::vector<ListedFile> FilesOfShard(std::vector<ListedFile> files, const Shard& shard);

}  // namespace tova::scan
