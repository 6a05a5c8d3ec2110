#pragma once
// The closed range a number of a job must lie in. One range per field: the dialog
// that edits the field refuses a value outside it where it is typed, the job reader
// replaces such a value (and says so), and a computation's input check refuses it,
// so that what a dialog takes is what a saved job reopens with and computes.
#include <cmath>
#include <string>

#include "platform/number.h"

namespace platform {

struct ValueRange {
  double lo;
  double hi;

  // False for NaN and the infinities too.
  constexpr bool Holds(double x) const { return x >= lo && x <= hi; }
};

// A bound as the range messages show it: whole figures without a point or an
// exponent ("-100000000"), others in their shortest form ("0.001").
inline std::string RangeBoundText(double x) {
  return x == std::floor(x) && std::fabs(x) < 1e15 ? FormatFixed(x, 0) : FormatRoundTrip(x);
}

// "请输入一个介于 0 和 1000 之间的数。" (a whole number: "...之间的整数。"). `scale`
// gives the range in the unit the dialog shows (mm for a range kept in metres).
inline std::string RangeMessage(const ValueRange& r, bool integer = false, double scale = 1) {
  return "请输入一个介于 " + RangeBoundText(r.lo * scale) + " 和 " + RangeBoundText(r.hi * scale) + " 之间的" +
         (integer ? "整数。" : "数。");
}

}  // namespace platform
