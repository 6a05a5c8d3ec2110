/*
 * Implements the exact Ratio arithmetic in 128 bits, parses number cells exactly, and writes
 * fixed-point and angle figures with a single half-to-even rounding. Every operation checks its
 * products and sums for overflow and, when they would not fit, goes on through Approximate, a
 * double kept to 1e-9. Every result goes through Ratio::Of, which keeps the fraction in lowest
 * terms with a positive denominator, so == can compare numerator and denominator.
 */
#include "records/exact.h"

#include <algorithm>
#include <cmath>

#include "platform/number.h"
#include "survey/angle.h"

namespace records {
namespace {

Wide Gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const Wide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

Wide Pow10(int n) {
  Wide p = 1;
  for (int k = 0; k < n; ++k) p *= 10;
  return p;
}

// Only for v ≥ 0; callers pass magnitudes.
std::string Digits(Wide v) {
  if (v == 0) return "0";
  std::string s;
  for (; v > 0; v /= 10) s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
  return s;
}

std::string Pad(Wide v, std::size_t width, char fill) {
  std::string s = Digits(v);
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

}  // namespace

// The sign moves to the numerator before reducing; Of(0, 8) gives 0/1, since the gcd is 8.
Ratio Ratio::Of(Wide n, Wide d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  Ratio r;
  const Wide g = Gcd(n, d);
  r.num = g > 1 ? n / g : n;
  r.den = g > 1 ? d / g : d;
  return r;
}

namespace {

// A value beyond the exact range (only a damaged job gets there) is carried on
// through its double, to 1e-9.
Ratio Approximate(double v) {
  if (!std::isfinite(v)) return {};
  // A value of 9e9 or more keeps only its whole part. The clamp keeps llround inside long long,
  // and below 9e9 the value times 1e9 still fits.
  if (!(std::fabs(v) < 9e9)) return Ratio(std::llround(std::clamp(v, -9e18, 9e18)));
  return Ratio::Of(static_cast<Wide>(std::llround(v * 1e9)), Pow10(9));
}

bool Mul(Wide a, Wide b, Wide* out) { return !__builtin_mul_overflow(a, b, out); }

// a/ad + sign * b/bd, exactly when it fits.
Ratio Sum(const Ratio& a, const Ratio& b, int sign) {
  Wide x, y, d, n;
  if (Mul(a.num, b.den, &x) && Mul(b.num, a.den, &y) && Mul(a.den, b.den, &d) &&
      !__builtin_add_overflow(x, sign * y, &n))
    return Ratio::Of(n, d);
  return Approximate(a.ToDouble() + sign * b.ToDouble());
}

}  // namespace

Ratio operator+(const Ratio& a, const Ratio& b) { return Sum(a, b, 1); }
Ratio operator-(const Ratio& a, const Ratio& b) { return Sum(a, b, -1); }
Ratio operator*(const Ratio& a, const Ratio& b) {
  Wide n, d;
  if (Mul(a.num, b.num, &n) && Mul(a.den, b.den, &d)) return Ratio::Of(n, d);
  return Approximate(a.ToDouble() * b.ToDouble());
}
Ratio operator/(const Ratio& a, const Ratio& b) {
  Wide n, d;
  if (b.num == 0) return {};
  if (Mul(a.num, b.den, &n) && Mul(a.den, b.num, &d)) return Ratio::Of(n, d);
  return Approximate(a.ToDouble() / b.ToDouble());
}
bool operator<(const Ratio& a, const Ratio& b) {
  Wide x, y;
  // Cross-multiplying keeps the order, because both denominators are positive.
  if (Mul(a.num, b.den, &x) && Mul(b.num, a.den, &y)) return x < y;
  return a.ToDouble() < b.ToDouble();
}

Wide RoundHalfEven(Wide num, Wide den) {
  Wide q = num / den, r = num % den;
  // C++ division truncates toward zero. For −7/2 it gives q = −3, r = −1, corrected to q = −4, r =
  // 1. Then r equals rest and q is even, so −3.5 → −4, while 71/2 → 36.
  if (r < 0) {  // floor division
    q -= 1;
    r += den;
  }
  const Wide rest = den - r;  // compared with r: twice r would overflow near the top
  if (r > rest || (r == rest && q % 2 != 0)) ++q;
  return q;
}

Ratio ExactNumber(std::string_view text) {
  const std::string t = platform::FoldFullWidth(text);
  std::size_t i = t.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  bool neg = false;
  if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
  Wide mantissa = 0;
  int decimals = 0, digits = 0;
  bool point = false, any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
      // Zeros before the point are skipped, so they count neither as digits nor as decimals.
      // "0.500" becomes 500/1000 = 1/2.
      if (mantissa == 0 && c == '0' && !point) continue;  // leading zeros count nothing
      if (++digits > 18) break;
      mantissa = mantissa * 10 + (c - '0');
      if (point) ++decimals;
    } else {
      break;
    }
  }
  const std::size_t rest = t.find_first_not_of(" \t", i);
  // A second point, a digit past the 18th, or any other leftover text makes `rest` non-empty, so
  // the whole text goes through ParseDouble.
  if (!any || rest != std::string::npos || decimals > 9) {
    // An exponent, many digits or decimals, or text the books read as 0.
    return Approximate(platform::ParseDouble(t));
  }
  return Ratio::Of(neg ? -mantissa : mantissa, Pow10(decimals));
}

