// The traverse and horizontal-angle books against hand-worked station sheets.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/fake_ports.h"
#include "records/dx_shb.h"
#include "records/shpj_shb.h"
#include "tests/records/book_fixture.h"

namespace {

using records_test::Type;

// kPi and kDeg feed only the expected values below; the book's reduced distances are compared
// against them to 1e-9.
constexpr double kPi = 3.14159265358979;
constexpr double kDeg = kPi / 180;

// Decimals go in the order angle, distance, height. The defaults are whole seconds, three distance
// decimals and four height decimals, which expected texts such as "100.003" and "1.1050" assume.
records::Decimals Dec(int angle = 0, int dist = 3, int height = 4) { return {angle, dist, height}; }

struct DxBook {
  CDxShb book;
  // Page() indexes page 0, so the constructor must leave exactly one page: it clears whatever
  // pages Reset left and adds one.
  explicit DxBook(int type, int sets = 2) {
    book.Reset();
    book.m_nDistanceType = type;
    book.m_nSets = sets;
    book.m_arrPages.clear();
    book.AddPage();
  }
  CDxShb::CPage& Page() { return book.m_arrPages[0]; }
};

// A station of two sets, face left and right of both targets, typed distances and
// height differences. 2C, set angles and means worked by hand on the form.
TEST(TraverseBook, TwoSetStationDirectDistances) {
  platform::FakeMessagePort msg;
  DxBook b(kDistanceDirect);
  auto& p = b.Page();
  // Row layout used throughout: cell 0 holds the station on a block's first row and the instrument
  // height on its second. Cell 1 is the target, cells 2 and 3 the horizontal face left and right,
  // 10 the distance, 12 the height difference and 13 the target height. Rows 2 and 3 repeat the
  // targets for set 2.
  Type(p, 0, {{0, "A"}, {1, "B"}, {2, "0.0006"}, {3, "180.0000"}, {10, "100.002"}, {12, "1.200"}, {13, "1.60"}});
  Type(p, 1, {{0, "1.50"}, {1, "C"}, {2, "90.0012"}, {3, "270.0010"}, {10, "50.000"}, {12, "-0.500"}, {13, "1.50"}});
  Type(p, 2, {{2, "90.0000"}, {3, "270.0004"}, {10, "100.004"}, {12, "1.210"}});
  Type(p, 3, {{2, "180.0004"}, {3, "0.0004"}, {10, "50.010"}, {12, "-0.520"}});
  records::LegLog legs;
  ASSERT_TRUE(b.book.Compute(Dec(), legs));
  EXPECT_TRUE(msg.Messages().empty());
  EXPECT_EQ(b.book.m_bComputed, 1);
  struct Cell { int row, cell; const char* text; };
  // 2C is face left minus (face right − 180°). Row 0 gives 0°00'06" − 0°00'00" = 6"; row 2 gives
  // 90°00'00" − 90°00'04" = −4". The set angle is C's face mean less A's. Set 1 is 90°00'11" −
  // 0°00'03" = 90°00'08".
  for (const Cell& c : {Cell{0, 4, "6"}, Cell{1, 4, "2"}, Cell{2, 4, "-4"}, Cell{3, 4, "0"},
                        Cell{0, 5, " 90 00 05"},   // sets 90°00'08" and 90°00'02"
                        Cell{2, 1, "B"}, Cell{3, 1, "C"},  // names copied into set 2
                        Cell{0, 11, "100.003"}, Cell{1, 11, "50.005"},
                        Cell{0, 14, "1.1050"},     // (1.200 + 1.210)/2 + 1.50 − 1.60
                        Cell{1, 14, "-0.5100"}})   // (−0.500 − 0.520)/2 + 1.50 − 1.50
    EXPECT_EQ(p.Cell(c.row, c.cell), c.text) << "row " << c.row << " cell " << c.cell;
  // legs[0] and legs[1] go to B and C. legs[2] is B's height leg, whose length is the same reduced
  // distance, 100.003.
  ASSERT_EQ(legs.size(), 4u);
  EXPECT_EQ(legs[0].to, "B");
  EXPECT_EQ(legs[0].kind, records::kLegDistance);
  EXPECT_NEAR(legs[0].distance.ToDouble(), 100.003, 1e-9);
  EXPECT_NEAR(legs[0].length.ToDouble(), 100.003, 1e-9);
  EXPECT_EQ(legs[1].to, "C");
  EXPECT_EQ(legs[2].kind, records::kLegHeight);
  EXPECT_NEAR(legs[2].heightDiff.ToDouble(), 1.105, 1e-9);
  EXPECT_NEAR(legs[2].length.ToDouble(), 100.003, 1e-9);
  EXPECT_NEAR(legs[3].heightDiff.ToDouble(), -0.51, 1e-9);
}

// Set angles and means near 0°/360°: the face-right angle is taken within ±180° of
// the face-left one and the sets are averaged around the first.
TEST(TraverseBook, AnglesThroughZeroAverageAsDirections) {
  struct Case {
    const char* name;
    const char* set1[4];  // L1, R1, L2, R2
    const char* set2[4];  // "" = set not observed
    const char* mean;
  };
  // Case one: set 1 gives 359°59'58" and set 2 gives 0°00'04". The second is taken as 360°00'04"
  // around the first, the mean is 360°00'01", and it is written as 0°00'01". Case two: face right
  // 179°59'58" + 180° lies −0°00'02" from face left, so the faces average to 0. Case three:
  // 120°00'15" and 120°00'25" average plainly to 120°00'20".
  const Case cases[] = {
      {"sets 359°59'58\" and 0°00'04\"", {"0", "180", "359.5958", "179.5958"}, {"0", "180", "0.0004", "180.0004"},
       "  0 00 01"},
      {"faces 0°00'02\" and 359°59'58\" in one set", {"0", "180", "0.0002", "179.5958"}, {"", "", "", ""}, "  0 00 00"},
      {"away from 0° the plain mean", {"0", "180", "120.0010", "300.0020"}, {"90", "270", "210.0030", "30.0020"},
       "120 00 20"},
  };
  for (const Case& c : cases) {
    platform::FakeMessagePort msg;
    DxBook b(kDistanceDirect);
    auto& p = b.Page();
    Type(p, 0, {{0, "S"}, {1, "B"}, {2, c.set1[0]}, {3, c.set1[1]}});
    Type(p, 1, {{1, "F"}, {2, c.set1[2]}, {3, c.set1[3]}});
    // Empty texts leave set 2 untyped. The second case shows Compute then succeeds, treating the
    // set as not observed rather than incomplete.
    Type(p, 2, {{2, c.set2[0]}, {3, c.set2[1]}});
    Type(p, 3, {{2, c.set2[2]}, {3, c.set2[3]}});
    records::LegLog legs;
    ASSERT_TRUE(b.book.Compute(Dec(), legs)) << c.name;
    EXPECT_EQ(p.Cell(0, 5), c.mean) << c.name;
  }
}

TEST(TraverseBook, VerticalAnglesAndReducedDistances) {
  const double alpha = 5 * kDeg;
  // Neither k nor twoR is set on the book, so the expected values hold only while the book's reset
  // refraction and 2R equal them.
  const double k = 0.14, twoR = 12742029.4;
  struct Case {
    const char* name;
    int type;
    int from90;
    double edmConst, edmScale;
    const char* angle;  // cell 9 of the first target
    double D;           // expected horizontal distance from the independent formula
  };
  const double S = 100.0;
  // Slope: S' = S(1 + scale) + const, D = S' cos(α + S' cos α (1 − k) / 2R).
  const double S1 = S * (1 + 20e-6) + 0.010;
  // S1 = 100 × 1.00002 + 0.010 = 100.012. The slope case applies the EDM constant and scale before
  // reducing by the angle.
  const double slopeD = S1 * std::cos(alpha + S1 * std::cos(alpha) * (1 - k) / twoR);
  // Stadia expects S cos²α with no constant or scale, even though both are set. The third case
  // flips only the sign of α, which cos² hides, so its distance agrees and only cell 9 and the
  // height show the sign.
  const Case cases[] = {
      {"slope, 90 − face left", kDistanceSlope, 1, 0.010, 20e-6, "  5 00 00", slopeD},
      {"stadia ignores the EDM constants", kDistanceStadia, 1, 0.010, 20e-6, "  5 00 00",
       S * std::cos(alpha) * std::cos(alpha)},
      {"face left − 90 negates", kDistanceStadia, 0, 0, 0, "-  5 00 00",
       S * std::cos(alpha) * std::cos(alpha)},
  };
  for (const Case& c : cases) {
    platform::FakeMessagePort msg;
    DxBook b(c.type, 1);
    b.book.m_bVerticalFrom90 = c.from90;
    b.book.m_dEdmConstant = c.edmConst;
    b.book.m_dEdmScale = c.edmScale;
    auto& p = b.Page();
    // Vertical faces 85° and 275° in cells 6 and 7 give index error 0 and a 5° angle.
    Type(p, 0, {{0, "A"}, {1, "B"}, {6, "85.0000"}, {7, "275.0000"}, {10, "100.0"}, {13, "1.60"}});
    Type(p, 1, {{0, "1.50"}, {1, "C"}, {6, "95.0010"}, {7, "265.0000"}, {10, "123.45678"}, {13, "1.50"}});
    records::LegLog legs;
    // One distance decimal applies to the first target's cell 11, which is compared with the
    // expected D printed by %.1f.
    ASSERT_TRUE(b.book.Compute(Dec(0, 1, 4), legs)) << c.name;
    EXPECT_EQ(p.Cell(0, 8), "0") << c.name;
    EXPECT_EQ(p.Cell(1, 8), "5") << c.name;  // (95°00'10" + 265° − 360°)/2
    EXPECT_EQ(p.Cell(0, 9), c.angle) << c.name;
    EXPECT_NEAR(legs.at(0).distance.ToDouble(), c.D, 1e-9) << c.name;
    char first[32];
    std::snprintf(first, sizeof first, "%.1f", c.D);
    EXPECT_EQ(p.Cell(0, 11), first) << c.name;  // distance decimals for the first target
    // The second target is written with three decimals whatever the setting.
    EXPECT_EQ(p.Cell(1, 11).size() - p.Cell(1, 11).find('.'), 4u) << c.name;
    // h from the chosen angle: D tan α + (1 − k) D² / 2R + i − v (stadia form).
    if (c.type == kDistanceStadia) {
      // With from90 off the angle is negated, so the expected height uses −α. Here i = 1.50 comes
      // from row 1 cell 0 and v = 1.60 from row 0 cell 13.
      const double a = c.from90 ? alpha : -alpha;
      const double h = c.D * std::tan(a) + (1 - k) * c.D * c.D / twoR + 1.50 - 1.60;
      EXPECT_NEAR(legs.at(1).heightDiff.ToDouble(), h, 1e-9) << c.name;
    }
  }
}

// A level sight reduces nothing: the stadia mean is the distance, rounded once (the
// mean 100.35 of two sets at one decimal is 100.4, a half to even). And a vertical
// angle that shows zero has no sign, like every other figure of the book.
TEST(TraverseBook, LevelSightsAndAnglesThatShowZero) {
  struct Case {
    const char* name;
    int from90;
    const char* vl1;
    const char* vr1;
    const char* vl2;
    const char* vr2;
    const char* angle;     // cell 9 of the first target
    const char* distance;  // cell 11, one decimal
  };
  // The stadia readings 100.3 and 100.4 of the two sets average exactly to 100.35; at one decimal
  // the even digit gives 100.4. In the +0.5″ case the faces give (270°00'01" − 90° − 180°)/2 =
  // 0.5″ with set 2 level, and the written figure rounds to zero with no minus.
  const Case cases[] = {
      {"level both sets", 1, "90.0000", "270.0000", "90.0000", "270.0000", "  0 00 00", "100.4"},
      {"+0.5\" shows zero", 1, "90.0000", "270.0001", "90.0000", "270.0000", "  0 00 00", nullptr},
      {"-0.5\" shows zero", 1, "90.0001", "270.0000", "90.0000", "270.0000", "  0 00 00", nullptr},
      {"-0.5\" negated shows zero", 0, "90.0000", "270.0001", "90.0000", "270.0000", "  0 00 00", nullptr},
      {"-1\" keeps its sign", 1, "90.0001", "269.5959", "90.0001", "269.5959", "-  0 00 01", nullptr},
  };
  for (const Case& c : cases) {
    platform::FakeMessagePort msg;
    DxBook b(kDistanceStadia);
    b.book.m_bVerticalFrom90 = c.from90;
    auto& p = b.Page();
    Type(p, 0, {{0, "A"}, {1, "B"}, {6, c.vl1}, {7, c.vr1}, {10, "100.3"}, {13, "1.50"}});
    Type(p, 1, {{0, "1.50"}, {1, "C"}});
    Type(p, 2, {{6, c.vl2}, {7, c.vr2}, {10, "100.4"}});
    records::LegLog legs;
    ASSERT_TRUE(b.book.Compute(Dec(0, 1, 4), legs)) << c.name;
    EXPECT_EQ(p.Cell(0, 9), c.angle) << c.name;
    // Only the level case checks the distance; the other cases vary the vertical faces alone.
    if (!c.distance) continue;
    EXPECT_EQ(p.Cell(0, 11), c.distance) << c.name;
    ASSERT_FALSE(legs.empty()) << c.name;
    // The leg keeps the unrounded mean 100.35 while the cell shows 100.4.
    EXPECT_EQ(legs[0].distance, records::ExactNumber("100.35")) << c.name;
  }
}

TEST(TraverseBook, StopsAtTheFirstIncompleteStation) {
  struct Case {
    const char* name;
    records_test::Typed row0, row1, row2, row3;
    const char* message;
  };
  // Each case leaves the station short. The first lacks target C on row 1. The second has only A's
  // face left in set 2. The third has a vertical face left with no face right.
  const Case cases[] = {
      {"target missing", {{0, "A"}, {1, "B"}}, {}, {}, {}, "导线记录第1页 A　测站的目标点不能为空！"},
      {"set 2 horizontal incomplete",
       {{0, "A"}, {1, "B"}, {2, "0"}, {3, "180"}},
       {{1, "C"}, {2, "90"}, {3, "270"}},
       {{2, "10"}},
       {},
       "导线记录第1页 A 测站的第2测回数据不全"},
      {"vertical face right missing",
       {{0, "A"}, {1, "B"}, {6, "85"}},
       {{1, "C"}},
       {},
       {},
       "导线记录第1页 A 测站的垂直角第1测回数据不全"},
  };
  for (const Case& c : cases) {
    platform::FakeMessagePort msg;
    DxBook b(kDistanceSlope);
    auto& p = b.Page();
    Type(p, 0, c.row0);
    Type(p, 1, c.row1);
    Type(p, 2, c.row2);
    Type(p, 3, c.row3);
    records::LegLog legs;
    // A short station must make Compute return false, leave m_bComputed at 0 and raise exactly one
    // message naming the page and station.
    EXPECT_FALSE(b.book.Compute(Dec(), legs)) << c.name;
    EXPECT_EQ(b.book.m_bComputed, 0);
    ASSERT_EQ(msg.Messages().size(), 1u) << c.name;
    EXPECT_EQ(msg.Messages()[0], c.message);
  }
}

TEST(TraverseBook, SkipsNamelessStationsAndUnobservedSets) {
  platform::FakeMessagePort msg;
  DxBook b(kDistanceDirect);
  auto& p = b.Page();
  // Block 1: no station name, readings ignored. Block 2: set 2 empty; no instrument height.
  Type(p, 0, {{1, "B"}, {2, "0"}, {3, "180"}, {10, "5"}});
  Type(p, 1, {{1, "C"}, {2, "10"}});
  // With two sets a station block spans four rows (two targets per set), so P's block starts at
  // row 4.
  Type(p, 4, {{0, "P"}, {1, "Q"}, {2, "0"}, {3, "180.0002"}, {10, "80.000"}, {12, "0.5"}, {13, "1"}});
  Type(p, 5, {{1, "R"}, {2, "30.1000"}, {3, "210.1004"}});
  records::LegLog legs;
  ASSERT_TRUE(b.book.Compute(Dec(), legs));
  EXPECT_TRUE(msg.Messages().empty());
  EXPECT_EQ(p.Cell(0, 5), "");
  // Q averages 0°00'01" and R averages (30°10'00" + 30°10'04")/2 = 30°10'02", so the set angle is
  // 30°10'01". The empty set 2 does not enter the mean.
  EXPECT_EQ(p.Cell(4, 5), " 30 10 01");
  EXPECT_EQ(p.Cell(4, 14), "");  // no instrument height: no height difference
  // Only Q has a distance, and no height leg is made without the instrument height, which leaves
  // one distance leg from P.
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0].from, "P");
  EXPECT_EQ(legs[0].kind, records::kLegDistance);
}

