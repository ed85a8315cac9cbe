// How much of each damaged document comes back: every document of a folder
// (the corpus) damaged in every class, by several seeds, then repaired two
// ways and read back by two readers, the field's (wpd2text, which reads on
// through damage and shows damaged bytes as words) and a strict one (which
// stops where a code stops making sense, as WordPerfect does):
//   scan:   tova-scan --repair-into, unattended (the copy where it wrote
//           one, else the damaged file as it is);
//   person: tova with the answers of a person who knows the damage (Y to
//           the WP5 question with the true version, N to the lock question,
//           Drastic Surgery from the true start of text where the header or
//           the prefix is damaged);
//   input:  the damaged file read as it is.
// A copy's score is the share of the original's words (as a multiset) that
// a reader gets from it. Prints a table by class for each reader, the
// copies written out of damaged files, and the targets' checks; writes
// every copy's line to WORK/copies.tsv.
//
// usage: tova_salvage_measure CORPUS WORK TOVA TOVA_SCAN [SEEDS]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/damage.h"
#include "support/strict_reader.h"

namespace fs = std::filesystem;
using tova::test::DamageClass;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Run {
  int status = -1;
  std::string out;
};

// Runs argv with input on its standard input, its output collected, under
// a limit of 20 s of processor time.
Run RunProgram(const std::vector<std::string>& argv, const std::string& input = "") {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    const rlimit cpu{20, 20};
    setrlimit(RLIMIT_CPU, &cpu);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  Run run;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

struct Reading {
  bool readable = false;
  std::map<std::string, int> words;
  int total = 0;
};

// The words of a text between blanks; the marker a repair writes is no
// part of the word it stands against.
Reading WordsOf(bool readable, std::string text) {
  Reading reading;
  reading.readable = readable;
  if (!readable) return reading;
  for (size_t at; (at = text.find("**FIX**")) != std::string::npos;) text.replace(at, 7, " ");
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    reading.words[word] += 1;
    reading.total += 1;
  }
  return reading;
}

// Both readings of a file: the field's reader's and the strict one's.
struct Readings {
  Reading lenient;
  Reading strict;
};

Readings Read(const std::string& reader, const fs::path& file) {
  const Run run = RunProgram({reader, file.string()});
  const tova::test::StrictReading strict = tova::test::ReadStrictly(ReadBytes(file));
  return {WordsOf(run.status == 0, run.out), WordsOf(strict.readable, strict.text)};
}

double Matched(const Reading& original, const Reading& copy) {
  if (original.total == 0) return 1.0;
  int found = 0;
  for (const auto& [word, count] : original.words) {
    const auto it = copy.words.find(word);
    if (it != copy.words.end()) found += std::min(count, it->second);
  }
  return static_cast<double>(found) / original.total;
}

// The person's way with one damaged copy, as a tova command line and keys.
std::pair<std::vector<std::string>, std::string> PersonsRoute(const tova::test::DamagedDocument& d,
                                                              DamageClass damage) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "-d%llX", static_cast<unsigned long long>(d.text_start));
  switch (damage) {
    case DamageClass::kSignature:
      return {{}, "y" + std::to_string(d.version) + "\nn"};
    case DamageClass::kKey:
      return {{}, "n"};
    default:
      break;
  }
  if (tova::test::DamagesPrefix(damage)) return {{hex}, "n\n"};  // no backward search
  return {{}, ""};
}

// A route's result by one reader: the share of the original's words, and
// whether the reader reads it at all.
struct Score {
  double words = 0;
  bool readable = false;
};

