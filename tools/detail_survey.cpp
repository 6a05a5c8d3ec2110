// The detail survey (SBCLDATA): one station oriented on one backsight, each row one
// detail point from its horizontal circle reading, distance and vertical reading
// or height difference; plotted as a point map with name and elevation labels.
#include <cmath>
#include <string>
#include <vector>

#include "platform/number.h"
#include "platform/ports.h"
#include "survey/angle.h"
#include "survey/geometry.h"
#include "table/cell_edit.h"
#include "tools/aux_view.h"
#include "tools/detail_survey.h"
#include "tools/tool_draw.h"
#include "tools/tool_math.h"
#include "tools/tool_plugin.h"

namespace tools {

// The vertical angle is measured from a level reading of 90° plus the index error, with the sign
// set by the circle direction. Example: clockwise, no index error, a reading of 80° and a distance
// of 100 give α = 10°, a horizontal distance of 98.48 and a rise of 17.36. In mode 2 the
// horizontal distance is 100·cos²α = 96.98 and the rise is 17.10. ok stays false when any value is
// not finite or IsSighting refuses α.
DetailReduction ReduceSighting(int mode, bool clockwise, double indexErrorSeconds, double distance,
                               double zenithReading) {
  DetailReduction out;
  const double x = indexErrorSeconds / survey::kSecPerRad;
  const double level = survey::kPi / 2 + x;
  const double alpha = clockwise ? level - zenithReading : zenithReading - level;
  if (!std::isfinite(alpha) || !std::isfinite(distance) || !IsSighting(alpha)) return out;
  const double c = std::cos(alpha);
  out.horizontal = mode == 2 ? distance * c * c : distance * c;
  out.rise = out.horizontal * std::tan(alpha);
  out.ok = std::isfinite(out.horizontal) && std::isfinite(out.rise);
  return out;
}

namespace {

constexpr const char* kAngleUnit = "(°' \")";

bool Given(const CTableView& v, int row, int col) { return !v.CellText(row, col).empty(); }

// Mode 1 takes the horizontal distance and height difference directly. Other modes take a slope
// (mode 0) or stadia distance with a vertical reading, and add two text columns for the computed
// horizontal distance and height difference. ComputeDetail writes by column number, so the result
// columns are 6 to 8 in mode 1 and 6 to 10 otherwise.
std::vector<ToolColumn> DetailLayout(const CAuxView& view) {
  const int mode = view.m_nDetailMode;
  std::vector<ToolColumn> cols = {
      {"点名", "", 1, 4, table::kInputText, ""},
      {"水平角", kAngleUnit, 1, 8, table::kInputSignedAngle, ""},
  };
  if (mode == 1) {
    cols.push_back({"平距", "( m )", 1, 4, table::kInputDecimal, "输入平距，可以在“项目设置”中更改为视距或斜距"});
    cols.push_back({"高差", "( m )", 1, 4, table::kInputSignedDecimal, "需计算碎部点高程时输入"});
    cols.push_back({"目标高", "( m )", 1, 4, table::kInputSignedDecimal, "需计算碎部点高程时输入"});
  } else {
    cols.push_back({mode == 0 ? "斜距" : "视距", "( m )", 1, 4, table::kInputDecimal,
                    mode == 0 ? "输入斜距，可以在“项目设置”中更改为平距或斜距"
                              : "输入视距，可以在“项目设置”中更改为平距或斜距"});
    cols.push_back({"竖盘读数", kAngleUnit, 1, 4, table::kInputSignedAngle, ""});
    cols.push_back({"目标高", "( m )", 1, 4, table::kInputSignedDecimal, "需计算碎部点高程时输入"});
    cols.push_back({"平距", "( m )", 1, 4, table::kInputText, ""});
    cols.push_back({"高差", "( m )", 1, 4, table::kInputText, ""});
  }
  cols.push_back({"坐标", "X( m )", 2, 8, table::kInputText, ""});
  cols.push_back({"", "Y( m )", 1, 8, table::kInputText, ""});
  cols.push_back({"高程", "( m )", 1, 4, table::kInputText, ""});
  return cols;
}

// Each row's azimuth is its horizontal angle plus the station-to-backsight azimuth. Rows without
// an angle or distance are skipped. Rows whose result is not finite are also skipped and are not
// plotted. An elevation is computed only when the target height is given.
void ComputeDetail(CAuxView& v, ToolRun& run) {
  if (v.m_strStation.empty()) {
    platform::Messages().ShowMessage("请先在“项目设置”中设定测站数据。");
    run.endedEarly = true;
    return;
  }
  const double sx = v.m_dStationX, sy = v.m_dStationY;
  // On its own station the backsight gives no direction: every point would be
  // oriented on north without a word.
  if (!(std::hypot(v.m_dBacksightX - sx, v.m_dBacksightY - sy) > 1e-6)) {
    platform::Messages().ShowMessage("测站点与后视点坐标相同，无法定向。\n请在“项目设置”中改正测站或后视点坐标。");
    run.endedEarly = true;
    return;
  }
  const double az0 = survey::CalcAzimuth(sx, sy, v.m_dBacksightX, v.m_dBacksightY);

  ToolDraw draw(v);
  draw.Begin(1);
  // The display setting decides which of the two label layers receives the 1 flag.
  const bool names = v.m_nShowNameOrHeight == 1;
  draw.Layer("碎部点名", names ? 1 : 0, 0, -1, false);
  draw.Layer("碎部点高程", names ? 0 : 1, 0, -1, false);
  draw.Point(v.m_strStation, true, sx, sy, v.m_dStationH);
  draw.Point(v.m_strBacksight, true, v.m_dBacksightX, v.m_dBacksightY, v.m_dBacksightH);

  const int mode = v.m_nDetailMode;
  const double radius = v.m_bShowDot ? 0.2 : 0;
  for (int r = 1; r <= v.GetRowCount(); ++r) {
    if (!Given(v, r, 2) || !Given(v, r, 3)) continue;
    const double beta = CellAngle(v, r, 2), s = CellNumber(v, r, 3);
    const bool target = Given(v, r, 5);
    double x = 0, y = 0;
    int elevationCol = 0;
    if (mode == 1) {
      survey::PolarPoint(sx, sy, beta + az0, s, &x, &y);
      if (!AllFinite({x, y})) continue;
      WriteNumber(v, r, 6, x, v.m_nCoordDecimals);
      WriteNumber(v, r, 7, y, v.m_nCoordDecimals);
      elevationCol = 8;
      if (Given(v, r, 4) && target) {
        // Mode 1 elevation is station height + instrument height + height difference − target
        // height.
        const double h = v.m_dStationH + v.m_dInstrumentHeight + CellNumber(v, r, 4) - CellNumber(v, r, 5);
        if (std::isfinite(h)) WriteNumber(v, r, 8, h, v.m_nHeightDecimals);
      }
    } else {
      if (!Given(v, r, 4)) continue;
      const DetailReduction red = ReduceSighting(mode, v.m_bClockwise, v.m_dIndexError, s, CellAngle(v, r, 4));
      if (!red.ok) continue;
      survey::PolarPoint(sx, sy, beta + az0, red.horizontal, &x, &y);
      if (!AllFinite({x, y})) continue;
      WriteNumber(v, r, 6, red.horizontal, v.m_nDistDecimals);
      WriteNumber(v, r, 8, x, v.m_nCoordDecimals);
      WriteNumber(v, r, 9, y, v.m_nCoordDecimals);
      elevationCol = 10;
      if (target) {
        // In the other modes, the height difference is the rise + instrument height − target
        // height, and the elevation adds the station height to it.
        const double h = red.rise + v.m_dInstrumentHeight - CellNumber(v, r, 5);
        if (std::isfinite(h) && std::isfinite(v.m_dStationH + h)) {
          WriteNumber(v, r, 7, h, v.m_nDhDecimals);
          WriteNumber(v, r, 10, v.m_dStationH + h, v.m_nHeightDecimals);
        }
      }
    }
    // The label is the elevation cell, which stays empty when no elevation could be written.
    const std::string label = target ? v.CellText(r, elevationCol) : std::string();
    draw.Detail("碎部点", v.CellText(r, 1), label, x, y, radius);
  }
}

}  // namespace

// Registers the detail layout and compute with no pad hook.
void RegisterDetailSurveyTool(ToolRegistry& r) { r.Add(ToolCode::SBCLDATA, {DetailLayout, ComputeDetail, nullptr}); }

}  // namespace tools