// ---- horizontal-angle book ----------------------------------------------------------

struct AngleBook {
  CShpjShb book;
  // The setup mirrors DxBook: the set count is chosen, then a single page sits at index 0 for
  // Page().
  explicit AngleBook(int sets) {
    book.Reset();
    book.m_nSets = sets;
    book.m_arrPages.clear();
    book.AddPage();
  }
  CShpjShb::CPage& Page() { return book.m_arrPages[0]; }
};

TEST(AngleBook, OneSetStation) {
  platform::FakeMessagePort msg;
  AngleBook b(1);
  auto& p = b.Page();
  Type(p, 0, {{0, "O"}, {1, "A"}, {2, "0"}, {3, "180.0010"}});
  Type(p, 1, {{1, "B"}, {2, "90"}, {3, "270.0020"}});
  ASSERT_TRUE(b.book.Compute(Dec()));
  // 2C is 0° − (180°00'10" − 180°) = −10" and 90° − 90°00'20" = −20". Directions subtract A's face
  // mean 0°00'05", so B's 90°00'10" becomes 90°00'05". With one set that is also the mean angle.
  EXPECT_EQ(p.Cell(0, 4), "-10");
  EXPECT_EQ(p.Cell(1, 4), "-20");
  EXPECT_EQ(p.Cell(0, 5), "  0 00 00");
  EXPECT_EQ(p.Cell(1, 5), " 90 00 05");
  EXPECT_EQ(p.Cell(0, 6), " 90 00 05");
}

