// Writes examples/damaged.wp: a short WP5 letter with the kinds of damage
// the Ordinary Way mends, for the README's first command.
//   tova_make_example OUT
#include <cstdio>
#include <string>

#include "support/test_files.h"
#include "support/wp5_builder.h"

using namespace tova::test;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
    return 2;
  }
  // A prefix of one empty index block, as WP5 writes for a plain document.
  Bytes prefix = Header(66, 0, 1);
  Bytes index = {0xFB, 0xFF, 0x05, 0x00, 0x32, 0x00, 0, 0, 0, 0};
  index.resize(50, 0);
  Bytes bold_on = {0xC3, 0x0C, 0xC3};
  Bytes bold_off = {0xC4, 0x0C, 0xC4};
  // A margin code whose length word was overwritten: mendable, since a
  // sound one of its kind always carries length 12.
  Bytes margins = VarCodeOfLength(0xD0, 0x01, 12, 0x00);
  SetWord(margins, 2, 0x7A31);

  Bytes text = Cat({
      Text("Dear Archivist,\n\n"),
      Text("This letter was saved by WordPerfect 5.1 and later "),
      bold_on, Text("damaged"), bold_off,
      Text(" on a worn floppy disk.\n"),
      margins,
      Text("Some bytes in the middle of this line were overwritten "),
      Bytes{0xC9, 0xCA, 0xCB, 0xCC},
      Text("and a stray byte "), Bytes{0xFF}, Text("follows.\n\n"),
      Text("The repaired copy keeps every sound paragraph.\n\n"),
      Text("Yours faithfully,\n"),
      Text("The Records Office\n"),
  });
  WriteFile(argv[1], Cat({prefix, index, text}));
  return 0;
}
