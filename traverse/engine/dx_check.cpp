// CTraverseJob: parsing the input rows, linking them to the point lists, and the
// input checks that run before any adjustment. Each failed check shows one
// message naming the row (1-based) and stops.
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/number.h"
#include "platform/progress.h"
#include "survey/angle.h"
#include "survey/input_ranges.h"
#include "traverse/engine/dx_text.h"
#include "traverse/engine/traverse_job.h"

using traverse::CTraverseJob;

using dxtext::Format;

namespace {

// Empty names never match, so two unnamed rows are never taken for one point.
bool SameName(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

// The first entry of `points` named `name`, or -1, through `index` (name → first
// position), which is rebuilt when it no longer matches the list.
template <class Point>
int FindByName(const std::vector<Point>& points, std::unordered_map<std::string, int>& index,
               const std::string& name) {
  // Returns the cached position for the name, or -1 when the index has no entry.
  auto lookup = [&] {
    const auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
  };
  // When the index and the list differ in size, the index is out of step and -2 forces a rebuild.
  // With duplicate names the map holds fewer entries than the list, so every later call rebuilds
  // it; emplace keeps the first position of each name.
  int i = index.size() == points.size() ? lookup() : -2;
  // A cached position that is past the end or names another point also forces a rebuild. For
  // example, index {A:0, B:1} over the list [A, C]: B gives 1, points[1] is C, the rebuild yields
  // {A:0, C:1}, and the result is -1. A miss on an in-step index is trusted.
  if (i == -2 || (i >= 0 && (static_cast<std::size_t>(i) >= points.size() ||
                             points[static_cast<std::size_t>(i)].name != name))) {
    index.clear();
    for (std::size_t k = 0; k < points.size(); ++k) index.emplace(points[k].name, static_cast<int>(k));
    i = lookup();
  }
  return i;
}

// Appends `p` to `points` and keeps `index` in step.
template <class Point>
int AppendPoint(std::vector<Point>& points, std::unordered_map<std::string, int>& index, Point p) {
  const int at = static_cast<int>(points.size());
  // The index is extended only when it matched the list before the append. An index that was
  // already out of step stays so, and the next FindByName rebuilds it.
  const bool inStep = index.size() == points.size();
  points.push_back(std::move(p));
  if (inStep) index.emplace(points.back().name, at);
  return at;
}

// The range of each number of a row (survey/input_ranges.h), the same the common
// tools check their cells against.
struct NumberField {
  // Pointer to the row's text that this entry checks.
  std::string CTraverseJob::CUnit::*text;
  const char* label;
  platform::ValueRange range;
};
// Fields are checked in this order, so the first bad one in this order is the one reported. The
// angle text is checked separately, ahead of these.
constexpr NumberField kNumberFields[] = {
    {&CTraverseJob::CUnit::xText, "X坐标", survey::kCoordinateRange},
    {&CTraverseJob::CUnit::yText, "Y坐标", survey::kCoordinateRange},
    {&CTraverseJob::CUnit::hText, "高程", survey::kHeightRange},
    {&CTraverseJob::CUnit::distanceText, "边长", survey::kDistanceRange},
    {&CTraverseJob::CUnit::dhText, "高差", survey::kHeightRange},
    {&CTraverseJob::CUnit::weightText, "定权距离或测站数", survey::kDistanceRange},
    {&CTraverseJob::CUnit::obsXText, "观测X坐标", survey::kCoordinateRange},
    {&CTraverseJob::CUnit::obsYText, "观测Y坐标", survey::kCoordinateRange},
    {&CTraverseJob::CUnit::obsHText, "观测高程", survey::kHeightRange},
    {&CTraverseJob::CUnit::backsightText, "后视读数", survey::kHeightRange},
    {&CTraverseJob::CUnit::foresightText, "前视读数", survey::kHeightRange},
    {&CTraverseJob::CUnit::intermediateText, "中视读数", survey::kHeightRange},
};

}  // namespace

// Each number of a row, strictly: a text that is not one finite number, or an
// angle text that is not an angle, is refused with its row, point and field;
// an empty text is "not given" and left to the checks that need it.
int CTraverseJob::CheckRowNumbers(int row) {
  // Returns 1 when every given text reads, and 0 after showing the first refusal.
  const CUnit& u = m_arrUnit[static_cast<std::size_t>(row)];
  survey::AngleFault why = survey::AngleFault::kNone;
  if (!u.angleText.empty() && !survey::ReadAngleText(u.angleText, &why)) {
    // A fault of kind kSixty gets the angle text and the survey library's explanation; every other
    // angle fault is reported as not a number.
    if (why == survey::AngleFault::kSixty)
      Say(Format("第%d点(%s)的角度“%s”", {row + 1, u.name, u.angleText}) + survey::kSixtyText);
    else
      Say(Format("第%d点(%s)的角度不是数字", {row + 1, u.name}));
    return 0;
  }
  for (const NumberField& f : kNumberFields) {
    const std::string& text = u.*f.text;
    // Blank texts are skipped here. The shape checks later decide which ones must be given.
    if (text.empty()) continue;
    const std::optional<double> v = platform::ReadNumber(text);
    if (!v) {
      Say(Format("第%d点(%s)的%s不是数字", {row + 1, u.name, f.label}));
      return 0;
    }
    // A readable number outside the field's range is refused, and the message is completed by the
    // range clause from survey.
    if (!f.range.Holds(*v)) {
      Say(Format("第%d点(%s)的%s数值过大（%s），", {row + 1, u.name, f.label, text}) + survey::OutOfRangeClause(f.range));
      return 0;
    }
  }
  return 1;
}

bool CTraverseJob::IsClosedTraverse() const {
  const std::size_t n = m_arrUnit.size();
  // Closed means the last row repeats the third row, the first unknown point. For example, rows B,
  // A, P1, P2, A, P1 have n = 6 and the last row is P1, so the traverse is closed. Fewer than four
  // rows, or unnamed rows, never count as closed.
  return n >= 4 && SameName(m_arrUnit[n - 1].name, m_arrUnit[2].name);
}

// Return codes: -1 means a name conflict and its message was shown; 0 means not linked; 1 means
// linked to an existing known point; 2 means a new known point; 3 means linked to an existing
// unknown point; 4 means a new unknown point. With addUnknown 0, only known points are linked.
int CTraverseJob::AddPlanePoint(int row, int addUnknown) {
  CUnit& u = m_arrUnit[static_cast<std::size_t>(row)];
  // A row without a name is never linked: it would join every other unnamed row.
  if (u.name.empty()) return 0;
  // The caller must already have parsed u.x and u.y; typed requires both coordinate texts.
  const bool typed = !u.xText.empty() && !u.yText.empty();
  if (const int i = FindByName(m_arrKnownPd, m_knownPdAt, u.name); i >= 0) {
    const CPd& p = m_arrKnownPd[static_cast<std::size_t>(i)];
    // Coordinates within 1e-6 count as the same point. A row with the name but no coordinates
    // simply takes the known ones.
    if (typed && (std::fabs(u.x - p.x) > 1e-6 || std::fabs(u.y - p.y) > 1e-6)) {
      Say(Format("第%d点(%s)已有同名点但输入的坐标不一样！", {row + 1, u.name}));
      return -1;
    }
    u.planeIndex = i;
    u.knownPlane = 1;
    u.x = p.x;
    u.y = p.y;
    return 1;
  }
  if (typed) {
    CPd p;
    p.name = u.name;
    p.x = u.x;
    p.y = u.y;
    u.planeIndex = AppendPoint(m_arrKnownPd, m_knownPdAt, std::move(p));
    u.knownPlane = 1;
    return 2;
  }
  // Unknown points are added only on request, after every row with coordinates has had its chance
  // to make the name known.
  if (!addUnknown) return 0;
  if (const int i = FindByName(m_arrUnknownPd, m_unknownPdAt, u.name); i >= 0) {
    u.knownPlane = 0;
    u.planeIndex = i;
    return 3;
  }
  CPd p;
  p.name = u.name;
  u.planeIndex = AppendPoint(m_arrUnknownPd, m_unknownPdAt, std::move(p));
  u.knownPlane = 0;
  return 4;
}

// Same scheme and return codes as AddPlanePoint, with hText alone deciding whether the row is
// typed.
int CTraverseJob::AddHeightPoint(int row, int addUnknown) {
  CUnit& u = m_arrUnit[static_cast<std::size_t>(row)];
  if (u.name.empty()) return 0;
  const bool typed = !u.hText.empty();
  if (const int i = FindByName(m_arrKnownHd, m_knownHdAt, u.name); i >= 0) {
    const CHd& p = m_arrKnownHd[static_cast<std::size_t>(i)];
    if (typed && std::fabs(u.h - p.h) > 1e-6) {
      Say(Format("第%d点(%s)已有同名点但输入的高程不一样！", {row + 1, u.name}));
      return -1;
    }
    u.heightIndex = i;
    u.knownHeight = 1;
    u.h = p.h;
    return 1;
  }
  if (typed) {
    CHd p;
    p.name = u.name;
    p.h = u.h;
    u.heightIndex = AppendPoint(m_arrKnownHd, m_knownHdAt, std::move(p));
    u.knownHeight = 1;
    return 2;
  }
  if (!addUnknown) return 0;
  if (const int i = FindByName(m_arrUnknownHd, m_unknownHdAt, u.name); i >= 0) {
    u.knownHeight = 0;
    u.heightIndex = i;
    return 3;
  }
  CHd p;
  p.name = u.name;
  u.heightIndex = AppendPoint(m_arrUnknownHd, m_unknownHdAt, std::move(p));
  u.knownHeight = 0;
  return 4;
}

// An out-of-range row, an unlinked row or a stale index gives kNoPoint and leaves the outputs
// unwritten.
CTraverseJob::PointKind CTraverseJob::GetPointXY(int row, double* x, double* y) const {
  if (row < 0 || row >= static_cast<int>(m_arrUnit.size())) return kNoPoint;
  const CUnit& u = m_arrUnit[static_cast<std::size_t>(row)];
  if (u.planeIndex < 0) return kNoPoint;
  const std::size_t i = static_cast<std::size_t>(u.planeIndex);
  if (u.knownPlane) {
    if (i >= m_arrKnownPd.size()) return kNoPoint;
    *x = m_arrKnownPd[i].x;
    *y = m_arrKnownPd[i].y;
    return kKnownPoint;
  }
  // An unknown point yields coordinates only once its hasValue flag is set.
  if (i >= m_arrUnknownPd.size() || !m_arrUnknownPd[i].hasValue) return kNoPoint;
  *x = m_arrUnknownPd[i].x;
  *y = m_arrUnknownPd[i].y;
  return kUnknownPoint;
}

CTraverseJob::PointKind CTraverseJob::GetPointH(int row, double* h) const {
  if (row < 0 || row >= static_cast<int>(m_arrUnit.size())) return kNoPoint;
  const CUnit& u = m_arrUnit[static_cast<std::size_t>(row)];
  if (u.heightIndex < 0) return kNoPoint;
  const std::size_t i = static_cast<std::size_t>(u.heightIndex);
  if (u.knownHeight) {
    if (i >= m_arrKnownHd.size()) return kNoPoint;
    *h = m_arrKnownHd[i].h;
    return kKnownPoint;
  }
  // Unknown heights have no hasValue flag here, so whatever h they hold is returned.
  if (i >= m_arrUnknownHd.size()) return kNoPoint;
  *h = m_arrUnknownHd[i].h;
  return kUnknownPoint;
}

// Says whether the rows ask for plane work, height work or both. The last row is skipped because
// its observations lead nowhere.
CTraverseJob::ObservedParts CTraverseJob::Observed() const {
  // Blanks are no observation (the check trims the texts before it asks).
  auto has = [](const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; };
  ObservedParts parts;
  const int type = m_nTraverseType;
  for (std::size_t i = 0; i + 1 < m_arrUnit.size(); ++i) {
    const CUnit& u = m_arrUnit[i];
    // Type 4 looks at observed coordinates and heights, type 5 only at backsight readings (height
    // work only), and every other type at angles, sides and height differences.
    if (type == 4) {
      parts.plane = parts.plane || has(u.obsXText) || has(u.obsYText);
      parts.height = parts.height || has(u.obsHText);
    } else if (type == 5) {
      parts.height = parts.height || has(u.backsightText);
    } else {
      parts.plane = parts.plane || has(u.angleText) || has(u.distanceText);
      parts.height = parts.height || has(u.dhText);
    }
  }
  return parts;
}

int CTraverseJob::ParseAndCheckInput() {
  // Each list is cleared together with its name index, so FindByName starts in step. The whole
  // parse can therefore run again on edited rows.
  m_arrKnownPd.clear();
  m_arrUnknownPd.clear();
  m_arrKnownHd.clear();
  m_arrUnknownHd.clear();
  m_knownPdAt.clear();
  m_unknownPdAt.clear();
  m_knownHdAt.clear();
  m_unknownHdAt.clear();
  m_nAngleCount = m_nSideCount = m_nDhCount = 0;
  m_dSumD = 0;
  m_dSumWeight = 0;
  m_bPlane = m_bHeight = m_bIntermediate = 0;

  // Rows may come from a file as well as from the grid: the same three-row
  // minimum, and blanks around a text never make it count.
  if (m_arrUnit.size() < 3) m_arrUnit.resize(3);
  // The remark keeps its blanks.
  for (CUnit& u : m_arrUnit)
    for (auto text : traverse::kRowTexts)
      if (text != &CUnit::remark) u.*text = dxtext::Trim(u.*text);

  const int type = m_nTraverseType;
  const int n = static_cast<int>(m_arrUnit.size());
  // Observed runs after trimming, so a text of blanks no longer counts as an observation.
  const ObservedParts parts = Observed();
  m_bPlane = parts.plane;
  m_bHeight = parts.height;
  if (!m_bPlane && !m_bHeight) {
    Say("无计算内容！");
    return 0;
  }

  for (int i = 0; i < n; ++i) {
    CUnit& u = m_arrUnit[static_cast<std::size_t>(i)];
    const bool last = i == n - 1;
    // Derived values of a previous run are cleared as each row is reached.
    u.knownPlane = u.knownHeight = 0;
    u.planeIndex = u.heightIndex = -1;
    u.x = u.y = u.h = 0;
    u.angle = u.distance = u.dh = u.weightLength = 0;
    u.observedAngle = u.observedDistance = 0;
    u.angleCorrection = u.distanceCorrection = u.dhCorrection = 0;
    u.azimuth = u.dx = u.vx = u.dy = u.vy = 0;
    u.azimuthRms = u.sideRms = u.adjacentError = 0;

    // When ProgressStep returns false, the parse stops with 0 and shows no message.
    if (!platform::ProgressStep(static_cast<std::size_t>(i), static_cast<std::size_t>(n))) return 0;
    if (!CheckRowNumbers(i)) return 0;

    if (u.name.empty()) {
      // Only a height-only job may leave a row unnamed: the first row for types 0 and 2, or the
      // last row for type 0. A height difference from or into that row still makes it a real
      // point, so it then needs a name.
      const bool orientationRow =
          !m_bPlane && ((i == 0 && (type == 0 || type == 2)) || (last && type == 0));
      // An unnamed orientation row is tolerated only while nothing refers to it.
      const bool referenced = (!last && !u.dhText.empty()) ||
                              (i > 0 && !m_arrUnit[static_cast<std::size_t>(i - 1)].dhText.empty());
      if (!orientationRow || referenced) {
        Say(Format("第%d点名称不应为空", {i + 1}));
        return 0;
      }
    }

    // Plane coordinates are not read for type 5.
    if (type != 5) {
      const bool hasX = !u.xText.empty(), hasY = !u.yText.empty();
      if (hasX && hasY) {
        u.x = platform::ParseDouble(u.xText);
        u.y = platform::ParseDouble(u.yText);
        // When m_bReduce is set, a Y above 1,000,000 is refused.
        if (m_bReduce && u.y > 1000000) {
          Say(Format("您选择了概算，第%d点Y坐标不应含有带号!", {i + 1}));
          return 0;
        }
        // An unnamed row keeps its parsed coordinates but is not marked known, and AddPlanePoint
        // declines to link it.
        if (!u.name.empty()) u.knownPlane = 1;
        // Known points only. Unknown points are added in CheckObservationCounts, so coordinates in
        // a later row can still make an earlier name known.
        if (AddPlanePoint(i, 0) < 0) return 0;
      } else if (hasX != hasY) {
        Say(Format("第%d点(%s)的平面坐标应同时填写", {i + 1, u.name}));
        return 0;
      }
    }
    // Heights are read for every type, levelling included.
    if (!u.hText.empty()) {
      u.h = platform::ParseDouble(u.hText);
      if (!u.name.empty()) u.knownHeight = 1;
      if (AddHeightPoint(i, 0) < 0) return 0;
    }

    if (type <= 3) {
      // An angle needs a back and a fore point; the first row has no back point,
      // the last none ahead (possible from a file).
      if (!u.angleText.empty() && (i == 0 || last)) {
        Say(Format(i == 0 ? "第%d点(%s)是第一点，没有后视点，不应输入角度"
                          : "第%d点(%s)是最后一点，没有前视点，不应输入角度",
                   {i + 1, u.name}));
        return 0;
      }
      if (!last) {
        if (!u.angleText.empty()) {
          // The angle is normalised first, then stored as both the working and the observed value.
          u.angle = survey::ParseAngleText(u.angleText);
          survey::NormalizeAngle(&u.angle);
          u.observedAngle = u.angle;
          ++m_nAngleCount;
        }
        if (!u.distanceText.empty()) {
          u.distance = platform::ParseDouble(u.distanceText);
          // A side of 0 is distributed nothing in the approximate adjustment, so it
          // passes there; an open traverse has no closure to show the coincident
          // points, and a negative side is no side at all.
          if (u.distance < 0 || (type == 2 && u.distance == 0)) {
            Say(Format("第%d点(%s)-第%d点(%s)的边长必须大于0",
                       {i + 1, u.name, i + 2, m_arrUnit[static_cast<std::size_t>(i + 1)].name}));
            return 0;
          }
          u.observedDistance = u.distance;
          ++m_nSideCount;
          m_dSumD += u.distance;
        }
        if (!u.dhText.empty()) {
          u.dh = platform::ParseDouble(u.dhText);
          const CUnit& next = m_arrUnit[static_cast<std::size_t>(i + 1)];
          // Without a weight text, type 2 still counts the height difference; every other type
          // refuses it.
          if (u.weightText.empty()) {
            if (type == 2) {
              ++m_nDhCount;
            } else {
              Say(Format("第%d点(%s)-第%d点(%s)输入了高差，但无距离或测站数定权",
                         {i + 1, u.name, i + 2, next.name}));
              return 0;
            }
          } else {
            u.weightLength = platform::ParseDouble(u.weightText);
            // A zero weight length would make the weight 1/0.
            if (type != 2 && !(u.weightLength >= 1e-6)) {
              Say(Format("第%d点(%s)-第%d点(%s)的高差定权距离或测站数必须大于0。",
                         {i + 1, u.name, i + 2, next.name}));
              return 0;
            }
            // Type 2 accepts any weight length and adds it to the sum.
            ++m_nDhCount;
            m_dSumWeight += u.weightLength;
          }
        }
      }
      // A side or height difference in the last row leads nowhere: stored files
      // may hold one, and it is ignored.
    } else if (type == 4) {
      // From the second row on, plane work needs both observed coordinates and height work needs
      // the observed height. The first row is the start and needs neither.
      if (i >= 1 && m_bPlane && (u.obsXText.empty() || u.obsYText.empty())) {
        Say(Format("第%d点(%s)的观测坐标未输入完整。", {i + 1, u.name}));
        return 0;
      }
      if (i >= 1 && m_bHeight && u.obsHText.empty()) {
        Say(Format("第%d点(%s)的观测高程未输入。", {i + 1, u.name}));
        return 0;
      }
      // A height-only coordinate traverse weights each leg by the row's weight text, which must be
      // at least 1e-6. The last row has no leg.
      if (m_bHeight && !m_bPlane && !last) {
        const double w = platform::ParseDouble(u.weightText);
        if (!(w >= 1e-6)) {
          Say(Format("第%d点(%s)-第%d点(%s)必须输入距离用于计算高程时定权。\n距离必须大于0。",
                     {i + 1, u.name, i + 2, m_arrUnit[static_cast<std::size_t>(i + 1)].name}));
          return 0;
        }
        u.weightLength = w;
        m_dSumWeight += w;
      }
    } else if (type == 5) {
      // Levelling only records whether any intermediate reading exists.
      if (!m_bIntermediate && !u.intermediateText.empty()) m_bIntermediate = 1;
    }
  }

  // Name checks run first, then the known-point and observation counts, then the shape check for
  // the type. Types 3, 4 and 5 have no shape check here.
  if (!CheckSamePoints()) return 0;
  if (!CheckObservationCounts()) return 0;
  switch (type) {
    case 0: return CheckClosedConnectingTraverse();
    case 1: return CheckNoOrientationTraverse();
    case 2: return CheckOpenTraverse();
    default: return 1;
  }
}

int CTraverseJob::CheckSamePoints() {
  const int type = m_nTraverseType;
  const int n = static_cast<int>(m_arrUnit.size());
  auto unit = [&](int i) -> const CUnit& { return m_arrUnit[static_cast<std::size_t>(i)]; };
  // Two neighbouring rows of one name joined by an observation: a side, height
  // difference or levelling sight from a point to itself, or an angle with its
  // station as back or fore point. (A network's lines may meet at a repeated row
  // that no observation joins.)
  for (int i = 0; i + 1 < n; ++i) {
    const CUnit& a = unit(i);
    const CUnit& b = unit(i + 1);
    if (!SameName(a.name, b.name)) continue;
    // For types 4 and 5, any neighbouring pair with one name counts as joined.
    bool joined = type >= 4;
    // The first row's angle counts only when it has a back point (i > 0), and the second row's
    // only when it has a fore point (i + 2 < n). For example, rows …, A, A with no side, angle or
    // height difference between them pass, as lines meeting in a network.
    if (type <= 3)
      joined = (m_bPlane && (!a.distanceText.empty() || (i > 0 && !a.angleText.empty()) ||
                             (i + 2 < n && !b.angleText.empty()))) ||
               (m_bHeight && !a.dhText.empty());
    if (joined) {
      Say(Format("第%d点(%s)与第%d点(%s)同名，相邻两点不应为同一点", {i + 1, a.name, i + 2, b.name}));
      return 0;
    }
  }
  // A coordinate traverse derives its sides and angles from the observed
  // coordinates: a leg of length 0 has no direction to give an angle.
  if (type == 4 && m_bPlane) {
    for (int i = 1; i < n; ++i) {
      const CUnit& a = unit(i - 1);
      const CUnit& b = unit(i);
      // The first leg starts from row 1's known coordinates, and every later leg from the previous
      // row's observed ones. For example, row 1 with X 100, Y 50 and row 2 observed at 100, 50
      // gives a zero leg, reported as rows 1 and 2.
      const std::string& ax = i == 1 ? a.xText : a.obsXText;
      const std::string& ay = i == 1 ? a.yText : a.obsYText;
      if (ax.empty() || ay.empty() || b.obsXText.empty() || b.obsYText.empty()) continue;
      if (std::fabs(platform::ParseDouble(ax) - platform::ParseDouble(b.obsXText)) < 1e-6 &&
          std::fabs(platform::ParseDouble(ay) - platform::ParseDouble(b.obsYText)) < 1e-6) {
        Say(Format("第%d点(%s)-第%d点(%s)的坐标重合，边长为0，无法计算", {i, a.name, i + 1, b.name}));
        return 0;
      }
    }
  }
  // An open traverse and a coordinate traverse run from point to point without a
  // check on the way: a name met again would carry two different positions.
  if (type == 2 || type == 4) {
    // Maps each name to the first row that carries it.
    std::unordered_map<std::string, int> first;
    for (int i = 0; i < n; ++i) {
      const CUnit& u = unit(i);
      if (u.name.empty()) continue;
      const auto [at, fresh] = first.emplace(u.name, i);
      if (fresh) continue;
      // A coordinate traverse closes on its start point on purpose.
      if (type == 4 && i == n - 1 && at->second == 0) continue;
      Say(Format(type == 2 ? "支导线第%d点(%s)不能与前面的点同名" : "坐标导线第%d点(%s)不能与前面的点同名",
                 {i + 1, u.name}));
      return 0;
    }
  }
  return 1;
}

int CTraverseJob::CheckObservationCounts() {
  const int type = m_nTraverseType;
  const int n = static_cast<int>(m_arrUnit.size());
  auto unit = [&](int i) -> CUnit& { return m_arrUnit[static_cast<std::size_t>(i)]; };

  if (m_bPlane) {
    // Row 1 must already be known, from its own coordinates, from ParseAndCheckInput.
    if (!unit(0).knownPlane) {
      Say("平面计算时第一点应该为已知点！\n请输入平面坐标。");
      return 0;
    }
    // A closed coordinate traverse closes on its one known point; its observed
    // frame carries the orientation.
    const bool closedCoord = type == 4 && SameName(unit(n - 1).name, unit(0).name);
    if (m_arrKnownPd.size() < 2 && !closedCoord) {
      Say("平面计算时已知平面坐标的点不应少于两个！");
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      CUnit& u = unit(i);
      // Rows without coordinates link here to a known point of their name, whether that point's
      // coordinates came from an earlier row or a later one.
      if (!u.knownPlane && AddPlanePoint(i, 0) < 0) return 0;
      if (type == 4) {
        // In type 4, a row with observed coordinates that is still unlinked becomes an unknown
        // point.
        if (!u.obsXText.empty() && u.planeIndex < 0) AddPlanePoint(i, 1);
      } else if (type <= 3) {
        // An angle at an inner row links its back, station and fore rows, adding unknown points as
        // needed. It is refused when all three points are known.
        if (!u.angleText.empty() && i > 0 && i + 1 < n) {
          for (int j = i - 1; j <= i + 1; ++j)
            if (unit(j).planeIndex < 0) AddPlanePoint(j, 1);
          if (unit(i - 1).knownPlane && u.knownPlane && unit(i + 1).knownPlane) {
            Say(Format("第%d点(%s)及前后两点都是已知点，不应观测角度", {i + 1, u.name}));
            return 0;
          }
        }
        // A side links both of its ends and is refused when both ends are known.
        if (!u.distanceText.empty() && i + 1 < n) {
          for (int j = i; j <= i + 1; ++j)
            if (unit(j).planeIndex < 0) AddPlanePoint(j, 1);
          if (u.knownPlane && unit(i + 1).knownPlane) {
            Say(Format("第%d点(%s)-第%d点(%s)都是已知点，不应观测边长",
                       {i + 1, u.name, i + 2, unit(i + 1).name}));
            return 0;
          }
        }
      }
    }
    // Each unknown point needs two observations (x and y). For example, three unknown points need
    // at least six angles and sides in total.
    if (type <= 3 &&
        m_nAngleCount + m_nSideCount < 2 * static_cast<int>(m_arrUnknownPd.size())) {
      Say("平面计算中角度、边长观测量不足！");
      return 0;
    }
  }

  if (m_bHeight) {
    if (m_arrKnownHd.empty()) {
      Say("您输入了高差，程序将进行高程计算，此时应至少输入一个高程已知点！");
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      CUnit& u = unit(i);
      // Heights follow the same pattern: link to known heights, then add the unknown ends of each
      // height difference.
      if (!u.knownHeight && AddHeightPoint(i, 0) < 0) return 0;
      if (type == 4) {
        if (!u.obsHText.empty() && u.heightIndex < 0) AddHeightPoint(i, 1);
      } else if (type <= 3 && !u.dhText.empty() && i + 1 < n) {
        for (int j = i; j <= i + 1; ++j)
          if (unit(j).heightIndex < 0) AddHeightPoint(j, 1);
        if (u.knownHeight && unit(i + 1).knownHeight) {
          Say(Format("第%d点(%s)-第%d点(%s)都是高程已知点，不应观测高差",
                     {i + 1, u.name, i + 2, unit(i + 1).name}));
          return 0;
        }
      }
    }
    // For types 0 to 3, every unknown height needs at least one height difference.
    if (type <= 3 && m_nDhCount < static_cast<int>(m_arrUnknownHd.size())) {
      Say("高程计算中高差观测量不足！");
      return 0;
    }
  }

  // A last pass links any named row that is still unlinked to an unknown point of its name, for
  // example a row with no observations of its own that repeats a point added elsewhere.
  for (int i = 0; i < n; ++i) {
    CUnit& u = unit(i);
    if (u.name.empty()) continue;
    if (m_bPlane && u.planeIndex < 0) {
      if (const int k = FindByName(m_arrUnknownPd, m_unknownPdAt, u.name); k >= 0) {
        u.planeIndex = k;
        u.knownPlane = 0;
      }
    }
    if (m_bHeight && u.heightIndex < 0) {
      if (const int k = FindByName(m_arrUnknownHd, m_unknownHdAt, u.name); k >= 0) {
        u.heightIndex = k;
        u.knownHeight = 0;
      }
    }
  }
  return 1;
}

int CTraverseJob::CheckClosedConnectingTraverse() {
  const int n = static_cast<int>(m_arrUnit.size());
  // r(k): the k-th grid row (1-based), as the messages count.
  auto r = [&](int k) -> CUnit& { return m_arrUnit[static_cast<std::size_t>(k - 1)]; };
  // Orientation, start, end and closing orientation need four rows at least.
  if (n < 4) {
    // Rows are read as: r(1) the start orientation, r(2) the start, r(n-1) the end, and r(n) the
    // closing orientation.
    Say("闭、附合导线的数据行数不足，至少应有起始定向点、起点、终点和终止定向点四行。");
    return 0;
  }
  if (m_bPlane) {
    if (!r(1).knownPlane) {
      Say("闭、附合导线第1点应该为已知点，请输入平面坐标");
      return 0;
    }
    if (!r(2).knownPlane) {
      Say("闭、附合导线第2点应该为已知点，请输入平面坐标");
      return 0;
    }
    if (!r(n - 1).knownPlane) {
      Say("附合导线终点应该为已知点，请在倒数第二点输入平面坐标");
      return 0;
    }
    // The last row may lack coordinates only when the traverse closes: the end is the start
    // (r(n-1) repeats r(2)) and the last row repeats the first unknown point r(3). Example: B, A,
    // P1, P2, A, P1.
    if (!r(n).knownPlane) {
      if (!SameName(r(n - 1).name, r(2).name)) {
        Say("附合导线最后一点应该为已知点，请输入平面坐标");
        return 0;
      }
      if (!SameName(r(n).name, r(3).name)) {
        Say(Format("闭合导线最后一点如果不是已知点，则只能是第一个未知点，\n即导线第三点(%s)！",
                   {r(3).name}));
        return 0;
      }
    } else if (SameName(r(n).name, r(3).name)) {
      Say(Format("导线最后一点是已知点，但却与第一个未知点(即导线第三点%s)同名！", {r(3).name}));
      return 0;
    }
    // Angles are needed at rows 2 to n-1, and sides from rows 2 to n-2; the end row has no side
    // onward.
    for (int k = 2; k <= n - 1; ++k) {
      if (r(k).angleText.empty()) {
        Say(Format("第%d点(%s)处没有输入角度", {k, r(k).name}));
        return 0;
      }
      if (k <= n - 2 && r(k).distanceText.empty()) {
        Say(Format("第%d点(%s)至第%d点(%s)没有输入边长", {k, r(k).name, k + 1, r(k + 1).name}));
        return 0;
      }
      if (k >= 3 && k <= n - 2) {
        if (r(k).knownPlane) {
          Say(Format("闭、附合导线第%d点(%s)不能是已知点或与已知点同名", {k, r(k).name}));
          return 0;
        }
        // Unknown points are added in traverse order, so inner row k must hold unknown index k-3
        // (row 3 → 0, row 4 → 1). A repeated earlier name links to an earlier index and fails
        // here.
        if (r(k).planeIndex != k - 3) {
          Say(Format("闭、附合导线第%d点(%s)不能与前面的点同名", {k, r(k).name}));
          return 0;
        }
      }
    }
  }
  // For height work, the start r(2) and the end r(n-1) must be known, with a height difference on
  // every leg between them.
  if (m_bHeight) {
    if (!r(2).knownHeight) {
      Say("闭、附合高程路线起点应该为已知点，请在第二点处输入高程");
      return 0;
    }
    if (!r(n - 1).knownHeight) {
      Say("附合高程路线终点应该为已知点，请在倒数第二点处输入高程");
      return 0;
    }
    for (int k = 2; k <= n - 2; ++k) {
      if (r(k).dhText.empty()) {
        Say(Format("第%d点(%s)至第%d点(%s)没有输入高差", {k, r(k).name, k + 1, r(k + 1).name}));
        return 0;
      }
      if (k >= 3) {
        if (r(k).knownHeight) {
          Say(Format("闭、附合高程路线第%d点(%s)不能是已知点或与已知点同名", {k, r(k).name}));
          return 0;
        }
        if (r(k).heightIndex != k - 3) {
          Say(Format("闭、附合高程路线第%d点(%s)不能与前面的点同名", {k, r(k).name}));
          return 0;
        }
      }
    }
  }
  return 1;
}

// This type has no orientation rows: rows 1 and n are the known ends, and every leg needs a side.
// Inner rows need angles and hold unknown indexes k-2, starting at 0 for row 2.
int CTraverseJob::CheckNoOrientationTraverse() {
  const int n = static_cast<int>(m_arrUnit.size());
  auto r = [&](int k) -> CUnit& { return m_arrUnit[static_cast<std::size_t>(k - 1)]; };
  if (m_bPlane) {
    if (!r(1).knownPlane) {
      Say("无定向导线第1点应该为已知点，请输入平面坐标");
      return 0;
    }
    // Start and end with one name are refused before the end is checked for coordinates.
    if (SameName(r(1).name, r(n).name)) {
      Say("无定向导线起点与终点不能为同一点！");
      return 0;
    }
    if (!r(n).knownPlane) {
      Say("无定向导线终点应该为已知点，请输入平面坐标");
      return 0;
    }
    for (int k = 1; k <= n - 1; ++k) {
      if (r(k).distanceText.empty()) {
        Say(Format("第%d点(%s)至第%d点(%s)没有输入边长", {k, r(k).name, k + 1, r(k + 1).name}));
        return 0;
      }
      if (k >= 2) {
        if (r(k).angleText.empty()) {
          Say(Format("第%d点(%s)处没有输入角度", {k, r(k).name}));
          return 0;
        }
        if (r(k).knownPlane) {
          Say(Format("闭、附合导线第%d点(%s)不能是已知点或与已知点同名", {k, r(k).name}));
          return 0;
        }
        if (r(k).planeIndex != k - 2) {
          Say(Format("闭、附合导线第%d点(%s)不能与前面的点同名", {k, r(k).name}));
          return 0;
        }
      }
    }
  }
  // For height work, both ends must be known, with a height difference on every leg and each inner
  // row a new unknown height in order.
  if (m_bHeight) {
    if (!r(1).knownHeight) {
      Say("高程路线起点应该为已知点，请在第一点处输入高程");
      return 0;
    }
    if (!r(n).knownHeight) {
      Say("高程路线终点应该为已知点，请在最后一点处输入高程");
      return 0;
    }
    for (int k = 1; k <= n - 1; ++k) {
      if (r(k).dhText.empty()) {
        Say(Format("第%d点(%s)至第%d点(%s)没有输入高差", {k, r(k).name, k + 1, r(k + 1).name}));
        return 0;
      }
      if (k >= 2) {
        if (r(k).knownHeight) {
          Say(Format("高程路线第%d点(%s)不能是已知点或与已知点同名", {k, r(k).name}));
          return 0;
        }
        if (r(k).heightIndex != k - 2) {
          Say(Format("高程路线第%d点(%s)不能与前面的点同名", {k, r(k).name}));
          return 0;
        }
      }
    }
  }
  return 1;
}

// Rows 1 and 2 must be known. Every row from 2 to n-1 needs an angle and a side. The last row is
// the open end and may be unknown.
int CTraverseJob::CheckOpenTraverse() {
  const int n = static_cast<int>(m_arrUnit.size());
  auto r = [&](int k) -> CUnit& { return m_arrUnit[static_cast<std::size_t>(k - 1)]; };
  if (m_bPlane) {
    if (!r(1).knownPlane) {
      Say("支导线第1点应该为已知点，请输入平面坐标");
      return 0;
    }
    if (!r(2).knownPlane) {
      Say("支导线第2点应该为已知点，请输入平面坐标");
      return 0;
    }
    for (int k = 2; k <= n - 1; ++k) {
      if (r(k).angleText.empty()) {
        Say(Format("第%d点(%s)处没有输入角度", {k, r(k).name}));
        return 0;
      }
      if (r(k).distanceText.empty()) {
        Say(Format("第%d点(%s)至第%d点(%s)没有输入边长", {k, r(k).name, k + 1, r(k + 1).name}));
        return 0;
      }
    }
  }
  // For height work, the start row 2 must be known, with a height difference from each row from 2
  // to n-1.
  if (m_bHeight) {
    if (!r(2).knownHeight) {
      Say("支高程路线起点应该为已知点，请在第二点处输入高程");
      return 0;
    }
    for (int k = 2; k <= n - 1; ++k) {
      if (r(k).dhText.empty()) {
        Say(Format("第%d点(%s)至第%d点(%s)没有输入高差", {k, r(k).name, k + 1, r(k + 1).name}));
        return 0;
      }
    }
  }
  return 1;
}