// Three sets with the circle set at 0°, 60° and 120°; set angles 45°30'10", 09", 07".
TEST(AngleBook, ThreeSetsAtZeroSixtyAndOneTwenty) {
  struct Case { int decimals; const char* mean; const char* twoC0; };
  // The set angles 10″, 9″ and 7″ sum to 26″, and 26/3 = 8.67″. That writes 09 with no decimals
  // and 08.7 with one, and row 0's 2C (0 − 6″) gains the decimal place too.
  for (const Case& c : {Case{0, " 45 30 09", "-6"}, Case{1, " 45 30 08.7", "-6.0"}}) {
    platform::FakeMessagePort msg;
    AngleBook b(3);
    auto& p = b.Page();
    Type(p, 0, {{0, "O"}, {1, "A"}, {2, "0"}, {3, "180.0006"}});
    Type(p, 1, {{1, "B"}, {2, "45.3012"}, {3, "225.3014"}});
    Type(p, 2, {{2, "60"}, {3, "240.0002"}});
    Type(p, 3, {{2, "105.3010"}, {3, "285.3010"}});
    Type(p, 4, {{2, "120"}, {3, "300"}});
    Type(p, 5, {{2, "165.3006"}, {3, "345.3008"}});
    ASSERT_TRUE(b.book.Compute(Dec(c.decimals)));
    EXPECT_EQ(p.Cell(0, 6), c.mean);
    EXPECT_EQ(p.Cell(0, 4), c.twoC0);
    // Rows 2–5 are typed without target names; Compute copies A and B into them in turn.
    for (int r = 2; r < 6; ++r) EXPECT_EQ(p.Cell(r, 1), r % 2 == 0 ? "A" : "B") << r;
  }
}

