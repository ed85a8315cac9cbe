// The run of sound text measured on raw bytes ends exactly where the
// Ordinary Way makes its first repair.

#include "repair/sound_run.h"

#include <gtest/gtest.h>

#include "repair/ordinary_way.h"
#include "support/doc_generator.h"
#include "support/wp5_builder.h"
#include "util/file.h"
#include "wp5/prefix.h"

namespace tova::repair {
namespace {

using test::Bytes;
using test::Cat;

// Where the Ordinary Way's first repair of text stands in it (-1: none).
int64_t FirstRepairIn(const Bytes& text) {
  struct First : RepairReport {
    int64_t at = -1;
    void Record(const Repair& r) override {
      if (at < 0) at = r.input_offset - wp5::kHeaderSize;
    }
  } first;
  MemoryFile in(test::Document(text));
  MemoryFile out;
  wp5::FixedPrefixAnswers answers(true, 0, false);
  EXPECT_TRUE(RepairDocument(in, out, answers, &first).ok());
  return first.at;
}

TEST(SoundRun, EndsWhereTheOrdinaryWayFirstRepairs) {
  const Bytes sound = test::GeneratedText(6000, 5);
  struct Case {
    const char* name;
    Bytes damage;
  };
  const Case cases[] = {
      {"an invalid code byte", {0xC9, 'a'}},
      {"a fixed-length code whose ends differ", {0xC0, 1, 2, 0xC1, 'a'}},
      {"a variable-length code with a broken trailer", Cat({test::VarCodeOfLength(0xD0, 0, 9), {'a'}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damage = c.damage;
    if (damage.size() > 4 && damage[0] == 0xD0) damage[damage.size() - 2] ^= 0x55;  // the trailer's code byte
    const size_t at = 4000;
    Bytes text(sound.begin(), sound.begin() + at);
    text = Cat({text, damage, Bytes(sound.begin() + at, sound.end())});
    const SoundRun run = MeasureSoundRun(text.data(), text.size());
    EXPECT_GT(run.codes, 0);
    EXPECT_EQ(static_cast<int64_t>(run.length), FirstRepairIn(text));
  }
  // A zero, which no word processor writes into text, ends the run.
  const Bytes zero = Cat({test::Text("some text"), {0x00}, test::Text("more")});
  EXPECT_EQ(MeasureSoundRun(zero.data(), zero.size()).length, 9u);
  // Sound to the end, and a code cut by the end of what is there.
  EXPECT_EQ(MeasureSoundRun(sound.data(), sound.size()).length, sound.size());
  const Bytes code = test::VarCodeOfLength(0xD4, 0, 30);
  EXPECT_EQ(MeasureSoundRun(code.data(), code.size() - 1).length, 0u);
  EXPECT_EQ(MeasureSoundRun(code.data(), code.size()).length, code.size());
}

}  // namespace
}  // namespace tova::repair
