/*
 * Keeps the result-table column codes with their headers, and the per-cell rules the table fill
 * applies: whether a code gets a value for a given scheme and row, and how that value is
 * formatted. ColumnCodes is a function-local static built on first use. FindColumnCode,
 * IsObservationTestCode and StripLowSuffix let callers check and look up codes. ColumnHasValue and
 * FormatForCode are consulted once per cell, and RelativeErrorText and PadGbk build cell and
 * remark text.
 */
#include "traverse/view/dx_columns.h"

#include <cmath>
#include <cstdio>

#include "platform/gbk.h"
#include "traverse/codes.h"

namespace traverse {

const std::vector<ColumnCodeInfo>& ColumnCodes() {
  static const std::vector<ColumnCodeInfo> codes = {
      {"DM", "点名", "", 1, 4},
      {"ZDM", "至点", "", 1, 4},
      {"X", "坐标", "X( m )", 2, 4},
      {"Y", "", "Y( m )", 1, 4},
      {"H", "高程", "( m )", 1, 4},
      {"BZH", "备注", "", 1, 8},
      {"MX", "点位中误差", "Mx(mm)", 3, 4},
      {"MY", "", "My(mm)", 1, 4},
      {"M", "", "M(mm)", 1, 4},
      {"MA", "误差椭圆参数", "A(mm)", 3, 4},
      {"MB", "", "B(mm)", 1, 4},
      {"MF", "", "F(度 分)", 1, 4},
      {"MH", "高程中误", "差(mm)", 1, 4},
      {"QJD", "观测角度", "(°' \")", 1, 4},
      {"VJD", "角度改正", "( \" )", 1, 4},
      {"HJD", "角度平差", "值(°' \")", 1, 4},
      {"FW", "方位角", "(°' \")", 1, 4},
      {"MFW", "方位角中", "误差(\")", 1, 4},
      {"QBCH", "边长观测", "值(m)", 1, 4},
      {"VBCH", "边长改正", "数(mm)", 1, 4},
      {"HBCH", "边长平差", "值(m)", 1, 4},
      {"MBCH", "边长中误", "差(mm)", 1, 4},
      {"FBCH", "边长相对", "中误差", 1, 4},
      {"DX", "坐标增量", "Δx(m)", 4, 4},
      {"QDX", "改正前坐标增量", "Δx(m)", 2, 4},
      {"HDX", "改正后坐标增量", "Δx(m)", 2, 4},
      {"VDX", "", "改正(mm)", 1, 4},
      {"DY", "", "Δy(m)", 1, 4},
      {"QDY", "", "Δy(m)", 1, 4},
      {"HDY", "", "Δy(m)", 1, 4},
      {"VDY", "", "改正(mm)", 1, 4},
      {"GJ", "距离", "( m )", 1, 4},
      {"GCZH", "测站数", "", 1, 4},
      {"QGCH", "高差观测", "值(m)", 1, 4},
      {"VGCH", "高差改正", "数(mm)", 1, 4},
      {"HGCH", "高差平差", "值(m)", 1, 4},
      {"MDJ", "相邻点位", "误差(mm)", 1, 4},
      {"DJMG", "高程点间", "误差(mm)", 1, 4},
      // The observation test table: one row per observation, not per point.
      {"XH", "序号", "", 1, 4},
      {"CZ", "测站", "", 1, 4},
      {"ZZ", "照准", "", 1, 12},
      {"LX", "类型", "", 1, 4},
      {"GCZ", "观测值", "", 1, 10},
      {"GZS", "改正数", "(\" / mm)", 1, 6},
      {"DYFL", "多余观测", "分量 r", 1, 4},
      {"BZHCC", "标准化", "残差 w", 1, 4},
      {"ZXCC", "可发现最小", "粗差(\" / mm)", 1, 6},
      {"JY", "检验", "", 1, 8},
  };
  return codes;
}

// A linear scan of the static list; the returned pointer stays valid for the program's life.
const ColumnCodeInfo* FindColumnCode(std::string_view code) {
  for (const ColumnCodeInfo& c : ColumnCodes())
    if (code == c.code) return &c;
  return nullptr;
}

// Only two codes change: QDX's first line becomes 坐标增量 when traverseType is 2, and GJ's second
// line becomes ( km ) when distUnit is 1.
ColumnHeader HeaderForCode(const ColumnCodeInfo& info, int traverseType, int distUnit) {
  ColumnHeader h{info.header1, info.header2, info.span, info.width};
  std::string_view code = info.code;
  if (code == "QDX" && traverseType == 2) h.line1 = "坐标增量";
  if (code == "GJ" && distUnit == 1) h.line2 = "( km )";
  return h;
}

bool IsObservationTestCode(std::string_view code) {
  for (const char* c : kObservationTestCodes)
    if (code == c) return true;
  return false;
}

// The match is case-sensitive and on the last three characters only, so "XLOW" gives "X" with
// staggered true, and "LOW" gives "". The staggered pointer may be null.
std::string StripLowSuffix(std::string_view code, bool* staggered) {
  bool low = code.size() >= 3 && code.substr(code.size() - 3) == "LOW";
  if (staggered) *staggered = low;
  return std::string(low ? code.substr(0, code.size() - 3) : code);
}

// bothPlane requires a non-last row whose point and next point both have plane parts; planeSigma
// means a plane σ0 exists. For example, in an approximate, not back-computed type 0 job, FW is
// written in the kTablePlane table but not in any other. MFW and MDJ are skipped when both ends
// are known points, and the DX family appears only without a rigorous adjustment.
bool ColumnHasValue(std::string_view c, const FillScheme& s, const FillRow& r) {
  const bool rigOrBack = s.rigorous || s.backComputed;
  const bool planeSigma = s.sigma0Plane >= 0;
  const bool bothPlane = !r.last && r.hasPlane && r.nextHasPlane;
  if (c == "DM" || c == "BZH") return true;
  if (c == "ZDM") return !r.last;
  if (c == "X" || c == "Y") return r.hasPlane;
  if (c == "H") return r.hasHeight;
  if (c == "MX" || c == "MY" || c == "M" || c == "MA" || c == "MB" || c == "MF")
    return planeSigma && r.hasPlane && !r.planeKnown;
  if (c == "MH") return s.sigma0Height >= 0 && r.hasHeight && !r.heightKnown;
  if (c == "QJD") return r.angleCell;
  if (c == "VJD") return s.type != 2 && (s.type != 1 || rigOrBack) && r.angleCell;
  if (c == "HJD") return rigOrBack && r.angleCell;
  if (c == "FW") return s.plane && (s.type != 0 || rigOrBack || s.tableCode == traverse::kTablePlane) && bothPlane;
  if (c == "MFW") return planeSigma && bothPlane && !(r.planeKnown && r.nextPlaneKnown);
  if (c == "QBCH") return r.distanceCell;
  if (c == "VBCH") return s.type != 2 && rigOrBack && r.distanceCell;
  if (c == "HBCH") return rigOrBack && r.distanceCell;
  if (c == "MBCH" || c == "FBCH") return r.distanceCell && planeSigma;
  if (c == "DX" || c == "QDX" || c == "DY" || c == "QDY") return !s.rigorous && r.distanceCell;
  if (c == "HDX" || c == "VDX" || c == "HDY" || c == "VDY")
    return s.type != 2 && !s.rigorous && !s.backComputed && r.distanceCell;
  if (c == "GJ" || c == "GCZH") return r.weightCell;
  if (c == "QGCH") return r.dhCell;
  if (c == "VGCH" || c == "HGCH") return s.type != 2 && r.dhCell;
  if (c == "MDJ") return planeSigma && bothPlane && !(r.planeKnown && r.nextPlaneKnown);
  return false;  // DJMG and unknown codes
}

// GJ, GCZH and QGCH are Text because the cell repeats what was typed, not a computed number.
ValueFormat FormatForCode(std::string_view c) {
  if (c == "DM" || c == "ZDM" || c == "BZH" || c == "GJ" || c == "GCZH" || c == "QGCH") return ValueFormat::Text;
  if (c == "X" || c == "Y") return ValueFormat::Coordinate;
  if (c == "H") return ValueFormat::Height;
  if (c == "MX" || c == "MY" || c == "M" || c == "MA" || c == "MB" || c == "MH" || c == "VJD" || c == "MFW" ||
      c == "VBCH" || c == "MBCH" || c == "MDJ")
    return ValueFormat::Two;
  if (c == "MF") return ValueFormat::AngleDM;
  if (c == "QJD" || c == "HJD" || c == "FW") return ValueFormat::Angle;
  if (c == "QBCH" || c == "HBCH") return ValueFormat::Distance;
  if (c == "FBCH") return ValueFormat::Relative;
  if (c == "DX" || c == "QDX" || c == "HDX" || c == "DY" || c == "QDY" || c == "HDY") return ValueFormat::SignedCoord;
  if (c == "VDX" || c == "VDY" || c == "VGCH") return ValueFormat::SignedTwo;
  if (c == "HGCH") return ValueFormat::SignedDh;
  return ValueFormat::None;
}

// The ratio is side × 1000 / rms. For side 500 m and rms 2 mm, r = 250000 and n = floor(25.5) =
// 25, giving "1/ 25万". For 120 m and 3 mm, r = 40000, giving "1/40000". A NaN rms fails the first
// test, and n above 2e9 returns "" before the int cast.
std::string RelativeErrorText(double side, double rmsMm) {
  if (!(rmsMm >= 1e-8) || !std::isfinite(side)) return "";
  const double r = side * 1000.0 / rmsMm;
  char buf[64];
  if (r >= 100000.0) {
    const double n = std::floor(r / 10000.0 + 0.5);
    if (n > 2e9) return "";
    std::snprintf(buf, sizeof buf, "1/%3d万", static_cast<int>(n));
  } else {
    std::snprintf(buf, sizeof buf, "1/%5d", static_cast<int>(std::floor(r + 0.5)));
  }
  return buf;
}

// The width counts half-width units, so "高程" (width 4) padded to 6 gets two blanks.
std::string PadGbk(std::string text, int width) {
  int w = platform::GbkWidth(text);
  if (w < width) text.append(static_cast<std::size_t>(width - w), ' ');
  return text;
}

}  // namespace traverse
