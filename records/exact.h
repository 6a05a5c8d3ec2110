#pragma once
// Exact arithmetic of the field books.
//
// A booker reduces readings on paper: 2C, halves of two faces, means of two sets,
// staff checks. Those figures are exact in the units of the last digit read, and a
// mean of two sets lands on a half of the last digit all the time (35.5″). Done in
// binary floating point such a half comes out a hair below or above (35.4999999″)
// and the shown figure depends on the noise. The books therefore read every cell
// into an exact fraction (Ratio), compute with fractions, and round once when a
// figure is written, an exact half to the even digit (35.5″ -> 36″, 36.5″ -> 36″),
// the rule of the paper books.
//
// Range: readings of at most kMaxReading (1e9) with up to 9 decimals; every
// fraction is kept in lowest terms in 128 bits, far beyond the books' sums. A
// figure that would leave 128 bits (only a damaged job's) goes on through its
// double, to 1e-9, and is never undefined.
#include <string>
#include <string_view>
#include <type_traits>

namespace records {

__extension__ typedef __int128 Wide;

// num / den in lowest terms, den > 0.
struct Ratio {
  Wide num = 0;
  Wide den = 1;

  Ratio() = default;
  Ratio(long long n) : num(n) {}  // NOLINT: whole numbers convert
  // A double is no exact figure: ExactBinary or ExactSetting say which value is meant.
  template <class T>
    requires std::is_floating_point_v<T>
  Ratio(T) = delete;
  static Ratio Of(Wide n, Wide d);

  bool Negative() const { return num < 0; }
  Ratio Abs() const { return Of(num < 0 ? -num : num, den); }
  double ToDouble() const { return static_cast<double>(num) / static_cast<double>(den); }

  friend Ratio operator+(const Ratio& a, const Ratio& b);
  friend Ratio operator-(const Ratio& a, const Ratio& b);
  friend Ratio operator*(const Ratio& a, const Ratio& b);
  friend Ratio operator/(const Ratio& a, const Ratio& b);  // b not zero
  friend Ratio operator-(const Ratio& a) { return Of(-a.num, a.den); }
  friend bool operator<(const Ratio& a, const Ratio& b);
  friend bool operator==(const Ratio& a, const Ratio& b) { return a.num == b.num && a.den == b.den; }
  Ratio& operator+=(const Ratio& b) { return *this = *this + b; }
  Ratio& operator-=(const Ratio& b) { return *this = *this - b; }
};

// The nearest whole number to num / den (den > 0), an exact half to the even one.
Wide RoundHalfEven(Wide num, Wide den);

// A number cell as the booker typed it ("1.5235", "-0.500", "1523", full-width forms
// too), exactly; a text with an exponent, more than 18 digits or more than 9 decimals
// is taken through its double value, to 1e-9. Text that is no number reads as 0 (as
// the books read it).
Ratio ExactNumber(std::string_view text);

// A double of the settings (EDM constant, staff constant) as its decimal rounded to
// nine places (0.1 is exactly 1/10).
Ratio ExactSetting(double v);

// The exact value of a double, a figure the books computed in floating point (a
// trigonometric distance): rounding it once gives what "%.*f" of the double gives.
// Beyond 128 bits (below about 1e-22 or above 1e37 in size) through its decimal to 1e-9.
Ratio ExactBinary(double v);

// "%.*f" of an exact value: decimals 0..15, an exact half to even, no
// sign on a figure that shows zero.
std::string FixedText(const Ratio& v, int decimals);
// The same with the sign always shown ("+0.8325"), right-aligned in `width` characters.
std::string SignedFixedText(const Ratio& v, int decimals, int width = 0);
// "%f" with trailing zeros and then a trailing point removed.
std::string TrimmedText(const Ratio& v);

// Angles in exact millionths of an arc second.
inline constexpr long long kMicro = 1000000;
inline constexpr long long kCircle = 360LL * 3600 * kMicro;
inline constexpr long long kHalfCircle = kCircle / 2;

// An angle of millionths of a second folded into [0°, 360°).
Ratio FoldCircle(const Ratio& micro);
// Radians of an angle of millionths of a second (the program's seconds per radian).
double MicroToRadians(const Ratio& micro);
// The angle folded into [0°, 360°) and written as AngleToText writes it with blanks
// and without sign ("  5 07 30.0"; decimals < 0: the minute form "  5 08"), rounded
// once, an exact half to even.
std::string AngleText(const Ratio& micro, int decimals);
// Seconds of arc of an angle, "%.*f" (2C, index error).
std::string SecondsText(const Ratio& micro, int decimals);

}  // namespace records
