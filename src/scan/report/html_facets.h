#pragma once

// The ways the page groups a run's files: by status, by format, by kind of
// damage, by what was done, and by folder. The summary's charts count
// them, and the table filters by them.

#include <cstdint>
#include <string>
#include <vector>

#include "scan/report/html_records.h"

namespace tova::scan {

// What was done with a file, or, in a triage, what is to be done.
enum class FileAction : uint8_t {
  kNoDamage,
  kRepairedOrdinary,
  kRepairedDrastic,
  kToRepairOrdinary,
  kToRepairDrastic,
  kRepairSkipped,
  kRepairFailed,
  kKept,
  kToKeep,
  kBeyondHelp,
  kNotWp5,
  kUnreadable,
};
inline constexpr int kFileActionCount = 12;
FileAction ActionOf(const PageRecord& record);
// "no damage", "repaired the Ordinary Way", "to repair by Drastic Surgery"...
std::string_view FileActionLabel(FileAction action);

struct FacetValue {
  std::string label;
  std::string title;  // a longer name where the label is short ("" when none)
  int64_t files = 0;
  int64_t bytes = 0;
};

// One way of grouping: its values in the page's order (only those some
// file has), and the values of each record (one, or for damage kinds one
// or more).
struct Facet {
  std::vector<FacetValue> values;
  std::vector<std::vector<int>> of_record;
};

// A folder of the tree, files counted with those below it.
struct FolderEntry {
  std::string name;  // its path from its parent's, bytes: one part, or more where folders between hold nothing else
  std::string path;  // its whole path, bytes ("." for the folder the scan ran in)
  int depth = 0;
  int parent = -1;  // index in the list, -1 at the top
  int64_t files = 0;
  int64_t bytes = 0;
  int64_t not_well_formed = 0;
};

// Folders shown at most: past that, the deepest levels are left out and
// their files counted in the folders above them.
inline constexpr size_t kMostFolders = 1000;

struct PageFacets {
  Facet status;
  Facet format;
  Facet damage;
  Facet action;
  // The tree of the folders that hold files, in pre-order, each folder's
  // children in the order of their names; a chain of folders that hold
  // nothing but the next is one entry ("archive/2024/letters").
  std::vector<FolderEntry> folders;
  std::vector<int> folder_of_record;  // the deepest folder shown that holds it
  size_t folders_left_out = 0;
  int64_t files = 0;
  int64_t bytes = 0;
};

// records must be in path order (bytes).
PageFacets FacetsOf(const std::vector<PageRecord>& records);

// The label of a damage kind as the record names it: "lost-prefix" is
// "lost prefix".
std::string DamageLabel(const std::string& kind);

// Files that have the same bytes, for the summary: two or more with the
// same SHA-256 and at least one byte, the most first.
struct DuplicateGroup {
  std::string sha256;
  int64_t size = 0;
  std::vector<size_t> records;  // in path order
};
std::vector<DuplicateGroup> DuplicatesOf(const std::vector<PageRecord>& records);

}  // namespace tova::scan
