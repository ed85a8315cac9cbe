// How much of a document tova-scan combine gets back from damaged copies of
// it: every corpus document, copied two and three times, each copy damaged
// on its own (by one kind with other seeds, or by kinds mixed), combined,
// and read back by two readers, the field's (wpd2text) and a strict one
// (tests/support/strict_reader.h), against the undamaged original. Beside
// it, each copy repaired alone by tova-scan --repair-into (the copy as it is
// where it writes none): the combined document must read at least as many
// of the original's words as the best of those, in every case.
//
// Also: no byte of damage is taken outside a conflict of the map where
// another copy held the original's byte; a version of the document (words edited, a sentence
// added) is refused beside the original or a copy with a few bytes
// flipped; the copies are never changed; and three copies of the largest
// document (125 KB) are combined in under 50 ms.
//
// usage: tova_combine_measure CORPUS WORK TOVA_SCAN [SEEDS] [READER]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/damage.h"
#include "support/strict_reader.h"

extern char** environ;

namespace fs = std::filesystem;
using tova::test::DamageClass;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Store(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program run with its standard output and error going to files; its
// exit status and the time it took.
struct Ran {
  int status = -1;
  double ms = 0;
};

Ran Spawn(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  Ran ran;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ran.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return ran;
}

// The words of a reading, counted: the marker a repair writes is nothing
// of the word beside it.
struct Words {
  bool readable = false;
  std::map<std::string, int> count;
  int total = 0;
};

Words Counted(bool readable, const std::string& text) {
  Words w;
  w.readable = readable;
  if (!readable) return w;
  std::string words;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 7, "**FIX**") == 0) {
      words += ' ';
      at += 7;
    } else {
      words += text[at++];
    }
  }
  std::istringstream in(words);
  for (std::string word; in >> word; ++w.total) w.count[word] += 1;
  return w;
}

// By the field's reader ([0]) and the strict one ([1]).
struct Readings {
  Words by[2];
};

Readings ReadBoth(const std::string& reader, const fs::path& file, const fs::path& scratch) {
  const Ran ran = Spawn({reader, file.string()}, scratch.string() + ".txt", "/dev/null");
  const tova::test::StrictReading strict = tova::test::ReadStrictly(Load(file));
  return {{Counted(ran.status == 0, Text(scratch.string() + ".txt")), Counted(strict.readable, strict.text)}};
}

// How many of the original's words a reading holds.
int Found(const Words& original, const Words& copy) {
  int found = 0;
  for (const auto& [word, n] : original.count) {
    const auto it = copy.count.find(word);
    if (it != copy.count.end()) found += std::min(n, it->second);
  }
  return found;
}

// Where a damaged copy's bytes stand in the original: original_of[q] is
// the original's offset of the copy's byte q (-1: inserted), copy_of[o] the
// copy's offset of the original's byte o (-1: cut off). The generator's
// choices say where bytes were inserted; every other kind keeps the offsets.
struct Placed {
  std::vector<int64_t> original_of;
  std::vector<int64_t> copy_of;
  // In a run of 16 zeros or more not all of which the original holds: a
  // wiped stretch, which holds nothing of the original, even where one of
  // its zeros stands where the original has one.
  std::vector<bool> wiped;
};

