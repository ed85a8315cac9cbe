/*
 * Sorts a run's records into the groups the page charts and filters by. Each facet is built in the
 * same way: list the possible values, give each record the indices of its values, then let Count
 * add up files and bytes and drop the values without files. The folders take another path:
 * FolderTree makes a node for each folder in the records' names, then flattens the tree into a
 * list cut at a whole level. Records are referred to by their position throughout, so the results
 * fit only the same records in the same order.
 */
#include "scan/report/html_facets.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace tova::scan {

namespace {

// The kinds of damage the scan names, in the order the page lists them;
// any other name a record has follows them, in the order of the names.
constexpr std::array<std::string_view, 7> kDamageKinds = {"header",      "lost-prefix", "pointer",  "key",
                                                          "index-chain", "text",        "cut-short"};

// A record without a size still counts as a file, with 0 bytes.
int64_t BytesOf(const PageRecord& r) { return r.size.value_or(0); }

// Counts each value's files and bytes, then keeps only the values some file
// has, in their order.
void Count(Facet& facet, const std::vector<PageRecord>& records) {
  // Expects of_record to hold one list for each record, in the records' order, and every index in
  // it to be a valid place in values.
  for (size_t k = 0; k < records.size(); ++k) {
    for (int v : facet.of_record[k]) {
      facet.values[static_cast<size_t>(v)].files += 1;
      facet.values[static_cast<size_t>(v)].bytes += BytesOf(records[k]);
    }
  }
  // Dropping values moves the later ones up, so the indices in of_record must be mapped too. With
  // files in values 0 and 2 of three, renumbered is {0, -1, 1} and a record's 2 becomes 1. The -1
  // is not read back: a value that some record points to has at least one file.
  std::vector<int> renumbered(facet.values.size(), -1);
  std::vector<FacetValue> kept;
  for (size_t v = 0; v < facet.values.size(); ++v) {
    if (facet.values[v].files == 0) continue;
    renumbered[v] = static_cast<int>(kept.size());
    kept.push_back(std::move(facet.values[v]));
  }
  facet.values = std::move(kept);
  for (auto& values : facet.of_record) {
    for (int& v : values) v = renumbered[static_cast<size_t>(v)];
  }
}

Facet StatusFacet(const std::vector<PageRecord>& records) {
  Facet f;
  // The values go in by enum number, so the status itself serves as the index until Count
  // renumbers. This needs the enum to run from 0 without gaps.
  for (int s = 0; s < kRecordStatusCount; ++s)
    f.values.push_back({std::string(RecordStatusName(RecordStatus(s))), "", 0, 0});
  for (const PageRecord& r : records) f.of_record.push_back({static_cast<int>(r.status)});
  Count(f, records);
  return f;
}

Facet ActionFacet(const std::vector<PageRecord>& records) {
  Facet f;
  // As in StatusFacet, the enum number is the index, so kFileActionCount must grow with
  // FileAction; otherwise a new last action would index past the end of values in Count.
  for (int a = 0; a < kFileActionCount; ++a)
    f.values.push_back({std::string(FileActionLabel(FileAction(a))), "", 0, 0});
  for (const PageRecord& r : records) f.of_record.push_back({static_cast<int>(ActionOf(r))});
  Count(f, records);
  return f;
}

Facet FormatFacet(const std::vector<PageRecord>& records) {
  // PUID and version; a file with none last.
  std::map<std::pair<std::string, std::string>, int> known;
  for (const PageRecord& r : records) {
    // The 0 is a placeholder. The indices can be given only when all the pairs are known, since
    // the map's order, by PUID as text and then by version, is the order of the values.
    if (!r.puid.empty()) known.emplace(std::pair(r.puid, r.format_version), 0);
  }
  Facet f;
  for (auto& [key, index] : known) {
    index = static_cast<int>(f.values.size());
    f.values.push_back({key.first + (key.second.empty() ? "" : " (" + key.second + ")"), "", 0, 0});
  }
  const int none = static_cast<int>(f.values.size());
  f.values.push_back({"not identified", "", 0, 0});
  for (const PageRecord& r : records) {
    if (r.puid.empty()) {
      f.of_record.push_back({none});
      continue;
    }
    const int v = known.at(std::pair(r.puid, r.format_version));
    f.of_record.push_back({v});
    // The first record with this pair and a name to give sets the title; later records with
    // another name for the same PUID and version don't change it.
    if (f.values[static_cast<size_t>(v)].title.empty()) {
      f.values[static_cast<size_t>(v)].title = r.format_name + (r.format_version.empty() ? "" : " " + r.format_version);
    }
  }
  Count(f, records);
  return f;
}

Facet DamageFacet(const std::vector<PageRecord>& records) {
  // A set, so that each unlisted kind gets one value however many records name it.
  std::set<std::string> others;
  for (const PageRecord& r : records) {
    for (const std::string& kind : r.damage.value_or(std::vector<std::string>{})) {
      if (std::find(kDamageKinds.begin(), kDamageKinds.end(), kind) == kDamageKinds.end()) others.insert(kind);
    }
  }
  Facet f;
  std::map<std::string, int> index;
  // "none" must stay first: below, a record with an empty damage list is given the index 0
  // outright.
  f.values.push_back({"none", "", 0, 0});
  auto add = [&](const std::string& kind) {
    index[kind] = static_cast<int>(f.values.size());
    f.values.push_back({DamageLabel(kind), "", 0, 0});
  };
  for (std::string_view kind : kDamageKinds) add(std::string(kind));
  for (const std::string& kind : others) add(kind);
  const int unrecorded = static_cast<int>(f.values.size());
  f.values.push_back({"not recorded", "", 0, 0});
  for (const PageRecord& r : records) {
    std::vector<int> values;
    // No list at all and an empty list differ: the first means damage was not recorded, the second
    // that none was found.
    if (!r.damage) {
      values.push_back(unrecorded);
    } else {
      // at() finds every kind, because the first loop put each one not in kDamageKinds into others
      // and both groups were added to index.
      for (const std::string& kind : *r.damage) values.push_back(index.at(kind));
      // A kind named twice in one record must count its file and bytes once, and unique drops only
      // neighbours, hence the sort. Kinds at 3, 1, 3 become 1, 3.
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
      if (values.empty()) values.push_back(0);
    }
    f.of_record.push_back(std::move(values));
  }
  Count(f, records);
  return f;
}

// The folder tree, built from the records' names, then cut to size.
class FolderTree {
 public:
  // Node 0 is an unnamed root above all the top folders, "/" and "." among them. It is not shown
  // itself.
  explicit FolderTree(const std::vector<PageRecord>& records) : nodes_(1) {
    node_of_record_.reserve(records.size());
    for (const PageRecord& r : records) {
      int at = 0;
      for (const std::string& part : Parts(r.path)) at = Child(at, part);
      node_of_record_.push_back(at);
      // Adds the file to its own folder and to each folder above, ending at the root, whose parent
      // is -1. A file in a/b so counts in b, a and the root, but only b gets it in own_files.
      for (int n = at; n >= 0; n = nodes_[static_cast<size_t>(n)].parent) {
        Node& node = nodes_[static_cast<size_t>(n)];
        node.files += 1;
        node.bytes += BytesOf(r);
        node.not_well_formed += r.status != RecordStatus::kWellFormed;
      }
      nodes_[static_cast<size_t>(at)].own_files += 1;
    }
  }

