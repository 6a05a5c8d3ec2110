/*
 * Computes the p-quantile of χ²(f) with Boost.Math. Inputs outside its domain are turned away
 * first, and Boost is told to ignore its own errors.
 */
#include "survey/statistics.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/policies/policy.hpp>
#include <cmath>
#include <limits>

namespace survey {

double ChiSquareQuantile(double p, int f) {
  // The comparisons are negated so that a NaN p also gives NaN. Every comparison with NaN is
  // false, so a NaN p cannot slip through to Boost.
  if (f < 1 || !(p > 0.0) || !(p < 1.0)) return std::numeric_limits<double>::quiet_NaN();
  // Errors come back as NaN rather than exceptions: the core never throws.
  using Policy = boost::math::policies::policy<boost::math::policies::domain_error<boost::math::policies::ignore_error>,
                                               boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
                                               boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;
  const boost::math::chi_squared_distribution<double, Policy> chi(static_cast<double>(f));
  return boost::math::quantile(chi, p);
}

}  // namespace survey