Placed PlacedBytes(const Bytes& original, const tova::test::DamagedDocument& d, DamageClass kind) {
  std::vector<bool> inserted(original.size(), false);
  if (kind == DamageClass::kInserted) {
    std::istringstream choices(d.choices);
    int64_t at = -1;
    for (std::string word; choices >> word;) {
      if (word.rfind("at=", 0) == 0) at = std::stoll(word.substr(3));
      if (word.rfind("count=", 0) == 0 && at >= 0) {
        inserted.insert(inserted.begin() + at, static_cast<size_t>(std::stoll(word.substr(6))), true);
      }
    }
  }
  Placed p;
  p.copy_of.assign(original.size(), -1);
  int64_t o = 0;
  for (size_t q = 0; q < d.bytes.size(); ++q) {
    const bool added = q < inserted.size() && inserted[q];
    p.original_of.push_back(added || o >= static_cast<int64_t>(original.size()) ? -1 : o);
    if (!added && o < static_cast<int64_t>(original.size()))
      p.copy_of[static_cast<size_t>(o++)] = static_cast<int64_t>(q);
  }
  p.wiped.assign(d.bytes.size(), false);
  for (size_t q = 0; q < d.bytes.size(); ++q) {
    if (d.bytes[q] != 0) continue;
    size_t end = q;
    bool lost = false;
    for (; end < d.bytes.size() && d.bytes[end] == 0; ++end) {
      const int64_t at = p.original_of[end];
      lost = lost || at < 0 || original[static_cast<size_t>(at)] != 0;
    }
    if (end - q >= 16 && lost)
      std::fill(p.wiped.begin() + static_cast<std::ptrdiff_t>(q), p.wiped.begin() + static_cast<std::ptrdiff_t>(end),
                true);
    q = end;
  }
  return p;
}

// The map beside a document combined: its stretches and its conflicts.
struct MapPiece {
  int64_t at = 0, length = 0;
  int copy = -1;
  int64_t copy_at = 0;
  std::string basis;
};
struct MapFile {
  std::vector<MapPiece> pieces;
  std::vector<std::pair<int64_t, int64_t>> conflicts;
};

MapFile ReadMap(const fs::path& path) {
  MapFile map;
  std::istringstream in(Text(path));
  bool conflicts = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# conflicts", 0) == 0) conflicts = true;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string at, size, third, fourth, fifth;
    words >> at >> size >> third >> fourth >> fifth;
    if (conflicts) {
      map.conflicts.emplace_back(std::stoll(at, nullptr, 16), std::stoll(size, nullptr, 16));
    } else {
      map.pieces.push_back({std::stoll(at, nullptr, 16), std::stoll(size, nullptr, 16),
                            third == "-" ? -1 : std::stoi(third) - 1,
                            fourth == "-" ? 0 : std::stoll(fourth, nullptr, 16), fifth});
    }
  }
  return map;
}

// A version of the document: letters of words changed here and there, and
// a sentence added after the first full stop of the text.
Bytes Edited(const Bytes& original) {
  Bytes d = original;
  const int64_t start = d[4] | d[5] << 8 | d[6] << 16 | static_cast<int64_t>(d[7]) << 24;
  std::vector<size_t> words;
  for (size_t at = static_cast<size_t>(start) + 1; at + 4 < d.size(); ++at) {
    auto letter = [&d](size_t k) { return (d[k] >= 'a' && d[k] <= 'z'); };
    if (d[at - 1] == ' ' && letter(at) && letter(at + 1) && letter(at + 2) && letter(at + 3)) words.push_back(at);
  }
  const size_t step = std::max<size_t>(1, words.size() / 12);
  for (size_t k = 0; k < words.size(); k += step) {
    for (size_t c = 0; c < 4; ++c) d[words[k] + c] = static_cast<uint8_t>('a' + (d[words[k] + c] - 'a' + 7) % 26);
  }
  const std::string added = " A sentence was added here in the new version.";
  for (size_t at = static_cast<size_t>(start); at < d.size(); ++at) {
    if (d[at] == '.' && at + 1 < d.size() && d[at + 1] == ' ') {
      d.insert(d.begin() + static_cast<std::ptrdiff_t>(at + 1), added.begin(), added.end());
      break;
    }
  }
  return d;
}

struct Case {
  std::string name;
  std::vector<DamageClass> kinds;
  bool sector_or_byte_triple = false;  // of the targets' 0.99
};

