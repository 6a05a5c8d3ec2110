// The figures every book rounds: a mean of two sets, a half of two faces, a staff
// check often lands on a half of the last digit read. The books keep it an exact half
// and round it to the even digit, as on the paper form (35.5″ -> 36″, 36.5″ -> 36″),
// whatever binary noise the same sum would carry.
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake_ports.h"
#include "records/dx_shb.h"
#include "records/shpj_shb.h"
#include "records/shzh_shb.h"
#include "tests/records/book_fixture.h"

namespace {

using records_test::Type;
using records_test::Typed;

// A page cell and the text expected in it.
struct Want {
  int row, cell;
  const char* text;
};

// One case fits any of the three books. The type and decimals fields are read per book, and rows
// are typed from row 0 in order.
struct BookCase {
  const char* name;
  int type;  // 距离类型 (traverse book) or levelling mode
  int sets;
  int decimals;  // angle decimals (angle books) or height decimals (levelling)
  std::vector<Typed> rows;
  std::vector<Want> want;
};

// Rows are typed first and the message port is made before Compute. The book type picks the
// Compute overload and where c.decimals goes: angle decimals for the two angle books, height
// decimals for levelling.
template <class Book>
void Check(Book& book, const BookCase& c, bool ok) {
  for (std::size_t r = 0; r < c.rows.size(); ++r) Type(book.m_arrPages[0], static_cast<int>(r), c.rows[r]);
  platform::FakeMessagePort msg;
  records::LegLog legs;
  bool computed = false;
  if constexpr (std::is_same_v<Book, CShpjShb>)
    computed = book.Compute({c.decimals, 3, 4});
  else if constexpr (std::is_same_v<Book, CShzhShb>)
    computed = book.Compute({0, 3, c.decimals}, legs);
  else
    computed = book.Compute({c.decimals, 3, 4}, legs);
  // An ASSERT ends only this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE so a failed
  // Compute also stops their loop.
  ASSERT_EQ(computed, ok) << c.name;
  EXPECT_TRUE(msg.Messages().empty()) << c.name;
  for (const Want& w : c.want)
    EXPECT_EQ(book.m_arrPages[0].Cell(w.row, w.cell), w.text) << c.name << ": row " << w.row << " cell " << w.cell;
}

// Traverse book: set angles, their mean (row 0, cell 5), 2C (cell 4), index error
// (cell 8), vertical angle (cell 9), mean distance (cell 11) and height (cell 14).
TEST(BookRounding, TraverseBookHalvesRoundToEven) {
  // First case: set 1 is 95°12'37" − 0°00'02" = 95°12'35" and set 2 is 185°12'47" − 90°00'11" =
  // 95°12'36". Their 35.5″ mean goes to the even 36, and the 2C values −4, −6, −2 and −4 involve
  // no half. In the one-decimal case both 2C values are 0.25″ → 0.2. Set 1 is 35.325″ − 0.125″ =
  // 35.2″, set 2 is 35.3″, and the 35.25″ mean → 35.2.
  const BookCase cases[] = {
      {"sets 95°12′35″ and 95°12′36″: mean 35.5″", kDistanceDirect, 2, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0.0000"}, {3, "180.0004"}},
        {{1, "B"}, {2, "95.1234"}, {3, "275.1240"}},
        {{2, "90.0010"}, {3, "270.0012"}},
        {{2, "185.1245"}, {3, "5.1249"}}},
       {{0, 5, " 95 12 36"}, {0, 4, "-4"}, {1, 4, "-6"}, {2, 4, "-2"}, {3, 4, "-4"}}},
      {"sets 10°00′00″ and 10°00′01″: mean 00.5″", kDistanceDirect, 2, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0.0000"}, {3, "180.0000"}},
        {{1, "B"}, {2, "10.0000"}, {3, "190.0000"}},
        {{2, "90.0000"}, {3, "270.0000"}},
        {{2, "100.0001"}, {3, "280.0001"}}},
       {{0, 5, " 10 00 00"}}},
      {"sets 36″ and 37″: mean 36.5″", kDistanceDirect, 2, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0.0000"}, {3, "180.0000"}},
        {{1, "B"}, {2, "95.1236"}, {3, "275.1236"}},
        {{2, "90.0000"}, {3, "270.0000"}},
        {{2, "185.1237"}, {3, "5.1237"}}},
       {{0, 5, " 95 12 36"}}},
      {"one decimal: sets 35.2″ and 35.3″, 2C 0.25″", kDistanceDirect, 2, 1,
       {{{0, "P1"}, {1, "A"}, {2, "0 00 00.25"}, {3, "180 00 00"}},
        {{1, "B"}, {2, "95 12 35.45"}, {3, "275 12 35.2"}},
        {{2, "90 00 00"}, {3, "270 00 00"}},
        {{2, "185 12 35.3"}, {3, "5 12 35.3"}}},
       {{0, 5, " 95 12 35.2"}, {0, 4, "0.2"}, {1, 4, "0.2"}}},
      {"one face 2C of 1.5″ and 2.5″", kDistanceDirect, 1, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0 00 01.5"}, {3, "180 00 00"}},
        {{1, "B"}, {2, "90 00 02.5"}, {3, "270 00 00"}}},
       {{0, 4, "2"}, {1, 4, "2"}}},
      {"mean distances 100.0035 and 50.0025 m, mean height 1.20015 m", kDistanceDirect, 2, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0.0000"}, {3, "180.0000"}, {10, "100.002"}, {12, "1.2001"}, {13, "1.50"}},
        {{0, "1.50"}, {1, "B"}, {2, "90.0000"}, {3, "270.0000"}, {10, "50.001"}},
        {{10, "100.005"}, {12, "1.2002"}},
        {{10, "50.004"}}},
       {{0, 11, "100.004"}, {1, 11, "50.002"}, {0, 14, "1.2002"}}},
      {"index error 0.5″ and 1.5″, vertical angle 5°00′00.5″", kDistanceStadia, 1, 0,
       {{{0, "P1"}, {1, "A"}, {6, "85 00 00"}, {7, "275 00 01"}},
        {{1, "B"}, {6, "85 00 00"}, {7, "275 00 03"}}},
       {{0, 8, "0"}, {1, 8, "2"}, {0, 9, "  5 00 00"}, {1, 9, "  5 00 02"}}},
      {"vertical angles of two sets 5°00′00″ and 5°00′01″, face left − 90", kDistanceSlope, 2, 0,
       {{{0, "P1"}, {1, "A"}, {6, "85 00 00"}, {7, "275 00 00"}},
        {{1, "B"}},
        {{6, "84 59 59"}, {7, "275 00 01"}},
        {}},
       {{0, 9, "  5 00 00"}}},
  };
  // Distances (100.002 + 100.005)/2 = 100.0035 → 100.004 and 50.0025 → 50.002. The height 1.20015
  // + 1.50 − 1.50 → 1.2002. The index errors (85° + 275°00'01" − 360°)/2 = 0.5″ → 0 and 1.5″ → 2.
  // The vertical angles 5°00'00.5″ → 00 and 5°00'01.5″ → 02.
  for (const BookCase& c : cases) {
    CDxShb book;
    book.Reset();
    book.m_nDistanceType = c.type;
    book.m_nSets = c.sets;
    book.m_arrPages.clear();
    book.AddPage();
    ASSERT_NO_FATAL_FAILURE(Check(book, c, true));
  }
}

