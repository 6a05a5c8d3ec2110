#pragma once
// Quantiles of the distributions the statistical tests of an adjustment need.
//
// What: the p-quantile of the χ² distribution with f degrees of freedom, taken
// from Boost.Math (boost::math::chi_squared, inverse regularised incomplete gamma
// function), accurate to a few units in the last place for f from 1 to well past
// a million; and the figures of Baarda's data snooping (Baarda, "A testing
// procedure for use in geodetic networks", 1968): the critical value of the
// standardised residual and the non-centrality δ0 that sizes the minimal
// detectable bias.
namespace survey {

// χ²_p(f): the value below which a χ²(f) variable falls with probability p.
// NaN for f < 1 or p outside (0, 1).
double ChiSquareQuantile(double p, int f);

// Two-sided critical value of a standard normal figure at α0 = 0.1 %.
inline constexpr double kSnoopingCritical = 3.29;
// Non-centrality for α0 = 0.1 % (two-sided) and a power β = 80 %.
inline constexpr double kSnoopingDelta0 = 4.13;
// A redundancy number below this leaves an observation practically unchecked.
inline constexpr double kUncheckedRedundancy = 0.001;

}  // namespace survey