Ratio ExactSetting(double v) {
  if (!std::isfinite(v)) return {};
  return ExactNumber(platform::FormatFixed(v, 9));
}

Ratio ExactBinary(double v) {
  if (!std::isfinite(v) || v == 0) return {};
  int e = 0;
  const double m = std::frexp(v, &e);  // v = m * 2^e, 0.5 <= |m| < 1
  // The 53-bit mantissa is exact as an integer. For 0.75 it gives 0.75·2⁵³ / 2⁵³, which Of reduces
  // to 3/4. The limits of 70 and 125 keep the multiplier and divisor within 128 bits.
  const auto mantissa = static_cast<Wide>(std::ldexp(m, 53));
  e -= 53;
  if (e >= 0) return e <= 70 ? Ratio::Of(mantissa * (static_cast<Wide>(1) << e), 1) : Approximate(v);
  return -e <= 125 ? Ratio::Of(mantissa, static_cast<Wide>(1) << -e) : Approximate(v);
}

std::string FixedText(const Ratio& v, int decimals) {
  decimals = std::clamp(decimals, 0, 15);
  Wide scaled;
  if (!Mul(v.num, Pow10(decimals), &scaled)) {
    std::string s = platform::FormatFixed(v.ToDouble(), decimals);
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
  }
  // Units of the last shown digit: −0.0004 at 3 decimals rounds to 0 units, so no minus is
  // written.
  const Wide units = RoundHalfEven(scaled, v.den);
  const Wide mag = units < 0 ? -units : units;
  const Wide p = Pow10(decimals);
  std::string s = Digits(mag / p);
  if (decimals > 0) s += "." + Pad(mag % p, static_cast<std::size_t>(decimals), '0');
  if (units < 0) s.insert(s.begin(), '-');
  return s;
}

std::string SignedFixedText(const Ratio& v, int decimals, int width) {
  std::string s = FixedText(v, decimals);
  if (s[0] != '-') s.insert(s.begin(), '+');
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string TrimmedText(const Ratio& v) {
  std::string s = FixedText(v, 6);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

Ratio FoldCircle(const Ratio& micro) {
  Wide circle;
  if (!Mul(kCircle, micro.den, &circle)) {
    const double folded = std::fmod(micro.ToDouble(), double(kCircle));
    return Approximate(folded < 0 ? folded + double(kCircle) : folded);
  }
  // % keeps the numerator's sign, so −2″ gives a negative remainder. Adding one circle makes it
  // 359°59′58″.
  Wide n = micro.num % circle;
  if (n < 0) n += circle;
  return Ratio::Of(n, micro.den);
}

double MicroToRadians(const Ratio& micro) { return micro.ToDouble() / kMicro / survey::kSecPerRad; }

std::string AngleText(const Ratio& micro, int decimals) {
  const Ratio a = FoldCircle(micro);
  if (decimals < 0) {
    // The minute form: whole minutes, the carry into the degree, 360° shown as 0.
    Wide per;
    if (!Mul(a.den, 60 * kMicro, &per)) return survey::AngleToText(MicroToRadians(a), true, decimals, false);
    // The modulo turns a rounding up to 360° (359°59.5′) into 0°00′.
    Wide minutes = RoundHalfEven(a.num, per) % (360 * 60);
    return Pad(minutes / 60, 3, ' ') + " " + Pad(minutes % 60, 2, '0');
  }
  decimals = std::min(decimals, 15);
  const Wide p = Pow10(decimals);
  // Units of the last shown digit of the seconds, folded again after the rounding.
  Wide scaled, per;
  if (!Mul(a.num, p, &scaled) || !Mul(a.den, kMicro, &per)) return survey::AngleToText(MicroToRadians(a), true, decimals, false);
  Wide units = RoundHalfEven(scaled, per) % (static_cast<Wide>(360 * 3600) * p);
  const Wide perMinute = 60 * p, perDegree = 3600 * p;
  const Wide d = units / perDegree;
  units %= perDegree;
  const Wide m = units / perMinute;
  units %= perMinute;
  std::string sec = Pad(units / p, 2, '0');
  if (decimals > 0) sec += "." + Pad(units % p, static_cast<std::size_t>(decimals), '0');
  return Pad(d, 3, ' ') + " " + Pad(m, 2, '0') + " " + sec;
}

std::string SecondsText(const Ratio& micro, int decimals) { return FixedText(micro / Ratio(kMicro), decimals); }

}  // namespace records