// Horizontal-angle book: direction values (cell 5) and the mean angle (row 0, cell 6).
TEST(BookRounding, AngleBookHalvesRoundToEven) {
  // Row 1's direction (90° + 90°00'01")/2 = 90°00'00.5″ shows 00. The second case writes per-set
  // angles 35 and 36 on rows 1 and 3 and rounds their 35.5″ mean to 36. The three-set mean 5/3″ =
  // 1.67″ is no half and writes 02. One decimal turns (35.2 + 35.3)/2 = 35.25″ into 35.2.
  const BookCase cases[] = {
      {"set angle 90°00′00.5″", 0, 1, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0.0000"}, {3, "180.0000"}}, {{1, "B"}, {2, "90.0000"}, {3, "270.0001"}}},
       {{1, 5, " 90 00 00"}, {0, 6, " 90 00 00"}}},
      {"set angles 95°12′35″ and 95°12′36″", 0, 2, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0.0000"}, {3, "180.0004"}},
        {{1, "B"}, {2, "95.1234"}, {3, "275.1240"}},
        {{2, "90.0010"}, {3, "270.0012"}},
        {{2, "185.1245"}, {3, "5.1249"}}},
       {{1, 5, " 95 12 35"}, {3, 5, " 95 12 36"}, {0, 6, " 95 12 36"}}},
      {"three sets 1″, 2″, 2″ apart: mean 1.666…″", 0, 3, 0,
       {{{0, "P1"}, {1, "A"}, {2, "0.0000"}, {3, "180.0000"}},
        {{1, "B"}, {2, "45.0001"}, {3, "225.0001"}},
        {{2, "60.0000"}, {3, "240.0000"}},
        {{2, "105.0002"}, {3, "285.0002"}},
        {{2, "120.0000"}, {3, "300.0000"}},
        {{2, "165.0002"}, {3, "345.0002"}}},
       {{0, 6, " 45 00 02"}}},
      {"one decimal: set angle 35.25″", 0, 1, 1,
       {{{0, "P1"}, {1, "A"}, {2, "0 00 00"}, {3, "180 00 00"}},
        {{1, "B"}, {2, "95 12 35.2"}, {3, "275 12 35.3"}}},
       {{1, 5, " 95 12 35.2"}, {0, 6, " 95 12 35.2"}}},
  };
  for (const BookCase& c : cases) {
    CShpjShb book;
    book.Reset();
    book.m_nSets = c.sets;
    book.m_arrPages.clear();
    book.AddPage();
    ASSERT_NO_FATAL_FAILURE(Check(book, c, true));
  }
}

