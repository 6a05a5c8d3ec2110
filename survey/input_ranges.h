#pragma once
// The ranges of the figures a surveyor types, the same for the traverse input, the
// common tools' cells and their settings. Far beyond any survey (plane coordinates
// with a zone number stay under 1e8 m), yet small enough that sums, squares and
// products of them stay finite and every result prints in a cell.
#include <string>

#include "platform/value_range.h"

namespace survey {

inline constexpr platform::ValueRange kCoordinateRange{-1e8, 1e8};  // X, Y, m
inline constexpr platform::ValueRange kHeightRange{-1e6, 1e6};      // heights, height differences, readings, m
inline constexpr platform::ValueRange kDistanceRange{-1e7, 1e7};    // sides, weighting distances, m

// A surface a reduction or projection refers to: from the deepest sea floor to above
// the highest peak, m.
inline constexpr platform::ValueRange kSurfaceHeightRange{-11000, 9000};

// The coefficient of refraction of a trigonometric height.
inline constexpr platform::ValueRange kRefractionRange{-1, 2};

// A custom ellipsoid: semi-major axis (m) and inverse flattening of an earth ellipsoid.
inline constexpr platform::ValueRange kEllipsoidARange{6300000, 7000000};
inline constexpr platform::ValueRange kEllipsoidInvFRange{200, 400};

// What an input check says after naming a figure outside its range:
// "应介于 -100000000 和 100000000 之间，无法计算。".
inline std::string OutOfRangeClause(const platform::ValueRange& r) {
  return "应介于 " + platform::RangeBoundText(r.lo) + " 和 " + platform::RangeBoundText(r.hi) + " 之间，无法计算。";
}

}  // namespace survey
