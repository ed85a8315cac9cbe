// tova_make_corpus_archive CORPUS DIR COUNT [SEED]: writes COUNT copies of
// the corpus documents that are not locked into DIR, spread over 40
// folders; three in ten have three bytes of their text changed. An archive
// of real documents, for the scan benchmark against ripgrep.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CORPUS DIR COUNT [SEED]\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  std::vector<std::vector<uint8_t>> documents;
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".wp" && entry.path().filename().string().find("crypt") == std::string::npos) {
      names.push_back(entry.path());
    }
  }
  std::sort(names.begin(), names.end());
  for (const fs::path& name : names) {
    std::ifstream in(name, std::ios::binary);
    documents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (documents.empty()) return 1;
  const std::string dir = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  std::mt19937 rng(static_cast<uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1));
  ::mkdir(dir.c_str(), 0755);
  for (int f = 0; f < 40; ++f) ::mkdir((dir + "/f" + std::to_string(f)).c_str(), 0755);
  for (long k = 0; k < count; ++k) {
    std::vector<uint8_t> doc = documents[static_cast<size_t>(k) % documents.size()];
    if (rng() % 10 < 3) {
      const uint32_t start = doc[4] | doc[5] << 8 | doc[6] << 16 | static_cast<uint32_t>(doc[7]) << 24;
      for (int d = 0; d < 3 && start < doc.size(); ++d) doc[start + rng() % (doc.size() - start)] = static_cast<uint8_t>(rng());
    }
    const std::string path = dir + "/f" + std::to_string(k % 40) + "/doc" + std::to_string(k) + ".wp";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 1;
    std::fwrite(doc.data(), 1, doc.size(), out);
    if (std::fclose(out) != 0) return 1;
  }
  return 0;
}