// Levelling book, modes 0 and 2: sight distances (row 2, cells 2 and 3), staff checks
// (cell 8) and the mean height difference (row 2, cell 9).
TEST(BookRounding, LevellingBookHalvesRoundToEven) {
  // The omit and doubled flags are turned on only by the precise case.
  struct LevelCase {
    BookCase c;
    bool omit, doubled;
  };
  // First case: sight distances are row 0 minus row 1 of cells 2 and 3, times 100, giving 19.45 →
  // 19.4 and 20.0. Face differences 1.5234 − 0.6911 = 0.8323 and 6.2104 − 5.3780 = 0.8324 have
  // mean 0.83235 → +0.8324. The third case's 0.8324 and 0.8325 have mean 0.83245, also +0.8324.
  const LevelCase cases[] = {
      {{"typed metres to 0.1 mm: mean 0.83235 m, distance 19.45 m", kLevelDoubleScale, 0, 4,
        {{{0, "1"}, {1, "A"}, {2, "1.5235"}, {3, "1.4000"}, {6, "1.5234"}, {7, "6.2104"}},
         {{1, "B"}, {2, "1.3290"}, {3, "1.2000"}, {6, "0.6911"}, {7, "5.3780"}}},
        {{2, 2, "19.4"}, {2, 3, "20.0"}, {0, 8, "  +0"}, {1, 8, "  +0"}, {2, 9, "+0.8324"}}},
       false, false},
      {{"typed metres: staff checks 0.5 and 1.5 mm", kLevelDoubleScale, 0, 4,
        {{{0, "1"}, {1, "A"}, {2, "1.600"}, {3, "1.500"}, {6, "1.5235"}, {7, "6.2100"}},
         {{1, "B"}, {2, "1.400"}, {3, "1.300"}, {6, "0.6915"}, {7, "5.3770"}}},
        {{0, 8, "  +0"}, {1, 8, "  +2"}}},
       false, false},
      {{"typed metres: mean 0.83245 m", kLevelDoubleScale, 0, 4,
        {{{0, "1"}, {1, "A"}, {2, "1.600"}, {3, "1.500"}, {6, "1.5235"}, {7, "6.2105"}},
         {{1, "B"}, {2, "1.400"}, {3, "1.300"}, {6, "0.6911"}, {7, "5.3780"}}},
        {{2, 9, "+0.8324"}}},
       false, false},
      {{"precise, doubled, omitted point: sight 9.75 m", kLevelPrecise, 0, 4,
        {{{0, "1"}, {1, "A"}, {2, "301"}, {3, "300"}, {6, "148520"}, {7, "450070"}},
         {{1, "B"}, {2, "106"}, {3, "200"}, {6, "60000"}, {7, "361550"}}},
        {{2, 2, "9.8"}}},
       true, true},
  };
  // Each case builds its own book, so the precise case's flags do not carry into another case.
  for (const LevelCase& lc : cases) {
    CShzhShb book;
    book.Reset();
    book.m_nLevellingMode = lc.c.type;
    book.m_bOmitDecimalPoint = lc.omit;
    book.m_bDoubledReadings = lc.doubled;
    book.m_arrPages.clear();
    book.AddPage();
    ASSERT_NO_FATAL_FAILURE(Check(book, lc.c, true));
  }
}

// Single face: the height difference of a set-up with the height decimals.
TEST(BookRounding, SingleFaceDifferenceRoundsToEven) {
  // At three height decimals, 1.5236 − 0.6911 = 0.8325 → 0.832 and 1.5246 − 0.6911 = 0.8335 →
  // 0.834, each to the even digit.
  const BookCase c{"0.8325 and 0.8335 m with three decimals", kLevelSingleFace, 0, 3,
                   {{{0, "A"}, {1, "B"}, {2, "1.5236"}, {3, "0.6911"}},
                    {{0, "B"}, {1, "C"}, {2, "1.5246"}, {3, "0.6911"}}},
                   {{0, 4, "+0.832"}, {1, 4, "+0.834"}}};
  CShzhShb book;
  book.Reset();
  book.m_nLevellingMode = kLevelSingleFace;
  book.m_arrPages.clear();
  book.AddPage();
  ASSERT_NO_FATAL_FAILURE(Check(book, c, true));
}

}  // namespace
