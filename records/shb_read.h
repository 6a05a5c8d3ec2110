#pragma once
// How the book computations read a typed cell. An empty cell is "not observed"; any
// other text must be one finite number (or, for a circle reading, an angle written
// as "d.mmss" or "d mm ss.s") of a size a field book can hold. Anything else stops
// the computation with a message naming the page, the station and the field, so no
// junk, "nan", "inf" or overflow reads as 0 or writes "inf" into the books.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "platform/number.h"
#include "records/exact.h"
#include "survey/angle.h"

namespace records {

// Readings, distances and heights beyond this (metres, or millimetres where the
// decimal point is left out) are no field-book figures; within it every sum and
// reduction the books make stays finite.
inline constexpr double kMaxReading = 1e9;

// What a cell holds for the computation.
struct CellValue {
  bool empty = true;
  double value = 0;   // metres, or radians for an angle
  Ratio exact;        // the same, exactly: the number, or millionths of an arc second
  std::string error;  // "" or why the text is refused ("不是数字", "超出范围")
  bool Ok() const { return error.empty(); }
};

inline std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number cell: empty, or one finite number within ±kMaxReading.
inline CellValue ReadNumberCell(const std::string& text) {
  CellValue c;
  if (TrimBlanks(text).empty()) return c;
  c.empty = false;
  const std::optional<double> v = platform::ReadNumber(text);
  if (!v) {
    c.error = "不是数字";
  } else if (std::fabs(*v) > kMaxReading) {
    c.error = "超出范围";
  } else {
    c.value = *v;
    c.exact = ExactNumber(text);
  }
  return c;
}

// Only digits, one point, blanks and a leading sign, with a degree field longer than
// any angle's: a figure too large rather than no angle.
inline bool IsOversizedAngle(const std::string& text) {
  const std::string t = platform::FoldFullWidth(text);
  std::string_view s = TrimBlanks(t);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s = TrimBlanks(s.substr(1));
  if (s.find_first_not_of("0123456789. ") != std::string_view::npos) return false;
  std::string_view deg = s.substr(0, s.find_first_of(". "));
  while (!deg.empty() && deg.front() == '0') deg.remove_prefix(1);
  return deg.size() > 3;
}

// A circle reading: empty, or one angle as the strict angle reader takes it
// ("d.mmss" or "d mm ss.s", an optional sign, minutes and seconds below 60), of at
// most 360 degrees.
inline CellValue ReadAngleCell(const std::string& text) {
  CellValue c;
  if (TrimBlanks(text).empty()) return c;
  c.empty = false;
  survey::AngleFault why = survey::AngleFault::kNone;
  const std::optional<long long> micro = survey::ReadAngleMicroseconds(text, &why);
  if (!micro) {
    c.error = why == survey::AngleFault::kSixty ? survey::kSixtyText : "不是角度";
    // Digits beyond any angle (a degree field of many digits) are out of range.
    if (why == survey::AngleFault::kNotAngle && IsOversizedAngle(text)) c.error = "超出范围";
    return c;
  }
  // A degree field of at most 360: below 361° in millionths of a second.
  constexpr long long kBeyond = 361LL * 3600 * kMicro;
  if (*micro >= kBeyond || *micro <= -kBeyond) {
    c.error = "超出范围";
    return c;
  }
  c.exact = Ratio(*micro);
  c.value = survey::ParseAngleText(text);
  return c;
}

}  // namespace records
