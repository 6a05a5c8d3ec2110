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

// Whole units of 10^-decimals of v, rounded once (half to even).
Wide Scaled(const Ratio& v, int decimals) { return RoundHalfEven(v.num * Pow10(decimals), v.den); }

}  // namespace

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

Ratio operator+(const Ratio& a, const Ratio& b) { return Ratio::Of(a.num * b.den + b.num * a.den, a.den * b.den); }
Ratio operator-(const Ratio& a, const Ratio& b) { return Ratio::Of(a.num * b.den - b.num * a.den, a.den * b.den); }
Ratio operator*(const Ratio& a, const Ratio& b) { return Ratio::Of(a.num * b.num, a.den * b.den); }
Ratio operator/(const Ratio& a, const Ratio& b) { return Ratio::Of(a.num * b.den, a.den * b.num); }

Wide RoundHalfEven(Wide num, Wide den) {
  Wide q = num / den, r = num % den;
  if (r < 0) {  // floor division
    q -= 1;
    r += den;
  }
  const Wide twice = 2 * r;
  if (twice > den || (twice == den && q % 2 != 0)) ++q;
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
      if (mantissa == 0 && c == '0' && !point) continue;  // leading zeros count nothing
      if (++digits > 18) break;
      mantissa = mantissa * 10 + (c - '0');
      if (point) ++decimals;
    } else {
      break;
    }
  }
  const std::size_t rest = t.find_first_not_of(" \t", i);
  if (!any || rest != std::string::npos) {
    // An exponent, many digits, or text the books read as 0.
    const double v = platform::ParseDouble(t);
    if (!(std::fabs(v) < 1e9)) return Ratio(std::llround(std::clamp(v, -9e18, 9e18)));
    return Ratio::Of(static_cast<Wide>(std::llround(v * 1e9)), Pow10(9));
  }
  return Ratio::Of(neg ? -mantissa : mantissa, Pow10(decimals));
}

Ratio ExactSetting(double v) {
  if (!std::isfinite(v)) return {};
  return ExactNumber(platform::FormatFixed(v, 9));
}

std::string FixedText(const Ratio& v, int decimals) {
  decimals = std::clamp(decimals, 0, 15);
  const Wide units = Scaled(v, decimals);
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
  const Wide circle = static_cast<Wide>(kCircle) * micro.den;
  Wide n = micro.num % circle;
  if (n < 0) n += circle;
  return Ratio::Of(n, micro.den);
}

double MicroToRadians(const Ratio& micro) { return micro.ToDouble() / kMicro / survey::kSecPerRad; }

std::string AngleText(const Ratio& micro, int decimals) {
  const Ratio a = FoldCircle(micro);
  if (decimals < 0) {
    // The minute form: whole minutes, the carry into the degree, 360° shown as 0.
    Wide minutes = RoundHalfEven(a.num, a.den * 60 * kMicro) % (360 * 60);
    return Pad(minutes / 60, 3, ' ') + " " + Pad(minutes % 60, 2, '0');
  }
  decimals = std::min(decimals, 15);
  const Wide p = Pow10(decimals);
  // Units of the last shown digit of the seconds, folded again after the rounding.
  Wide units = RoundHalfEven(a.num * p, a.den * kMicro) % (static_cast<Wide>(360 * 3600) * p);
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
