// χ² quantiles against printed tables (Abramowitz & Stegun, table 26.8; NIST/SEMATECH
// e-Handbook, 1.3.6.7.4), the bounds of the global test at 95 %.
#include <gtest/gtest.h>

#include <cmath>

#include "survey/statistics.h"

TEST(ChiSquareQuantileTest, AgreesWithPrintedTables) {
  struct Case {
    int f;
    double p, value;
  };
  const Case cases[] = {
      {1, 0.025, 0.000982}, {1, 0.975, 5.024},   {2, 0.025, 0.050636}, {2, 0.975, 7.378},
      {10, 0.025, 3.247},   {10, 0.975, 20.483}, {30, 0.025, 16.791}, {30, 0.975, 46.979},
      {100, 0.025, 74.222}, {100, 0.975, 129.561},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "f=" << c.f << " p=" << c.p);
    EXPECT_NEAR(survey::ChiSquareQuantile(c.p, c.f), c.value, 6e-4 * c.value + 1e-6);
  }
}

TEST(ChiSquareQuantileTest, LargeFreedomAndRefusedArguments) {
  // The bounds of χ²(f)/f close in on 1 as 1 ± 1.96·√(2/f).
  const int f = 400000;
  EXPECT_NEAR(survey::ChiSquareQuantile(0.975, f) / f, 1 + 1.959964 * std::sqrt(2.0 / f), 1e-5);
  EXPECT_NEAR(survey::ChiSquareQuantile(0.025, f) / f, 1 - 1.959964 * std::sqrt(2.0 / f), 1e-5);
  EXPECT_TRUE(std::isnan(survey::ChiSquareQuantile(0.5, 0)));
  EXPECT_TRUE(std::isnan(survey::ChiSquareQuantile(0.0, 5)));
  EXPECT_TRUE(std::isnan(survey::ChiSquareQuantile(1.0, 5)));
}
