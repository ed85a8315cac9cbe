// How much of each damaged document comes back: every document of a folder
// (the corpus) damaged in every class, by several seeds, then repaired two
// ways and read back by the field's reader (wpd2text):
//   scan:   tova-scan --repair-into, unattended (the copy where it wrote
//           one, else the damaged file as it is);
//   person: tova with the answers of a person who knows the damage (Y to
//           the WP5 question with the true version, N to the lock question,
//           Drastic Surgery from the true start of text where the header or
//           the prefix is damaged);
//   input:  the damaged file read as it is.
// A copy's score is the share of the original's words (as a multiset) that
// the reader gets from it. Prints a table by class and the targets' checks;
// writes every copy's line to WORK/copies.tsv.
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

Reading Read(const std::string& reader, const fs::path& file) {
  Reading reading;
  const Run run = RunProgram({reader, file.string()});
  reading.readable = run.status == 0;
  if (!reading.readable) return reading;
  std::istringstream text(run.out);
  for (std::string word; text >> word;) {
    reading.words[word] += 1;
    reading.total += 1;
  }
  return reading;
}

double Score(const Reading& original, const Reading& copy) {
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

struct Copy {
  std::string name;
  DamageClass damage;
  std::string document;
  tova::test::DamagedDocument damaged;
  double scan = 0, person = 0, input = 0;
  bool scan_readable = false, person_readable = false, input_readable = false;
  bool scan_wrote = false;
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
  std::map<std::string, Reading> originals;
  std::vector<fs::path> documents;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".wp") continue;
    const Reading r = Read(reader, entry.path());
    if (!r.readable || r.total == 0) continue;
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
      const Reading& original = originals[c.document];
      const fs::path in = work / "in" / c.name;
      const Reading input = Read(reader, in);
      c.input = Score(original, input);
      c.input_readable = input.readable;
      const fs::path scan_copy = work / "scan" / c.name;
      c.scan_wrote = fs::exists(scan_copy);
      const Reading by_scan = c.scan_wrote ? Read(reader, scan_copy) : input;
      c.scan = Score(original, by_scan);
      c.scan_readable = by_scan.readable;
      auto [options, keys] = PersonsRoute(c.damaged, c.damage);
      const fs::path person_copy = work / "person" / c.name;
      std::vector<std::string> args = {tova, in.string(), person_copy.string()};
      args.insert(args.end(), options.begin(), options.end());
      const Run person = RunProgram(args, keys);
      const Reading by_person = person.status == 0 && fs::exists(person_copy) ? Read(reader, person_copy) : input;
      c.person = Score(original, by_person);
      c.person_readable = by_person.readable;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(measure);
  for (std::thread& t : threads) t.join();

  std::ofstream tsv(work / "copies.tsv");
  tsv << "copy\tclass\tinput\tscan\tperson\tscan_wrote\tinput_readable\tscan_readable\tperson_readable\tchoices\n";
  for (const Copy& c : copies) {
    tsv << c.name << '\t' << tova::test::DamageClassName(c.damage) << '\t' << c.input << '\t' << c.scan << '\t'
        << c.person << '\t' << c.scan_wrote << '\t' << c.input_readable << '\t' << c.scan_readable << '\t'
        << c.person_readable << '\t' << c.damaged.choices << '\n';
  }

  bool met = true;
  auto line = [](const std::string& name, const std::vector<const Copy*>& cs) {
    std::vector<double> input, scan, person;
    int scan_unreadable = 0, person_unreadable = 0, input_unreadable = 0, worse = 0, lost = 0;
    for (const Copy* c : cs) {
      input.push_back(c->input);
      scan.push_back(c->scan);
      person.push_back(c->person);
      scan_unreadable += !c->scan_readable;
      person_unreadable += !c->person_readable;
      input_unreadable += !c->input_readable;
      worse += c->scan_wrote && c->scan < c->input;
      lost += !c->scan_readable && c->person_readable;
    }
    std::printf("%-18s %4zu  input %.3f/%.3f  scan %.3f/%.3f  person %.3f/%.3f  unreadable %3d/%3d/%3d  worse %d  lost %d\n",
                name.c_str(), cs.size(), Mean(input), Median(input), Mean(scan), Median(scan), Mean(person),
                Median(person), input_unreadable, scan_unreadable, person_unreadable, worse, lost);
    return std::make_tuple(Mean(scan), Median(scan), Mean(person), worse, lost);
  };
  std::printf("%-18s %4s  %-19s %-18s %-20s %s\n", "class", "n", "input mean/median", "scan", "person",
              "unreadable input/scan/person");
  std::vector<const Copy*> all;
  for (const Copy& c : copies) all.push_back(&c);
  for (DamageClass damage : tova::test::AllDamageClasses()) {
    std::vector<const Copy*> cs;
    for (const Copy& c : copies) {
      if (c.damage == damage) cs.push_back(&c);
    }
    const auto [scan_mean, scan_median, person_mean, worse, lost] = line(tova::test::DamageClassName(damage), cs);
    const bool header = tova::test::DamagesPrefix(damage) && damage != DamageClass::kIndexZeroed &&
                        damage != DamageClass::kIndexRandom && damage != DamageClass::kHeadZeroed &&
                        damage != DamageClass::kHeadRandom;
    if (scan_mean + 1e-9 < person_mean || worse > 0 || lost > 0 || (header && scan_median < 0.95)) {
      std::printf("  missed in %s: scan %.6f person %.6f median %.3f\n", tova::test::DamageClassName(damage), scan_mean,
                  person_mean, scan_median);
      met = false;
    }
  }
  const auto [scan_mean, scan_median, person_mean, worse, lost] = line("all", all);
  (void)scan_median;
  if (scan_mean + 1e-9 < person_mean || worse > 0 || lost > 0) met = false;
  std::printf("targets %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
