// Writes an archive of the kinds a drawer holds, for the tests that run
// tova-scan's shards on a scheduler and merge them:
//   tova_make_archive DIR COUNT
// Sound documents (the corpus's where it is there, else built ones),
// copies damaged in every class of tests/support/damage.h, files that are
// no WP5 document, in a few folders, and names whose byte order differs
// from a walk's (a-b beside a/), one with a line end and one not UTF-8.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/damage.h"
#include "support/doc_generator.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

using namespace tova::test;

namespace {

std::vector<Bytes> SoundDocuments() {
  std::vector<Bytes> documents;
  for (const std::string& path : CorpusFiles()) {
    // A locked document cannot be damaged as a sound one is.
    if (path.find("crypt") == std::string::npos) documents.push_back(ReadFile(path));
  }
  for (uint32_t seed = 1; seed <= 3; ++seed) documents.push_back(DocumentWithText(GeneratedText(2000, seed)));
  documents.push_back(IndexedDocument(Text("A sound letter of several words.\n")));
  return documents;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR COUNT\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int count = std::atoi(argv[2]);
  for (const char* folder : {"", "/a", "/a/deep", "/b", "/a-b"}) ::mkdir((dir + folder).c_str(), 0755);
  const char* folders[] = {"a", "a/deep", "b", "a-b"};
  const std::vector<Bytes> sound = SoundDocuments();
  const std::vector<DamageClass>& classes = AllDamageClasses();
  for (int k = 0; k < count; ++k) {
    const std::string folder = dir + "/" + folders[k % 4] + "/";
    char name[32];
    std::snprintf(name, sizeof name, "doc%04d", k);
    const Bytes& original = sound[static_cast<size_t>(k) % sound.size()];
    switch (k % 5) {
      case 0:
        WriteFile(folder + name + ".wp", original);
        break;
      case 4:
        WriteFile(folder + name + ".txt", RandomBytes(100 + static_cast<size_t>(k), static_cast<uint32_t>(k)));
        break;
      default: {
        const DamageClass damage = classes[static_cast<size_t>(k) % classes.size()];
        WriteFile(folder + name + "-" + DamageClassName(damage) + ".wp",
                  Damage(original, damage, static_cast<uint32_t>(k)).bytes);
      }
    }
  }
  WriteFile(dir + "/a-b.wp", sound.front());
  WriteFile(dir + "/b/with\nline end.wp", Damage(sound.front(), DamageClass::kByteFlips, 7).bytes);
  WriteFile(dir + "/b/caf\xe9-latin1.wp", sound.back());
  return 0;
}
