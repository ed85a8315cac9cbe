// The choice among the versions copies hold of one disputed stretch, on
// made-up versions judged already: the one sound version is taken; where
// several sound ones differ, or none is sound, what the most copies hold,
// byte by byte where they are as long, and a conflict; a wiped version is
// taken last; a version that holds as many byte values as random bytes do
// is no plainly sound one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/combine/soundness.h"
#include "scan/combine/version_vote.h"

namespace tova::scan {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A version held by the holdings named, judged as said.
Version V(const Bytes& bytes, std::vector<size_t> members, bool sound, int64_t damage = 0) {
  Version v;
  v.bytes = bytes;
  v.members = std::move(members);
  v.sound = sound;
  v.damage = damage;
  return v;
}

// The bytes a choice takes, the holdings' bytes being the versions'.
std::string TakenText(const RegionChoice& choice, const std::vector<Bytes>& held) {
  std::string text;
  for (const Taken& t : choice.taken) {
    text.append(held[t.holding].begin() + t.from, held[t.holding].begin() + t.from + t.length);
  }
  return text;
}

TEST(VoteTest, TheOneSoundVersionIsTakenAndNothingIsSaid) {
  const Bytes sound = B("sound text");
  const Bytes damaged =
      B("sou\xC9"
        "d text");
  const RegionChoice choice = Vote({V(damaged, {0}, false, 3), V(sound, {1}, true)});
  ASSERT_EQ(choice.taken.size(), 1u);
  EXPECT_EQ(choice.taken[0].holding, 1u);
  EXPECT_EQ(choice.taken[0].basis, TakenBasis::kSound);
  EXPECT_TRUE(choice.conflicts.empty());
}

// Three copies of a stretch that all scan sound, one with a flipped letter:
// the letter the two hold is taken, and the byte is a conflict that the
// majority settled; the rest agrees and is said nowhere.
TEST(VoteTest, SoundVersionsThatDifferGoByTheMajorityByteByByteAndSaySo) {
  const Bytes held[] = {B("a sound line"), B("a sound line"), B("a souxd line")};
  const RegionChoice choice = Vote({V(held[0], {0, 1}, true), V(held[2], {2}, true)});
  EXPECT_EQ(TakenText(choice, {held[0], held[1], held[2]}), "a sound line");
  ASSERT_EQ(choice.conflicts.size(), 1u);
  EXPECT_EQ(choice.conflicts[0].from, 5);
  EXPECT_EQ(choice.conflicts[0].length, 1);
  EXPECT_EQ(choice.conflicts[0].kind, ConflictKind::kVersionsSound);
  EXPECT_TRUE(choice.conflicts[0].majority);
  EXPECT_TRUE(choice.conflicts[0].same_places);
}

// Two copies, each sound and each other: no majority, and a conflict says
// so, whichever is taken.
TEST(VoteTest, ATieIsAConflictWithNoMajority) {
  const Bytes a = B("colour"), b = B("color!");
  const RegionChoice choice = Vote({V(a, {0}, true), V(b, {1}, true)});
  ASSERT_FALSE(choice.conflicts.empty());
  for (const RegionConflict& c : choice.conflicts) EXPECT_FALSE(c.majority);
}

// Where no version is sound: of two copies the one found less damaged
// whole, and of three, byte by byte, what two of them hold, each damaged
// at another byte; all of the stretch is a conflict either way.
TEST(VoteTest, WhereNoneIsSoundTheLeastDamagedOrTheMajorityByteByByte) {
  const Bytes a = B("xhe text"), b = B("tye text"), c = B("thz text");
  RegionChoice pair = Vote({V(a, {0}, false, 5), V(b, {1}, false, 1)});
  EXPECT_EQ(TakenText(pair, {a, b}), "tye text");
  ASSERT_EQ(pair.conflicts.size(), 1u);
  EXPECT_EQ(pair.conflicts[0].kind, ConflictKind::kNoneSound);
  EXPECT_EQ(pair.conflicts[0].length, 8);

  const RegionChoice triple = Vote({V(a, {0}, false), V(b, {1}, false), V(c, {2}, false)});
  EXPECT_EQ(TakenText(triple, {a, b, c}), "the text");
  ASSERT_EQ(triple.conflicts.size(), 1u);
  EXPECT_EQ(triple.conflicts[0].kind, ConflictKind::kNoneSound);
  EXPECT_TRUE(triple.conflicts[0].majority);
}

// Bytes inserted into one copy, sound to the scan: two copies without
// them outvote it; of two copies, the one without them is taken all the
// same (damage inserts bytes, it drops none), and it is a conflict.
TEST(VoteTest, BytesOnlyOneCopyHoldsLoseToTwoThatLackThem) {
  const Bytes none = B(""), inserted = B("x7q");
  const RegionChoice outvoted = Vote({V(none, {0, 1}, true), V(inserted, {2}, true)});
  EXPECT_TRUE(outvoted.taken.empty());
  ASSERT_EQ(outvoted.conflicts.size(), 1u);
  EXPECT_TRUE(outvoted.conflicts[0].majority);
  EXPECT_FALSE(outvoted.conflicts[0].same_places);

  const RegionChoice tie = Vote({V(inserted, {0}, true), V(none, {1}, true)});
  EXPECT_EQ(TakenText(tie, {inserted, none}), "");
  ASSERT_EQ(tie.conflicts.size(), 1u);
  EXPECT_FALSE(tie.conflicts[0].majority);
}

// A wiped copy's zeros are taken only where nothing else is to be had.
TEST(VoteTest, AWipedVersionComesLast) {
  Version wiped = V(Bytes(32, 0), {0}, false, 0);
  wiped.zeroed = true;
  const Bytes damaged = B("some text and a broken code \xD1\x01\x09\x00");
  const RegionChoice choice = Vote({wiped, V(damaged, {1}, false, 4)});
  ASSERT_EQ(choice.taken.size(), 1u);
  EXPECT_EQ(choice.taken[0].holding, 1u);
}

// One version scans sound, but its region holds as many byte values as
// random bytes do, where the other's holds a few: sound to the scan inside
// a code's contents, and no plainly sound one.
TEST(VoteTest, ASoundVersionScatteredAsOverwrittenBytesIsAConflict) {
  Bytes overwritten(512);
  for (size_t k = 0; k < overwritten.size(); ++k) overwritten[k] = static_cast<uint8_t>(k * 97 + 13);
  EXPECT_TRUE(Scattered(overwritten));
  EXPECT_FALSE(Scattered(B(std::string(16, ' ') + "a line of text as a document holds it, and another one like it")));
  EXPECT_FALSE(Scattered(Bytes(overwritten.begin(), overwritten.begin() + 40)));  // too short to tell
  Version scattered = V(overwritten, {0}, true);
  scattered.scattered = true;
  const RegionChoice choice = Vote({scattered, V(Bytes(512, 'a'), {1}, false, 2)});
  ASSERT_EQ(choice.conflicts.size(), 1u);
  EXPECT_EQ(choice.conflicts[0].kind, ConflictKind::kScattered);
  EXPECT_EQ(choice.taken.front().holding, 0u);
}

}  // namespace
}  // namespace tova::scan
