// The field-results summary: how repeated, reversed and mixed observations merge.
#include <random>

#include <gtest/gtest.h>

#include "records/wyzhl.h"

namespace {

using records::CWyZhl;
using records::LegObservation;
using records::Ratio;

// Each case merges its legs, in order, into an empty list through the double interface, then
// checks the record count and the first record; in the expectations -1 stands for a figure nothing
// measured, as in the distance-only case with no height or length.
TEST(FieldResults, AccumulateLegCases) {
  // An observation as the books' double interface takes it.
  struct Obs {
    const char* from;
    const char* to;
    // Kind 1 carries a distance, kind 2 a height difference with its section length, kind 3 both,
    // as the expected counts show.
    int kind;
    double distance, heightDiff, length;
    int stations;
  };
  struct Case {
    const char* name;
    std::vector<Obs> legs;
    // The first record after merging.
    const char* from;
    double distance, height, length;
    // How many distance and height observations went into the first record.
    int stations, distCount, heightCount;
    std::size_t records;
  };
  // In the first case the reversed legs count with the opposite sign: heights 1.200 and 1.204 give
  // 1.202, distances 100.002 and 100.004 give 100.003. In the levelling case stations 1 and 3 give
  // 2 and lengths 100 and 150 give 125.
  const Case cases[] = {
      {"forward and reverse",
       {{"A", "B", 1, 100.002, 0, 0, 1}, {"A", "B", 2, 0, 1.200, 100.002, 1}, {"B", "A", 1, 100.004, 0, 0, 1},
        {"B", "A", 2, 0, -1.204, 100.004, 1}},
       "A", 100.003, 1.202, 100.003, 1, 2, 2, 1},
      {"levelling section joins a traverse leg",
       {{"A", "B", 2, 0, 0.498, 100.0, 1}, {"A", "B", 2, 0, 0.500, 150.0, 3}},
       "A", -1, 0.499, 125.0, 2, 0, 2, 1},
      {"distance only", {{"P", "Q", 1, 55.5, 0, 0, 1}}, "P", 55.5, -1, -1, 0, 1, 0, 1},
      {"single face: no section length", {{"A", "B", 2, 0, 2.0, -1, 3}}, "A", -1, 2.0, -1, 3, 0, 1, 1},
      {"both kinds at once, reversed later",
       {{"A", "B", 3, 80.0, 0.3, 80.0, 1}, {"B", "A", 3, 80.2, -0.5, 80.2, 1}, {"A", "C", 1, 10, 0, 0, 1}},
       "A", 80.1, 0.4, 80.1, 1, 2, 2, 2},
      {"names compare exactly", {{"A", "B", 1, 1, 0, 0, 1}, {"a", "B", 1, 3, 0, 0, 1}, {"A ", "B", 1, 5, 0, 0, 1}},
       "A", 1, -1, -1, 0, 1, 0, 3},
  };
  // Each case builds its own list, so no merge carries over between cases.
  for (const Case& c : cases) {
    std::vector<CWyZhl> r;
    for (const Obs& o : c.legs)
      records::AccumulateLeg(r, o.from, o.to, o.kind, o.distance, o.heightDiff, o.length, o.stations);
    // ASSERT ends the test on a wrong count, before r[0] is read from a list that may be empty.
    ASSERT_EQ(r.size(), c.records) << c.name;
    EXPECT_EQ(r[0].m_strFrom, c.from) << c.name;
    // The tolerance absorbs the rounding of means such as 100.003 in doubles.
    EXPECT_NEAR(r[0].m_dDistance, c.distance, 1e-12) << c.name;
    EXPECT_NEAR(r[0].m_dHeightDiff, c.height, 1e-12) << c.name;
    EXPECT_NEAR(r[0].m_dSectionLength, c.length, 1e-12) << c.name;
    EXPECT_EQ(r[0].m_nStations, c.stations) << c.name;
    EXPECT_EQ(r[0].m_nDistCount, c.distCount) << c.name;
    EXPECT_EQ(r[0].m_nHeightCount, c.heightCount) << c.name;
  }
}

// The indexed merge of a whole book gives exactly what one call per leg gives. The
// figures are multiples of 1/1024, so the doubles of the one-call interface are the
// exact figures too.
TEST(FieldResults, IndexedMergeMatchesTheLegByLegMerge) {
  // A fixed seed makes the 400 legs the same on every run.
  std::mt19937 rng(7);
  const char* names[] = {"A", "B", "C", "D", "TP1"};
  auto units = [](long long n) { return Ratio::Of(n, 1024); };
  records::LegLog legs;
  for (int i = 0; i < 400; ++i) {
    LegObservation o;
    o.from = names[rng() % 5];
    o.to = names[rng() % 5];
    o.kind = 1 + static_cast<int>(rng() % 3);
    // Distances run from 100 to just under 101 in 1/1024 steps; heights lie within about ±0.98.
    o.distance = units(102400 + rng() % 1000);
    o.heightDiff = units(static_cast<long long>(rng() % 2000) - 1000);
    // About a third of the legs carry no section length (-1); the rest are whole numbers from 50
    // to 149.
    o.length = (rng() % 3 == 0) ? Ratio(-1) : Ratio(50 + rng() % 100);
    o.stations = 1 + static_cast<int>(rng() % 5);
    legs.push_back(o);
  }
  // A seed record in both lists makes the merges start from a non-empty list; its exact figures
  // are set by hand so both start from the same exact state.
  CWyZhl seed{"C", "A", 5, 1, 2, 3, 1, 1};
  seed.m_exactDistance = Ratio(5);
  seed.m_exactHeightDiff = Ratio(1);
  seed.m_exactSectionLength = Ratio(2);
  std::vector<CWyZhl> one = {seed}, all = {seed};
  for (const LegObservation& o : legs)
    records::AccumulateLeg(one, o.from, o.to, o.kind, o.distance.ToDouble(), o.heightDiff.ToDouble(),
                           o.length.ToDouble(), o.stations);
  records::AccumulateLegs(all, legs);
  ASSERT_EQ(one.size(), all.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].m_strFrom, all[i].m_strFrom);
    EXPECT_EQ(one[i].m_strTo, all[i].m_strTo);
    EXPECT_EQ(one[i].m_exactDistance, all[i].m_exactDistance);
    EXPECT_EQ(one[i].m_exactHeightDiff, all[i].m_exactHeightDiff);
    EXPECT_EQ(one[i].m_exactSectionLength, all[i].m_exactSectionLength);
    // The doubles are compared exactly: both paths must give the same bits, not just close values.
    EXPECT_EQ(one[i].m_dDistance, all[i].m_dDistance);
    EXPECT_EQ(one[i].m_dHeightDiff, all[i].m_dHeightDiff);
    EXPECT_EQ(one[i].m_dSectionLength, all[i].m_dSectionLength);
    EXPECT_EQ(one[i].m_nStations, all[i].m_nStations);
    EXPECT_EQ(one[i].m_nHeightCount, all[i].m_nHeightCount);
  }
}

}  // namespace