TEST(AngleBook, TwoCWrapsAndTargetsThroughZero) {
  platform::FakeMessagePort msg;
  AngleBook b(1);
  auto& p = b.Page();
  // 2C of 359°59'58" against 180°00'02" is −4"; the second target lies past 360°.
  Type(p, 0, {{0, "O"}, {1, "A"}, {2, "359.5958"}, {3, "180.0002"}});
  Type(p, 1, {{1, "B"}, {2, "10.0000"}, {3, "190.0004"}});
  ASSERT_TRUE(b.book.Compute(Dec()));
  // Face right 180°00'02" less 180° is 0°00'02". Taken within ±180°, 2C is 359°59'58" − 0°00'02" =
  // −4". A's direction averages to 0°, and B's (10°00'00" + 10°00'04")/2 = 10°00'02" is the angle.
  EXPECT_EQ(p.Cell(0, 4), "-4");
  EXPECT_EQ(p.Cell(1, 4), "-4");
  EXPECT_EQ(p.Cell(0, 6), " 10 00 02");
}

TEST(AngleBook, IncompleteSetStops) {
  platform::FakeMessagePort msg;
  AngleBook b(2);
  auto& p = b.Page();
  Type(p, 0, {{0, "O"}, {1, "A"}, {2, "0"}, {3, "180"}});
  Type(p, 1, {{1, "B"}, {2, "90"}, {3, "270"}});
  // Two sets are expected but only rows 0–1 are typed, so the station is incomplete.
  EXPECT_FALSE(b.book.Compute(Dec()));
  ASSERT_EQ(msg.Messages().size(), 1u);
  EXPECT_EQ(msg.Messages()[0], "水平角记录第1页 O　测站的数据不全！");
}

}  // namespace