std::vector<Case> Cases() {
  using D = DamageClass;
  const std::vector<D> single = {D::kSectorsZeroed, D::kSectorsRandom, D::kByteFlips,
                                 D::kVarcodeLength, D::kInserted,      D::kTruncated};
  std::vector<Case> cases;
  for (D kind : single) {
    const bool sector_or_byte = kind == D::kSectorsZeroed || kind == D::kSectorsRandom || kind == D::kByteFlips;
    const std::string name = tova::test::DamageClassName(kind);
    cases.push_back({name + " x2", {kind, kind}, false});
    cases.push_back({name + " x3", {kind, kind, kind}, sector_or_byte});
  }
  const std::vector<std::vector<D>> mixed = {
      {D::kSectorsZeroed, D::kByteFlips},
      {D::kSectorsRandom, D::kInserted},
      {D::kTruncated, D::kSectorsZeroed},
      {D::kInserted, D::kVarcodeLength},
      {D::kTruncated, D::kByteFlips},
      {D::kSectorsZeroed, D::kSectorsRandom, D::kByteFlips},
      {D::kInserted, D::kTruncated, D::kSectorsRandom},
      {D::kVarcodeLength, D::kByteFlips, D::kTruncated},
      {D::kInserted, D::kInserted, D::kSectorsZeroed},
  };
  for (const std::vector<D>& kinds : mixed) {
    std::string name;
    for (D kind : kinds) {
      if (!name.empty()) name += '+';
      name += tova::test::DamageClassName(kind);
    }
    const bool sector_or_byte = std::all_of(kinds.begin(), kinds.end(), [](D k) {
      return k == D::kSectorsZeroed || k == D::kSectorsRandom || k == D::kByteFlips;
    });
    cases.push_back({name, kinds, kinds.size() == 3 && sector_or_byte});
  }
  return cases;
}