  void Flatten(PageFacets& facets) {
    // The levels of the tree as shown (a chain taken as one), from the top,
    // as many whole levels as fit in kMostFolders; the top level always.
    std::vector<size_t> per_level;
    // The root goes in at level -1, so that its children are at level 0.
    CountLevels(0, -1, per_level);
    size_t levels = 0;
    size_t shown = 0;
    // With 3, 40 and 2000 folders on three levels, 3 and then 43 fit in 1000 but 2043 does not, so
    // levels is 2 and 2000 folders are left out. A first level of more than 1000 is still taken
    // whole.
    while (levels < per_level.size() && (levels == 0 || shown + per_level[levels] <= kMostFolders)) {
      shown += per_level[levels++];
    }
    for (size_t l = levels; l < per_level.size(); ++l) facets.folders_left_out += per_level[l];
    // Maps each tree node to its place in facets.folders; -1 marks a node below the cut.
    std::vector<int> entry_of_node(nodes_.size(), -1);
    for (const auto& [part, child] : nodes_[0].children)
      Emit(child, -1, 0, static_cast<int>(levels), facets, entry_of_node);
    facets.folder_of_record.reserve(node_of_record_.size());
    // Climbs from the file's folder to the nearest one shown. The climb ends before the root:
    // Parts gives at least one part for any name, so each file lies under a top folder, and those
    // are always shown.
    for (int n : node_of_record_) {
      while (entry_of_node[static_cast<size_t>(n)] < 0) n = nodes_[static_cast<size_t>(n)].parent;
      facets.folder_of_record.push_back(entry_of_node[static_cast<size_t>(n)]);
    }
  }

