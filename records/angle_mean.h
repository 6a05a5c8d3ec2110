#pragma once
// The reductions of circle readings that the traverse and angle books share, in exact
// millionths of an arc second (records/exact.h), so halves of the last digit read stay
// exact halves until the figure is written.
//
// Directions near 0°/360° must not be averaged as plain numbers (359°59′58″ and
// 0°00′04″ would give 180°00′01″): the face-right angle is taken within ±180° of the
// face-left one, and the sets are averaged as differences to the first set. Away
// from 0° this equals the plain mean. Exact (tests: hand-worked sheets).
#include "records/exact.h"

namespace records {

// b − a brought once into [−180°, 180°].
inline Ratio Difference(const Ratio& a, const Ratio& b) {
  Ratio d = b - a;
  if (Ratio(kHalfCircle) < d)
    d -= kCircle;
  else if (d < Ratio(-kHalfCircle))
    d += kCircle;
  return d;
}

// 2C of one reading pair: L − (R − 180°), brought once into (−180°, 180°).
inline Ratio TwoC(const Ratio& L, const Ratio& R) {
  Ratio d = L - (R - kHalfCircle);
  if (!(Ratio(-kHalfCircle) < d))
    d += kCircle;
  else if (!(d < Ratio(kHalfCircle)))
    d -= kCircle;
  return d;
}

// The angle of one set from the first target (L1, R1) to the second (L2, R2), in [0°, 360°).
inline Ratio SetAngle(const Ratio& L1, const Ratio& R1, const Ratio& L2, const Ratio& R2) {
  const Ratio left = FoldCircle(L2 - L1), right = FoldCircle(R2 - R1);
  return FoldCircle(left + Difference(left, right) / Ratio(2));
}

// Mean of set angles (Add, as directions around the first one) or of vertical angles
// (AddPlain, plain numbers).
class AngleMean {
 public:
  void Add(const Ratio& a) {
    if (n_ == 0) first_ = a;
    sum_ += Difference(first_, a);
    ++n_;
  }
  void AddPlain(const Ratio& a) {
    plain_ += a;
    ++n_;
  }
  int Count() const { return n_; }
  // Direction mean in [0°, 360°); only after Add.
  Ratio Mean() const { return FoldCircle(first_ + sum_ / Ratio(n_)); }
  Ratio PlainMean() const { return plain_ / Ratio(n_); }

 private:
  Ratio first_, sum_, plain_;
  int n_ = 0;
};

}  // namespace records