struct Instance {
  const Case* c = nullptr;
  std::string document;
  int seed = 0;
  fs::path folder;
  std::vector<tova::test::DamagedDocument> copies;
  Ran ran;
  double combined[2] = {0, 0};  // share of the original's words
  double best_alone[2] = {0, 0};
  int silent = 0;  // bytes taken from damage outside every conflict
  int conflicts = 0;
  bool unchanged = true;
  // Every byte of the original is held intact by one copy or another (no
  // wiped stretch counts): what no combine can get back is not lost.
  bool whole_held = true;
};

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs job(k) for k below count on every core.
template <class Job>
void OnEveryCore(size_t count, Job job) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency() / 2); ++t) {
    threads.emplace_back([&] {
      for (size_t k; (k = next.fetch_add(1)) < count;) job(k);
    });
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tova_combine_measure CORPUS WORK TOVA_SCAN [SEEDS] [READER]\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  const fs::path work = argv[2];
  const std::string scan = argv[3];
  const int seeds = argc > 4 ? std::atoi(argv[4]) : 5;
  const std::string reader = argc > 5 ? argv[5] : "/usr/bin/wpd2text";
  fs::remove_all(work);
  fs::create_directories(work / "in");
  fs::create_directories(work / "scratch");

  // The documents with words (the locked one reads as none).
  std::map<std::string, Bytes> originals;
  std::map<std::string, Readings> original_readings;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".wp") continue;
    const std::string name = entry.path().stem().string();
    Readings r = ReadBoth(reader, entry.path(), work / "scratch" / name);
    if (!r.by[0].readable || r.by[0].total == 0) continue;
    originals[name] = Load(entry.path());
    original_readings[name] = std::move(r);
  }

  const std::vector<Case> cases = Cases();
  std::vector<Instance> instances;
  for (const auto& [name, bytes] : originals) {
    for (const Case& c : cases) {
      for (int seed = 1; seed <= seeds; ++seed) {
        Instance in;
        in.c = &c;
        in.document = name;
        in.seed = seed;
        std::string folder = c.name + "-" + std::to_string(seed);
        std::replace(folder.begin(), folder.end(), ' ', '_');
        in.folder = work / "in" / name / folder;
        fs::create_directories(in.folder);
        for (size_t k = 0; k < c.kinds.size(); ++k) {
          in.copies.push_back(tova::test::Damage(bytes, c.kinds[k], static_cast<uint32_t>(seed * 1009 + k * 131 + 7)));
          Store(in.folder / ("copy" + std::to_string(k + 1) + ".wp"), in.copies.back().bytes);
        }
        instances.push_back(std::move(in));
      }
    }
  }
  // Each copy repaired alone, as an archivist's scan repairs it.
  Spawn({scan, "--no-progress", "-r", (work / "in").string(), "--repair-into", (work / "alone").string()},
        work / "alone-report.txt", "/dev/null");

  OnEveryCore(instances.size(), [&](size_t k) {
    Instance& in = instances[k];
    const Bytes& original = originals[in.document];
    const Readings& wanted = original_readings[in.document];
    std::vector<std::string> args = {scan, "combine"};
    for (size_t c = 0; c < in.copies.size(); ++c)
      args.push_back((in.folder / ("copy" + std::to_string(c + 1) + ".wp")).string());
    args.insert(args.end(), {"-o", (in.folder / "combined.wp").string()});
    in.ran = Spawn(args, in.folder / "combine.out", in.folder / "combine.err");
    for (size_t c = 0; c < in.copies.size(); ++c) {
      const fs::path copy = in.folder / ("copy" + std::to_string(c + 1) + ".wp");
      in.unchanged = in.unchanged && Load(copy) == in.copies[c].bytes;
      const fs::path alone = work / "alone" / fs::relative(copy, work / "in");
      const Readings r = ReadBoth(reader, fs::exists(alone) ? alone : copy, in.folder / ("alone" + std::to_string(c)));
      for (int by = 0; by < 2; ++by) {
        const double share = static_cast<double>(Found(wanted.by[by], r.by[by])) / wanted.by[by].total;
        in.best_alone[by] = std::max(in.best_alone[by], share);
      }
    }
    std::vector<Placed> placed;
    for (size_t c = 0; c < in.copies.size(); ++c) placed.push_back(PlacedBytes(original, in.copies[c], in.c->kinds[c]));
    for (size_t o = 0; o < original.size() && in.whole_held; ++o) {
      bool held = false;
      for (size_t c = 0; c < in.copies.size() && !held; ++c) {
        const int64_t at = placed[c].copy_of[o];
        held = at >= 0 && !placed[c].wiped[static_cast<size_t>(at)] &&
               in.copies[c].bytes[static_cast<size_t>(at)] == original[o];
      }
      in.whole_held = held;
    }
    const fs::path out = in.folder / "combined.wp";
    if (!fs::exists(out)) return;
    const Readings r = ReadBoth(reader, out, in.folder / "combined");
    for (int by = 0; by < 2; ++by) {
      in.combined[by] = static_cast<double>(Found(wanted.by[by], r.by[by])) / wanted.by[by].total;
    }
    const MapFile map = ReadMap(in.folder / "combined.wp.map");
    in.conflicts = static_cast<int>(map.conflicts.size());
    // A byte of damage taken where another copy holds the original's byte,
    // outside every conflict: the copies disagreed there and the one taken
    // was not plainly sound, and nothing was said. (Where no copy holds the
    // original's byte, what the scan finds sound is taken, and a stretch
    // scattered as overwritten bytes are is a conflict all the same.)
    auto silent = [&](size_t copy, int64_t q) {
      const Bytes& bytes = in.copies[copy].bytes;
      const int64_t o = placed[copy].original_of[static_cast<size_t>(q)];
      if (o >= 0 && bytes[static_cast<size_t>(q)] == original[static_cast<size_t>(o)]) return false;
      for (size_t other = 0; other < in.copies.size(); ++other) {
        if (other == copy) continue;
        if (o < 0) return true;  // bytes inserted, which every other copy lacks
        const int64_t at = placed[other].copy_of[static_cast<size_t>(o)];
        if (at >= 0 && !placed[other].wiped[static_cast<size_t>(at)] &&
            in.copies[other].bytes[static_cast<size_t>(at)] == original[static_cast<size_t>(o)]) {
          return true;
        }
      }
      return false;
    };
    for (const MapPiece& p : map.pieces) {
      if (p.copy < 0 || p.basis == "conflict") continue;
      for (int64_t x = 0; x < p.length; ++x) {
        const int64_t at = p.at + x;
        const bool in_conflict = std::any_of(map.conflicts.begin(), map.conflicts.end(),
                                             [at](const auto& c) { return at >= c.first && at < c.first + c.second; });
        const int64_t q = p.copy_at + x;
        if (!in_conflict && q < static_cast<int64_t>(in.copies[static_cast<size_t>(p.copy)].bytes.size()) &&
            silent(static_cast<size_t>(p.copy), q)) {
          in.silent += 1;
        }
      }
    }
  });

  // The table, a line a case.
  bool met = true;
  std::printf("%-44s %4s %4s  %-15s %-15s %5s %6s %9s  %s\n", "case", "n", "lost", "combined", "best alone", "worse",
              "silent", "conflicts", "exit 0/1/2");
  std::printf("%-44s %4s %4s  %-15s %-15s %5s\n", "", "", "", "wpd2text/strict", "wpd2text/strict", "held/lost");
  std::vector<double> triples[2], triples_held[2];
  int worse_held = 0, worse_lost = 0, silent_total = 0, changed = 0;
  for (const Case& c : cases) {
    std::vector<double> combined[2], alone[2];
    int worse[2] = {0, 0}, lost = 0, silent = 0, conflicts = 0, status[3] = {0, 0, 0};
    size_t n = 0;
    for (const Instance& in : instances) {
      if (in.c != &c) continue;
      ++n;
      lost += !in.whole_held;
      for (int by = 0; by < 2; ++by) {
        combined[by].push_back(in.combined[by]);
        alone[by].push_back(in.best_alone[by]);
        if (c.sector_or_byte_triple) triples[by].push_back(in.combined[by]);
        if (c.sector_or_byte_triple && in.whole_held) triples_held[by].push_back(in.combined[by]);
      }
      const bool is_worse = in.combined[0] + 1e-9 < in.best_alone[0] || in.combined[1] + 1e-9 < in.best_alone[1];
      worse[in.whole_held ? 0 : 1] += is_worse;
      if (is_worse) {
        std::fprintf(stderr, "worse%s: %s (%.4f/%.4f against %.4f/%.4f)\n",
                     in.whole_held ? "" : " (lost in every copy)", in.folder.c_str(), in.combined[0], in.combined[1],
                     in.best_alone[0], in.best_alone[1]);
      }
      if (in.silent > 0) std::fprintf(stderr, "silent: %s (%d bytes)\n", in.folder.c_str(), in.silent);
      silent += in.silent;
      conflicts += in.conflicts;
      changed += !in.unchanged;
      if (in.ran.status >= 0 && in.ran.status <= 2) status[in.ran.status] += 1;
    }
    std::printf("%-44s %4zu %4d  %.4f/%.4f   %.4f/%.4f   %2d/%-2d %6d %9d  %d/%d/%d\n", c.name.c_str(), n, lost,
                Mean(combined[0]), Mean(combined[1]), Mean(alone[0]), Mean(alone[1]), worse[0], worse[1], silent,
                conflicts, status[0], status[1], status[2]);
    worse_held += worse[0];
    worse_lost += worse[1];
    silent_total += silent;
  }
  std::printf("\nlost: copies in which some byte of the original is damaged in every copy (no combine gets it back)\n");
  std::printf(
      "combined reads fewer of the original's words than the best copy repaired alone: %d (and %d where "
      "something is lost in every copy)\n",
      worse_held, worse_lost);
  std::printf("bytes of damage taken outside a conflict where another copy held the original's: %d\n", silent_total);
  std::printf(
      "triples of sector and byte damage: mean %.4f (wpd2text), %.4f (strict); %.4f, %.4f where nothing is "
      "lost in every copy (%zu of %zu); target 0.99\n",
      Mean(triples[0]), Mean(triples[1]), Mean(triples_held[0]), Mean(triples_held[1]), triples_held[0].size(),
      triples[0].size());
  met = met && worse_held == 0 && silent_total == 0 && Mean(triples_held[0]) >= 0.99 && Mean(triples_held[1]) >= 0.99;

  // Versions: a copy, or two, beside the document edited.
  int versions = 0, refused = 0;
  for (const auto& [name, bytes] : originals) {
    const fs::path folder = work / "versions" / name;
    fs::create_directories(folder);
    Store(folder / "original.wp", bytes);
    Store(folder / "edited.wp", Edited(bytes));
    // A copy whose damage hides no edit: flipped bytes.
    Store(folder / "copy.wp", tova::test::Damage(bytes, DamageClass::kByteFlips, 99).bytes);
    const std::vector<std::vector<std::string>> sets = {
        {"original.wp", "edited.wp"}, {"copy.wp", "edited.wp"}, {"original.wp", "copy.wp", "edited.wp"}};
    for (const std::vector<std::string>& set : sets) {
      std::vector<std::string> args = {scan, "combine"};
      for (const std::string& f : set) args.push_back((folder / f).string());
      args.insert(args.end(), {"-o", (folder / "out.wp").string()});
      const Ran ran = Spawn(args, folder / "out.txt", folder / "err.txt");
      const bool named = Text(folder / "err.txt").find("edited.wp") != std::string::npos;
      ++versions;
      if (ran.status == 2 && named && !fs::exists(folder / "out.wp")) {
        ++refused;
      } else {
        std::fprintf(stderr, "version not refused: %s %s\n", name.c_str(), set.back().c_str());
      }
    }
  }
  std::printf("versions refused by name: %d of %d\n", refused, versions);
  std::printf("copies changed: %d\n", changed);
  met = met && refused == versions && changed == 0;

  // The time of three copies of the largest document, one combine at a time,
  // beside a plain program that reads and hashes the three, as the combine
  // does for its map, in the same rounds.
  std::vector<double> times;
  std::vector<double> plain_times;
  std::string largest;
  size_t largest_size = 0;
  for (const auto& [name, bytes] : originals) {
    if (bytes.size() > largest_size) largest_size = bytes.size(), largest = name;
  }
  for (const Instance& in : instances) {
    if (in.document != largest || in.copies.size() != 3) continue;
    std::vector<double> rounds;
    std::vector<double> plain_rounds;
    std::vector<std::string> copies;
    for (size_t c = 0; c < 3; ++c) copies.push_back((in.folder / ("copy" + std::to_string(c + 1) + ".wp")).string());
    for (int round = 0; round < 3; ++round) {
      std::vector<std::string> args = {scan, "combine"};
      args.insert(args.end(), copies.begin(), copies.end());
      args.insert(args.end(), {"-o", (work / "scratch" / "timed.wp").string(), "--force"});
      rounds.push_back(Spawn(args, "/dev/null", "/dev/null").ms);
      std::vector<std::string> plain = {"/usr/bin/sha256sum"};
      plain.insert(plain.end(), copies.begin(), copies.end());
      plain_rounds.push_back(Spawn(plain, "/dev/null", "/dev/null").ms);
    }
    times.push_back(Median(rounds));
    plain_times.push_back(Median(plain_rounds));
  }
  const double median = Median(times);
  const double slowest = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
  const double plain = Median(plain_times);
  std::printf("3 copies of %s (%zu bytes), %zu combines: median %.1f ms, slowest %.1f ms; target 50 ms; "
              "sha256sum of the three %.1f ms (ratio %.1f)\n",
              largest.c_str(), largest_size, times.size(), median, slowest, plain, plain > 0 ? median / plain : 0.0);
  met = met && median < 50;
  std::printf("targets %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