 private:
  struct Node {
    std::string part;
    int parent = -1;
    std::map<std::string, int> children;
    int64_t files = 0;
    int64_t bytes = 0;
    int64_t not_well_formed = 0;
    // Files directly in this folder, where files counts those below as well. Chained needs the
    // difference to tell whether a folder holds anything but its one child.
    int64_t own_files = 0;
  };

  // The folders of a name: "/" first for an absolute one, "." for a name
  // without a folder.
  static std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    const size_t end = path.rfind('/');
    if (end == std::string::npos) return {"."};
    if (path[0] == '/') parts.push_back("/");
    // Empty parts are skipped, so doubled slashes make no folder: "/a//b/c.wpd" gives "/", "a" and
    // "b". What follows the last slash is the file's own name and is left off.
    for (size_t at = 0; at < end;) {
      size_t next = path.find('/', at);
      if (next == std::string::npos || next > end) next = end;
      if (next > at) parts.push_back(path.substr(at, next - at));
      at = next + 1;
    }
    return parts;
  }

  int Child(int parent, const std::string& part) {
    const auto found = nodes_[static_cast<size_t>(parent)].children.find(part);
    if (found != nodes_[static_cast<size_t>(parent)].children.end()) return found->second;
    // The new node's index is the size before the push. Nodes are addressed by index and not by
    // pointer or reference because push_back may move the whole vector.
    const int n = static_cast<int>(nodes_.size());
    nodes_[static_cast<size_t>(parent)].children.emplace(part, n);
    nodes_.push_back({part, parent, {}, 0, 0, 0, 0});
    return n;
  }

  // A node with one child and no files of its own is shown with the child.
  bool Chained(const Node& node) const { return node.children.size() == 1 && node.own_files == 0; }

  void CountLevels(int n, int level, std::vector<size_t>& per_level) const {
    const Node* node = &nodes_[static_cast<size_t>(n)];
    // The root is never folded into its child, or a single top folder would lose its own level.
    if (n != 0) {
      while (Chained(*node)) node = &nodes_[static_cast<size_t>(node->children.begin()->second)];
      // A chain counts once, at the level of its first folder, and its last folder's children are
      // one level on. Emit must fold chains in the same way, or the cut made from these counts
      // would not match the entries it writes.
      if (per_level.size() <= static_cast<size_t>(level)) per_level.resize(static_cast<size_t>(level) + 1);
      per_level[static_cast<size_t>(level)] += 1;
    }
    for (const auto& [part, child] : node->children) CountLevels(child, level + 1, per_level);
  }

  void Emit(int n, int parent, int depth, int levels, PageFacets& facets, std::vector<int>& entry_of_node) const {
    if (depth >= levels) return;
    const int index = static_cast<int>(facets.folders.size());
    FolderEntry entry;
    entry.name = nodes_[static_cast<size_t>(n)].part;
    entry.parent = parent;
    entry.depth = depth;
    // Every node of a chain maps to the one entry, so a file in any of them finds it without
    // climbing.
    entry_of_node[static_cast<size_t>(n)] = index;
    while (Chained(nodes_[static_cast<size_t>(n)])) {
      n = nodes_[static_cast<size_t>(n)].children.begin()->second;
      // "/" already ends in a slash: "/" and "home" join as "/home", "a" and "b" as "a/b".
      entry.name += (entry.name == "/" ? "" : "/") + nodes_[static_cast<size_t>(n)].part;
      entry_of_node[static_cast<size_t>(n)] = index;
    }
    const Node& node = nodes_[static_cast<size_t>(n)];
    if (parent < 0) {
      entry.path = entry.name;
    } else {
      // The reference points into facets.folders, so it must be done with before the push_back
      // below, which may move the entries. Parents are passed as indices for the same reason.
      const std::string& above = facets.folders[static_cast<size_t>(parent)].path;
      entry.path = above + (above == "/" ? "" : "/") + entry.name;
    }
    entry.files = node.files;
    entry.bytes = node.bytes;
    entry.not_well_formed = node.not_well_formed;
    // Pushed before the children are visited: this gives the entry the index already recorded for
    // it and puts each parent ahead of its children.
    facets.folders.push_back(std::move(entry));
    for (const auto& [part, child] : node.children) Emit(child, index, depth + 1, levels, facets, entry_of_node);
  }