namespace tools {

// Only spaces are trimmed. The text must be an optional sign followed by digits with at most one
// point and at least one digit, so "+.5" passes while ".", "1e3" and "1.2.3" fail. out is written
// only on success.
bool CSbClSetForm::ParseNumber(const std::string& text, double* out) {
  std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const std::string t = text.substr(b, e - b + 1);
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const double v = platform::ParseDouble(t);
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Returns the first failure as a message, or an empty text. Names containing a comma or line break
// are refused. The range table maps each value to its range: X and Y coordinates share 0 and 1,
// heights use 2, instrument height 3 and index error 4, and the backsight reuses the station's
// ranges.
std::string CSbClSetForm::CheckOk() const {
  if (values.station.empty()) return kDetailStationRequired;
  for (const std::string* name : {&values.station, &values.backsight})
    if (name->find_first_of(",\r\n") != std::string::npos) return kDetailNameCharsMessage;
  const DetailSurveySettings& v = values;
  const double numbers[] = {v.stationX,  v.stationY,   v.stationH, v.instrumentHeight,
                            v.indexError, v.backsightX, v.backsightY, v.backsightH};
  const std::size_t range[] = {0, 1, 2, 3, 4, 0, 1, 2};
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    if (!kDetailNumberRanges[range[i]].Holds(numbers[i])) return platform::RangeMessage(kDetailNumberRanges[range[i]]);
  return "";
}

}  // namespace tools
