/*
 * Reads a shard from its text, then picks its files by striding through the list; ParseShard's
 * range check keeps that stride positive.
 */
#include "scan/run/shard.h"

#include <cstdlib>

namespace tova::scan {

namespace {

constexpr int kMostShards = 1000000;

// Decimal digits alone, no sign, no blank: a number of at most seven digits.
bool Digits(const std::string& text, int& value) {
  // Seven digits are enough for kMostShards and keep atoi within int.
  if (text.empty() || text.size() > 7) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(text.c_str());
  return true;
}

}  // namespace

bool ParseShard(const std::string& text, Shard& shard) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  int index = 0;
  int count = 0;
  // A second slash stays in the right part and fails there, as in "1/2/3".
  if (!Digits(text.substr(0, slash), index) || !Digits(text.substr(slash + 1), count)) return false;
  if (count < 1 || count > kMostShards || index >= count) return false;
  shard = {index, count};
  return true;
}

std::vector<ListedFile> FilesOfShard(std::vector<ListedFile> files, const Shard& shard) {
  if (shard.whole()) return files;
  std::vector<ListedFile> taken;
  // 1/3 of seven files takes places 1 and 4; an index past the end takes none.
  for (size_t k = static_cast<size_t>(shard.index); k < files.size(); k += static_cast<size_t>(shard.count)) {
    taken.push_back(std::move(files[k]));
  }
  return taken;
}

}  // namespace tova::scan
