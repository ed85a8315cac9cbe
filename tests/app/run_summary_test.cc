/*
 * Tests the line that tells the user what a run did, word for word. The Ordinary Way's line is
 * made from a tally, which TallyOf fills through Record; Drastic Surgery's line is made from a
 * SurgerySummary filled in by hand. Both are given the output name, and no file is touched here.
 */
#include "app/run_summary.h"

#include <gtest/gtest.h>

namespace tova::app {
namespace {

// Markers are counted among the repairs: TallyOf(108, 32) records 32 markers and 76 dropped bytes.
// Keep markers no greater than repairs, or the surplus is not recorded.
RepairTally TallyOf(int repairs, int markers) {
  RepairTally tally;
  for (int k = 0; k < repairs; ++k) {
    repair::Repair r;
    r.kind = k < markers ? repair::RepairKind::kMarkerWritten : repair::RepairKind::kStrayByteDropped;
    tally.Record(r);
  }
  return tally;
}

TEST(RunSummary, TheOrdinaryWayCountsRepairsAndMarkersInWords) {
  const struct {
    int repairs;
    int markers;
    const char* said;
  } cases[] = {
      {0, 0, "no repairs"},
      {1, 0, "1 repair, no **FIX** markers"},
      {1, 1, "1 repair, 1 **FIX** marker"},
      {108, 32, "108 repairs, 32 **FIX** markers"},
      {1234, 2, "1,234 repairs, 2 **FIX** markers"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OrdinaryWaySummary("OUT.WP", TallyOf(c.repairs, c.markers)),
              std::string("Repaired copy: OUT.WP (") + c.said + ")");
  }
}

TEST(RunSummary, DrasticSurgerySaysWhereTheCopyStartedAndWhatItsPrefixIs) {
  // The start comes second in each summary, and the offset where a backward search began comes
  // fourth. Offsets are expected as eight hex digits, so -1 reads FFFFFFFF.
  const struct {
    const char* what;
    SurgerySummary surgery;
    const char* said;
  } cases[] = {
      {"a start given", {"", 0x36B5, false, 0, false}, "Drastic Surgery from offset 000036B5"},
      {"the backward search",
       {"", 0x10, true, 0x36E0, false},
       "Drastic Surgery from offset 00000010, where the backward search from 000036E0 ended"},
      {"a donor", {"donor.wp", 0x42, false, 0, false}, "Drastic Surgery from offset 00000042, the prefix of donor.wp"},
      {"past the end",
       {"", 0x136E0, false, 0, true},
       "Drastic Surgery: the prefix alone, offset 000136E0 lies past the input's last byte"},
      {"a negative start", {"", -1, false, 0, true},
       "Drastic Surgery: the prefix alone, offset FFFFFFFF lies past the input's last byte"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrasticSurgerySummary("OUT.WP", c.surgery), std::string("Repaired copy: OUT.WP (") + c.said + ")")
        << c.what;
  }
}

// A name that would act on the terminal is shown as the shell writes it.
TEST(RunSummary, ANameWithAControlCharacterIsQuoted) {
  // The doubled backslash expects the four visible characters \033 in place of the escape byte.
  EXPECT_EQ(OrdinaryWaySummary("out\x1b[2J.wp", TallyOf(0, 0)), "Repaired copy: $'out\\033[2J.wp' (no repairs)");
}

}  // namespace
}  // namespace tova::app