  std::vector<Node> nodes_;
  std::vector<int> node_of_record_;
};

}  // namespace

// The recommendation decides first, and repair_run tells a thing done from a thing still to do. An
// ordinary recommendation gives kToRepairOrdinary in a triage and kRepairedOrdinary after a repair
// that worked.
FileAction ActionOf(const PageRecord& r) {
  const bool done = r.repair_run;
  switch (r.recommendation) {
    case RecordedAdvice::kNone:
      return FileAction::kNoDamage;
    case RecordedAdvice::kOrdinary:
    case RecordedAdvice::kDrastic: {
      const bool ordinary = r.recommendation == RecordedAdvice::kOrdinary;
      if (!done) return ordinary ? FileAction::kToRepairOrdinary : FileAction::kToRepairDrastic;
      if (r.outcome == RecordedOutcome::kRepaired)
        return ordinary ? FileAction::kRepairedOrdinary : FileAction::kRepairedDrastic;
      // Any outcome other than repaired or failed counts as skipped.
      return r.outcome == RecordedOutcome::kFailed ? FileAction::kRepairFailed : FileAction::kRepairSkipped;
    }
    case RecordedAdvice::kKeep:
      return done ? FileAction::kKept : FileAction::kToKeep;
    case RecordedAdvice::kCannot:
      // With no repair possible, the status below tells why.
      break;
  }
  if (r.status == RecordStatus::kNotWp5) return FileAction::kNotWp5;
  if (r.status == RecordStatus::kUnreadable) return FileAction::kUnreadable;
  return FileAction::kBeyondHelp;
}

std::string_view FileActionLabel(FileAction action) {
  switch (action) {
    case FileAction::kNoDamage:
      return "no damage";
    case FileAction::kRepairedOrdinary:
      return "repaired the Ordinary Way";
    case FileAction::kRepairedDrastic:
      return "repaired by Drastic Surgery";
    case FileAction::kToRepairOrdinary:
      return "to repair the Ordinary Way";
    case FileAction::kToRepairDrastic:
      return "to repair by Drastic Surgery";
    case FileAction::kRepairSkipped:
      return "repair skipped";
    case FileAction::kRepairFailed:
      return "repair failed";
    case FileAction::kKept:
      return "kept as it is";
    case FileAction::kToKeep:
      return "to keep as it is";
    case FileAction::kBeyondHelp:
      return "beyond help";
    case FileAction::kNotWp5:
      return "not WP5";
    case FileAction::kUnreadable:
      return "unreadable";
  }
  // Reached only by a number outside the enum. The switch has no default, so that a compiler can
  // warn of an enumerator without a label.
  return "unreadable";
}

std::string DamageLabel(const std::string& kind) {
  std::string label = kind;
  std::replace(label.begin(), label.end(), '-', ' ');
  return label;
}

PageFacets FacetsOf(const std::vector<PageRecord>& records) {
  PageFacets facets;
  facets.status = StatusFacet(records);
  facets.format = FormatFacet(records);
  facets.damage = DamageFacet(records);
  facets.action = ActionFacet(records);
  // The tree is needed only for this call: Flatten copies names and counts into facets.
  FolderTree(records).Flatten(facets);
  facets.files = static_cast<int64_t>(records.size());
  for (const PageRecord& r : records) facets.bytes += BytesOf(r);
  return facets;
}

std::vector<DuplicateGroup> DuplicatesOf(const std::vector<PageRecord>& records) {
  std::map<std::string, DuplicateGroup> by_sha;
  for (size_t k = 0; k < records.size(); ++k) {
    const PageRecord& r = records[k];
    // Empty files all have the same checksum and would make one meaningless group. The test also
    // guarantees that r.size holds a value when it is read below.
    if (r.sha256.empty() || r.size.value_or(0) <= 0) continue;
    DuplicateGroup& group = by_sha[r.sha256];
    group.sha256 = r.sha256;
    group.size = *r.size;
    group.records.push_back(k);
  }
  std::vector<DuplicateGroup> groups;
  for (auto& [sha, group] : by_sha) {
    if (group.records.size() >= 2) groups.push_back(std::move(group));
  }
  // Being stable, the sort leaves groups of equal count in the map's order, by SHA-256, so the
  // same records give the same list each time.
  std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
    return a.records.size() > b.records.size();
  });
  return groups;
}

}  // namespace tova::scan