struct Copy {
  std::string name;
  DamageClass damage;
  std::string document;
  tova::test::DamagedDocument damaged;
  // [0]: the field's reader, [1]: the strict one.
  Score input[2], scan[2], person[2];
  bool scan_wrote = false;
  // The copy written reads fewer of the original's words than the file as
  // it is (the field's reader), by more than max(2 words, 1%).
  bool worse = false;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: tova_salvage_measure CORPUS WORK TOVA TOVA_SCAN [SEEDS] [READER]\n";
    return 2;
  }
  // A program that ends before it reads the keys it is given.
  std::signal(SIGPIPE, SIG_IGN);
  const fs::path corpus = argv[1];
  const fs::path work = argv[2];
  const std::string tova = argv[3];
  const std::string scan = argv[4];
  const int seeds = argc > 5 ? std::atoi(argv[5]) : 5;
  const std::string reader = argc > 6 ? argv[6] : "/usr/bin/wpd2text";
  fs::remove_all(work);
  for (const char* sub : {"in", "scan", "person"}) fs::create_directories(work / sub);

  // Documents with words that are not locked.
  std::map<std::string, Readings> originals;
  std::vector<fs::path> documents;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".wp") continue;
    const Readings r = Read(reader, entry.path());
    if (!r.lenient.readable || r.lenient.total == 0) continue;
    originals[entry.path().stem().string()] = r;
    documents.push_back(entry.path());
  }
  std::sort(documents.begin(), documents.end());

  std::vector<Copy> copies;
  for (const fs::path& document : documents) {
    const std::vector<uint8_t> bytes = ReadBytes(document);
    for (DamageClass damage : tova::test::AllDamageClasses()) {
      for (int seed = 1; seed <= seeds; ++seed) {
        Copy c;
        c.document = document.stem().string();
        c.damage = damage;
        c.name = c.document + "__" + tova::test::DamageClassName(damage) + "__" + std::to_string(seed) + ".wp";
        c.damaged = tova::test::Damage(bytes, damage, static_cast<uint32_t>(seed * 7919 + 17));
        WriteBytes(work / "in" / c.name, c.damaged.bytes);
        copies.push_back(std::move(c));
      }
    }
  }

  // The unattended scan, over the whole folder at once as an archivist runs it.
  const Run scanned = RunProgram({scan, "--no-progress", "-r", (work / "in").string(), "--repair-into",
                                  (work / "scan").string()});
  {
    std::ofstream(work / "scan-report.txt") << scanned.out;
  }

  std::atomic<size_t> next{0};
  auto measure = [&] {
    for (size_t k; (k = next.fetch_add(1)) < copies.size();) {
      Copy& c = copies[k];
      const Readings& original = originals[c.document];
      const fs::path in = work / "in" / c.name;
      const Readings input = Read(reader, in);
      const fs::path scan_copy = work / "scan" / c.name;
      c.scan_wrote = fs::exists(scan_copy);
      const Readings by_scan = c.scan_wrote ? Read(reader, scan_copy) : input;
      auto [options, keys] = PersonsRoute(c.damaged, c.damage);
      const fs::path person_copy = work / "person" / c.name;
      std::vector<std::string> args = {tova, in.string(), person_copy.string()};
      args.insert(args.end(), options.begin(), options.end());
      const Run person = RunProgram(args, keys);
      const Readings by_person = person.status == 0 && fs::exists(person_copy) ? Read(reader, person_copy) : input;
      auto score = [](const Reading& o, const Reading& r) { return Score{Matched(o, r), r.readable}; };
      c.input[0] = score(original.lenient, input.lenient);
      c.input[1] = score(original.strict, input.strict);
      c.scan[0] = score(original.lenient, by_scan.lenient);
      c.scan[1] = score(original.strict, by_scan.strict);
      c.person[0] = score(original.lenient, by_person.lenient);
      c.person[1] = score(original.strict, by_person.strict);
      const double total = original.lenient.total;
      const double margin = std::max(2.0, 0.01 * c.input[0].words * total);
      c.worse = c.scan_wrote && (c.input[0].words - c.scan[0].words) * total > margin + 1e-9;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(measure);
  for (std::thread& t : threads) t.join();

  std::ofstream tsv(work / "copies.tsv");
  tsv << "copy\tclass\tinput\tscan\tperson\tinput_strict\tscan_strict\tperson_strict\tscan_wrote\tworse\tchoices\n";
  for (const Copy& c : copies) {
    tsv << c.name << '\t' << tova::test::DamageClassName(c.damage) << '\t' << c.input[0].words << '\t'
        << c.scan[0].words << '\t' << c.person[0].words << '\t' << c.input[1].words << '\t' << c.scan[1].words
        << '\t' << c.person[1].words << '\t' << c.scan_wrote << '\t' << c.worse << '\t' << c.damaged.choices
        << '\n';
  }

  const char* kReaders[2] = {"the field's reader (wpd2text)", "a strict reader"};
  bool met = true;
  // One line of the table: a class (or all) by one reader. Returns whether
  // its targets are met.
  auto line = [&](const std::string& name, const std::vector<const Copy*>& cs, int r, bool header) {
    std::vector<double> input, scan, person;
    int input_unreadable = 0, scan_unreadable = 0, person_unreadable = 0, lost = 0, worse = 0, wrote = 0;
    for (const Copy* c : cs) {
      input.push_back(c->input[r].words);
      scan.push_back(c->scan[r].words);
      person.push_back(c->person[r].words);
      input_unreadable += !c->input[r].readable;
      scan_unreadable += !c->scan[r].readable;
      person_unreadable += !c->person[r].readable;
      lost += !c->scan[r].readable && c->person[r].readable;
      worse += c->worse;
      wrote += c->scan_wrote;
    }
    std::printf("%-17s %4zu  input %.3f/%.3f  scan %.3f/%.3f  person %.3f/%.3f  unreadable %3d/%3d/%3d  lost %d  "
                "written %4d  worse %d\n",
                name.c_str(), cs.size(), Mean(input), Median(input), Mean(scan), Median(scan), Mean(person),
                Median(person), input_unreadable, scan_unreadable, person_unreadable, lost, wrote, worse);
    const bool ok = Mean(scan) + 1e-9 >= Mean(person) && lost == 0 && worse == 0 && (!header || Median(scan) >= 0.95);
    if (!ok) std::printf("  missed in %s by %s\n", name.c_str(), kReaders[r]);
    return ok;
  };
  std::vector<const Copy*> all;
  for (const Copy& c : copies) all.push_back(&c);
  for (int r = 0; r < 2; ++r) {
    std::printf("\nby %s: share of the original's words, mean/median\n", kReaders[r]);
    std::printf("%-17s %4s  %-19s %-17s %-19s %s\n", "class", "n", "input", "scan", "person",
                "unreadable input/scan/person");
    for (DamageClass damage : tova::test::AllDamageClasses()) {
      std::vector<const Copy*> cs;
      for (const Copy& c : copies) {
        if (c.damage == damage) cs.push_back(&c);
      }
      const bool header = tova::test::DamagesPrefix(damage) && damage != DamageClass::kIndexZeroed &&
                          damage != DamageClass::kIndexRandom && damage != DamageClass::kHeadZeroed &&
                          damage != DamageClass::kHeadRandom;
      met = line(tova::test::DamageClassName(damage), cs, r, header) && met;
    }
    met = line("all", all, r, false) && met;
  }
  int written = 0;
  for (const Copy& c : copies) written += c.scan_wrote;
  std::printf("\ncopies written out of %zu damaged files: %d\n", copies.size(), written);
  std::printf("targets %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
