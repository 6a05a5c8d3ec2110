// The exact figures the books compute with: read as typed, rounded once, a half to even.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "records/exact.h"
#include "survey/format.h"

namespace {

using records::Ratio;

TEST(ExactFigures, NumbersReadAsTypedAndWrittenRoundedHalfToEven) {
  struct Case {
    const char* typed;
    int decimals;
    const char* fixed;
    const char* signedText;
  };
  const Case cases[] = {
      {"0.8325", 3, "0.832", "+0.832"},   {"0.8335", 3, "0.834", "+0.834"},  {"-0.8325", 3, "-0.832", "-0.832"},
      {"100.0035", 3, "100.004", "+100.004"}, {"2.5", 0, "2", "+2"},        {"-0.5", 0, "0", "+0"},
      {"-0.0004", 3, "0.000", "+0.000"},  {"0.00049", 3, "0.000", "+0.000"}, {"0.00051", 3, "0.001", "+0.001"},
      {" １．２５ ", 1, "1.2", "+1.2"},   {"+3.75", 1, "3.8", "+3.8"},       {"1523", 0, "1523", "+1523"},
      {"1.5e2", 0, "150", "+150"},        {"abc", 2, "0.00", "+0.00"},       {"", 1, "0.0", "+0.0"},
      {"0.1234567891", 9, "0.123456789", "+0.123456789"},  // beyond nine decimals: through the double
  };
  for (const Case& c : cases) {
    const Ratio v = records::ExactNumber(c.typed);
    EXPECT_EQ(records::FixedText(v, c.decimals), c.fixed) << c.typed;
    EXPECT_EQ(records::SignedFixedText(v, c.decimals), c.signedText) << c.typed;
  }
  EXPECT_EQ(records::SignedFixedText(Ratio(0), 0, 4), "  +0");
  EXPECT_EQ(records::TrimmedText(records::ExactNumber("0.8320")), "0.832");
  EXPECT_EQ(records::TrimmedText(records::ExactNumber("-12.000")), "-12");
  EXPECT_EQ(records::TrimmedText(records::ExactNumber("0.0000005")), "0");
  EXPECT_EQ(records::TrimmedText(records::ExactNumber("0.0000015")), "0.000002");
  // Sums of decimals are exact: 0.1 + 0.2 is 0.3, and a third stays a third.
  EXPECT_EQ(records::ExactNumber("0.1") + records::ExactNumber("0.2"), records::ExactNumber("0.3"));
  EXPECT_EQ(records::FixedText(Ratio(1) / Ratio(3), 15), "0.333333333333333");
  EXPECT_EQ(records::ExactSetting(301550.0), Ratio(301550));
  EXPECT_EQ(records::ExactSetting(2e-6), records::ExactNumber("0.000002"));
}

TEST(ExactFigures, AnglesWrittenWithTheCarries) {
  constexpr long long s = records::kMicro, m = 60 * s, d = 3600 * s;
  struct Case {
    Ratio micro;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {Ratio(95 * d + 12 * m + 35 * s + s / 2), 0, " 95 12 36"},
      {Ratio(95 * d + 12 * m + 36 * s + s / 2), 0, " 95 12 36"},
      {Ratio(95 * d + 12 * m + 35 * s + s / 4), 1, " 95 12 35.2"},
      {Ratio(95 * d + 12 * m + 35 * s + 3 * s / 4), 1, " 95 12 35.8"},
      {Ratio(5 * d + 7 * m + 30 * s), 1, "  5 07 30.0"},
      {Ratio(59 * m + 59 * s + s / 2), 0, "  1 00 00"},         // 59.5″ rounds to 60: minute and degree carry
      {Ratio(359 * d + 59 * m + 59 * s + s / 2), 0, "  0 00 00"},
      {Ratio(-(1 * s)), 0, "359 59 59"},                        // folded, no sign
      {Ratio(10 * d + 30 * s), -1, " 10 00"},                   // the minute form, 30″ a half: to even
      {Ratio(10 * d + m + 30 * s), -1, " 10 02"},
      {Ratio::Of(5 * s, 3), 2, "  0 00 01.67"},
  };
  for (const Case& c : cases) EXPECT_EQ(records::AngleText(c.micro, c.decimals), c.text) << c.text;
  EXPECT_EQ(records::SecondsText(Ratio(-5 * s / 2), 0), "-2");
  EXPECT_EQ(records::SecondsText(Ratio(-s / 2), 0), "0");
  EXPECT_EQ(records::SecondsText(Ratio(-s / 2), 1), "-0.5");
}

// A damaged job can hold figures no field book has: they go on through their
// doubles, with no overflow (the sanitizer run would stop on one).
TEST(ExactFigures, FiguresBeyondTheExactRangeStayDefined) {
  const Ratio big = records::ExactNumber("999999999.999999999");
  const Ratio tiny = records::ExactNumber("0.000000001");
  Ratio v = big;
  for (int k = 0; k < 6; ++k) v = v * big + tiny;
  EXPECT_FALSE(records::FixedText(v, 15).empty());
  EXPECT_FALSE(records::AngleText(v, 2).empty());
  EXPECT_TRUE(records::ExactNumber("1") < v);
  EXPECT_EQ(records::FixedText(big + tiny, 9), "1000000000.000000000");
}

// A figure the books compute in floating point (a trigonometric distance) is taken
// at its exact binary value: rounded once it reads as "%.*f" of the double, so the
// page and the summary agree with what the double would show.
TEST(ExactFigures, DoublesTakenAtTheirExactBinaryValue) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::ldexp(mantissa(rng), static_cast<int>(rng() % 40) - 20);
    const int decimals = static_cast<int>(rng() % 10);
    EXPECT_EQ(records::FixedText(records::ExactBinary(v), decimals), survey::FormatNumber(v, decimals)) << v;
  }
  EXPECT_EQ(records::ExactBinary(0.375), Ratio::Of(3, 8));
  EXPECT_EQ(records::ExactBinary(-1536.0), Ratio(-1536));
  EXPECT_EQ(records::FixedText(records::ExactBinary(100.35), 1), "100.3");  // 100.34999...
  EXPECT_EQ(records::FixedText(records::ExactBinary(1e-30), 3), "0.000");   // beyond 128 bits
}

}  // namespace
