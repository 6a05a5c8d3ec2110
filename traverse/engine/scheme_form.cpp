/*
 * Keeps the scheme settings of a job consistent and drives the enabled state of its dialog
 * controls. SchemeValues::FoldIntoRanges puts each stored value back to its default when it falls
 * outside its range, and ApplyTypeRules forces the settings that the traverse type fixes.
 * CSchemeForm edits a copy of those values. Each change handler stores one value, may fill in a
 * grade preset, and then calls UpdateControls, which applies the type rules again before it works
 * out which controls are enabled. Validate reports range failures before the OK-time checks, and
 * two helpers convert between table rows and unknown points.
 */
#include "traverse/engine/scheme_form.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "platform/number.h"
#include "survey/gauss_projection.h"

namespace traverse {

namespace {

// An index in [0, count) is kept; anything else takes the fallback, e.g. Choice(7, 6, d) gives d.
int Choice(int value, int count, int fallback) { return value >= 0 && value < count ? value : fallback; }
// Only 0 and 1 count as a flag; 2 or -1 takes the fallback.
int Flag(int value, int fallback) { return value == 0 || value == 1 ? value : fallback; }
double InRange(double value, const platform::ValueRange& r, double fallback) { return r.Holds(value) ? value : fallback; }

// The plane grade presets: prior angle RMS, azimuth closure coefficient, 1/N, and
// the adjustment the grade asks for (1 rigorous, 0 approximate, -1 unchanged).
struct PlanePreset {
  double angleRms;  // < 0: unchanged
  double azCoef;
  int relLimit;
  int rigorous;
};
// Indexed by m_nPlaneGrade. FoldIntoRanges allows grades 0 to 7, but there are only seven rows, so
// grade 7 matches none and ApplyPlanePreset then only refreshes the controls.
constexpr PlanePreset kPlanePresets[] = {
    {1.8, 3.6, 55000, 1},  {2.5, 5.0, 35000, 1},  {5.0, 10.0, 15000, 1}, {8.0, 16.0, 10000, -1},
    {12.0, 24.0, 5000, -1}, {-1, 40.0, 2000, 0},  {-1, 60.0, 2000, 0},
};

// Height closure coefficients by distance and by stations (二等 has none by stations).
constexpr double kHeightByDistance[] = {4.0, 12.0, 20.0, 30.0, 40.0};
// Entry 0 is never read: ApplyHeightPreset sets grade 0 to distance weighting and takes its
// coefficient from kHeightByDistance.
constexpr double kHeightByStations[] = {0.0, 4.0, 6.0, 9.0, 12.0};

}  // namespace

// Each field is compared with a default-constructed SchemeValues on its own; the rules that tie
// fields together are in ApplyTypeRules.
void SchemeValues::FoldIntoRanges() {
  const SchemeValues d;
  m_nTraverseType = Choice(m_nTraverseType, 6, d.m_nTraverseType);
  m_bReduce = Flag(m_bReduce, d.m_bReduce);
  m_nEllipsoid = Choice(m_nEllipsoid, 5, d.m_nEllipsoid);
  m_bY500 = Flag(m_bY500, d.m_bY500);
  m_bProjCorrection = Flag(m_bProjCorrection, d.m_bProjCorrection);
  m_bDistReduce = Flag(m_bDistReduce, d.m_bDistReduce);
  m_dReduceHeight = InRange(m_dReduceHeight, kReduceHeightRange, d.m_dReduceHeight);
  m_dEllipA = InRange(m_dEllipA, survey::kEllipsoidARange, d.m_dEllipA);
  m_dEllipInvF = InRange(m_dEllipInvF, survey::kEllipsoidInvFRange, d.m_dEllipInvF);
  m_bBackCompute = Flag(m_bBackCompute, d.m_bBackCompute);
  m_bShowCorrectedIncrements = Flag(m_bShowCorrectedIncrements, d.m_bShowCorrectedIncrements);
  m_bClosureBeforeAngleCorrection = Flag(m_bClosureBeforeAngleCorrection, d.m_bClosureBeforeAngleCorrection);
  m_bRigorous = Flag(m_bRigorous, d.m_bRigorous);
  m_bHelmert = Flag(m_bHelmert, d.m_bHelmert);
  m_dAngleRms = InRange(m_dAngleRms, kAngleRmsRange, d.m_dAngleRms);
  m_nDistErrorType = Choice(m_nDistErrorType, 3, d.m_nDistErrorType);
  m_dDistA = InRange(m_dDistA, kDistARange, d.m_dDistA);
  m_dDistB = InRange(m_dDistB, kDistBRange, d.m_dDistB);
  m_nPlaneGrade = Choice(m_nPlaneGrade, 8, d.m_nPlaneGrade);
  m_dAzClosureCoef = InRange(m_dAzClosureCoef, kAzClosureCoefRange, d.m_dAzClosureCoef);
  if (!kRelClosureLimitRange.Holds(m_nRelClosureLimit)) m_nRelClosureLimit = d.m_nRelClosureLimit;
  m_nHeightGrade = Choice(m_nHeightGrade, 6, d.m_nHeightGrade);
  m_dHeightClosureCoef = InRange(m_dHeightClosureCoef, kHeightClosureCoefRange, d.m_dHeightClosureCoef);
  m_nHeightRouteType = Choice(m_nHeightRouteType, 2, d.m_nHeightRouteType);
  m_nLevelWeight = Choice(m_nLevelWeight, 2, d.m_nLevelWeight);
  m_nDistUnit = Choice(m_nDistUnit, 2, d.m_nDistUnit);
  m_nClosureDistribution = Choice(m_nClosureDistribution, 3, d.m_nClosureDistribution);
}

// Order matters: type 4 sets the route to trigonometric before the level-weight rule reads it. For
// example, type 0 with route 1 ends up with m_nLevelWeight 0.
void SchemeValues::ApplyTypeRules() {
  const int t = m_nTraverseType;
  // Reduction of observations exists only for the four traverse types.
  if (t >= 4) m_bReduce = 0;
  // A coordinate traverse always heights trigonometrically, weighted by metres.
  if (t == 4) {
    m_nHeightRouteType = 1;
    m_nLevelWeight = 0;
    m_nDistUnit = 0;
  }
  // Trigonometric heights of the adjusted types are weighted by distance.
  if (m_nHeightRouteType == 1 && t != 2 && t != 5) m_nLevelWeight = 0;
  // The open, coordinate and levelling types are adjusted approximately; the special
  // traverse or network has only the rigorous adjustment. A file saying "严密平差:0"
  // would be computed rigorously and laid out as the approximate table.
  if (t == 2 || t == 4 || t == 5) m_bRigorous = 0;
  if (t == 3) m_bRigorous = 1;
  if (t != 0 && t != 3) m_bHelmert = 0;
}

CSchemeForm::CSchemeForm(const SchemeValues& v, int u) : values(v), unknownCount(u) {}

// A control that has never been passed to Enable counts as enabled.
bool CSchemeForm::IsEnabled(int control) const {
  auto it = enabled_.find(control);
  return it == enabled_.end() ? true : it->second;
}

// UpdateControls never touches the ellipsoid parameter fields, so the OnEllipsoidChanged call here
// is what sets their initial state.
void CSchemeForm::Init() {
  UpdateControls();
  OnEllipsoidChanged(values.m_nEllipsoid);
}

void CSchemeForm::UpdateControls() {
  SchemeValues& v = values;
  const int t = v.m_nTraverseType;
  // What the type forces, the one list a job's file is read with too: a job read
  // from its file shows in the dialog as it is, and OK with nothing changed keeps it.
  v.ApplyTypeRules();

  // Reduction controls form a chain: the reduction flag gates the ellipsoid and projection
  // options, and height reduction also needs distance reduction.
  Enable(kCtlReduce, t < 4);
  for (int id : {kCtlEllipsoid, kCtlY500, kCtlDistReduce, kCtlProjCorrection}) Enable(id, v.m_bReduce != 0);
  Enable(kCtlReduceHeight, v.m_bReduce != 0 && v.m_bDistReduce != 0);

  // Types 2, 4 and 5 lose every adjustment and grade control; only type 4 keeps its unknown-point
  // count.
  if (t == 2 || t == 4 || t == 5) {
    for (int id : {kCtlApproximate, kCtlRigorous, kCtlBackCompute, kCtlShowCorrected, kCtlClosureBefore, kCtlDistA,
                   kCtlDistB, kCtlAngleRms, kCtlPlaneGrade, kCtlAzClosureCoef, kCtlRelClosureLimit, kCtlDistFormula,
                   kCtlHeightGrade, kCtlHeightClosureCoef, kCtlHeightRoute, kCtlLevelWeight, kCtlDistUnit})
      Enable(id, false);
    Enable(kCtlUnknownCount, t == 4);
  } else {
    for (int id : {kCtlPlaneGrade, kCtlAzClosureCoef, kCtlRelClosureLimit, kCtlHeightGrade, kCtlHeightClosureCoef,
                   kCtlRigorous, kCtlHeightRoute})
      Enable(id, true);
    if (v.m_nHeightRouteType == 1) {
      Enable(kCtlLevelWeight, false);
    } else {
      Enable(kCtlLevelWeight, true);
    }
    // The closure label shows L when weighting is by distance and n when it is by stations.
    lengthLabel_ = v.m_nLevelWeight == 0 ? "L" : "n";
    if (t == 3) {
      Enable(kCtlUnknownCount, false);
      Enable(kCtlApproximate, false);
    } else {
      Enable(kCtlUnknownCount, true);
      Enable(kCtlApproximate, true);
    }
    if (v.m_bRigorous) {
      Enable(kCtlBackCompute, false);
      Enable(kCtlShowCorrected, false);
      Enable(kCtlDistA, true);
      Enable(kCtlAngleRms, true);
      Enable(kCtlDistFormula, true);
      // Formulas 0 and 1 use both A and B; formula 2 uses A alone, so B stays greyed out.
      Enable(kCtlDistB, v.m_nDistErrorType < 2);
    } else {
      Enable(kCtlBackCompute, true);
      Enable(kCtlShowCorrected, v.m_bBackCompute == 0);
      Enable(kCtlClosureBefore, true);
      for (int id : {kCtlDistA, kCtlDistB, kCtlAngleRms, kCtlDistFormula}) Enable(id, false);
    }
    Enable(kCtlDistUnit, v.m_nLevelWeight == 0);
  }

  // The three closure-distribution choices apply only to type 4.
  for (int id : {kCtlDistribution0, kCtlDistribution1, kCtlDistribution2}) Enable(id, t == 4);

  // This matches the m_bHelmert rule in ApplyTypeRules.
  Enable(kCtlHelmert, t == 0 || t == 3);

  // These lines run after both branches, so they override them. For example, type 1 turns the
  // azimuth coefficient on in the else branch, and this line turns it off again.
  Enable(kCtlAzClosureCoef, t == 0);
  Enable(kCtlClosureBefore, t == 0);
  Enable(kCtlRelClosureLimit, t < 2);
  Enable(kCtlHeightClosureCoef, t < 2);
}

// A negative angleRms or rigorous entry keeps the user's value. The UpdateControls call at the end
// applies the type rules again, so for type 3 the rigorous 0 of a low grade comes back as 1.
void CSchemeForm::ApplyPlanePreset() {
  const int g = values.m_nPlaneGrade;
  if (g >= 0 && g < static_cast<int>(std::size(kPlanePresets))) {
    const PlanePreset& p = kPlanePresets[g];
    if (p.angleRms >= 0) values.m_dAngleRms = p.angleRms;
    values.m_dAzClosureCoef = p.azCoef;
    values.m_nRelClosureLimit = p.relLimit;
    if (p.rigorous >= 0) values.m_bRigorous = p.rigorous;
  }
  UpdateControls();
}

// Grade 0 forces distance weighting. Grades 1 to 4 read the table that matches the current
// weighting. Grade 5, which FoldIntoRanges allows, leaves the coefficient unchanged.
void CSchemeForm::ApplyHeightPreset() {
  const int g = values.m_nHeightGrade;
  if (g == 0) {
    values.m_nLevelWeight = 0;
    values.m_dHeightClosureCoef = kHeightByDistance[0];
  } else if (g > 0 && g < 5) {
    values.m_dHeightClosureCoef = values.m_nLevelWeight == 1 ? kHeightByStations[g] : kHeightByDistance[g];
  }
  UpdateControls();
}

// UpdateControls runs first so the presets see the route and weighting the new type forces. Type
// 4, for instance, has switched to distance weighting before ApplyHeightPreset picks its table.
void CSchemeForm::OnTraverseTypeChanged(int type) {
  values.m_nTraverseType = type;
  UpdateControls();
  ApplyPlanePreset();
  ApplyHeightPreset();
}

void CSchemeForm::OnHeightRouteChanged(int route) {
  values.m_nHeightRouteType = route;
  UpdateControls();
  ApplyHeightPreset();
}

void CSchemeForm::OnLevelWeightChanged(int weight) {
  values.m_nLevelWeight = weight;
  ApplyHeightPreset();  // ends with UpdateControls
}

void CSchemeForm::OnPlaneGradeChanged(int grade) {
  values.m_nPlaneGrade = grade;
  ApplyPlanePreset();
}

void CSchemeForm::OnHeightGradeChanged(int grade) {
  values.m_nHeightGrade = grade;
  ApplyHeightPreset();
}

void CSchemeForm::OnDistFormulaChanged(int formula) {
  values.m_nDistErrorType = formula;
  // Only this one control is toggled; the full UpdateControls is not run.
  Enable(kCtlDistB, formula < 2);
}

void CSchemeForm::OnEllipsoidChanged(int ellipsoid) {
  values.m_nEllipsoid = ellipsoid;
  // Only ellipsoid 0 takes typed parameters; for any other choice ShownEllipsoid shows what
  // PresetEllipsoid returns.
  Enable(kCtlEllipA, ellipsoid == 0);
  Enable(kCtlEllipInvF, ellipsoid == 0);
}

// When PresetEllipsoid does not fill the values, the stored user parameters are shown instead.
void CSchemeForm::ShownEllipsoid(double* a, double* invF) const {
  if (survey::PresetEllipsoid(values.m_nEllipsoid, a, invF)) return;
  *a = values.m_dEllipA;
  *invF = values.m_dEllipInvF;
}

std::string CSchemeForm::RangeCheck() const {
  const SchemeValues& v = values;
  // In exchange order; a value outside the range a job file keeps would be replaced
  // at the next open.
  const struct {
    double value;
    platform::ValueRange range;
  } fields[] = {
      {v.m_dDistA, kDistARange},
      {v.m_dDistB, kDistBRange},
      {v.m_dAngleRms, kAngleRmsRange},
      {v.m_dReduceHeight, kReduceHeightRange},
      {v.m_dAzClosureCoef, kAzClosureCoefRange},
      {v.m_dHeightClosureCoef, kHeightClosureCoefRange},
      {v.m_dEllipA, survey::kEllipsoidARange},
      {v.m_dEllipInvF, survey::kEllipsoidInvFRange},
  };
  // Only the first field that fails is reported; an empty string means every field holds.
  for (const auto& f : fields)
    if (!f.range.Holds(f.value)) return platform::RangeMessage(f.range);
  return "";
}

// Under the other formulas, either A or B at the minimum is enough.
bool SideErrorUsable(const SchemeValues& v) {
  // With A·√S the constant A alone sets the side error.
  if (v.m_nDistErrorType == 2) return v.m_dDistA >= kMinSideError;
  return v.m_dDistA >= kMinSideError || v.m_dDistB >= kMinSideError;
}

std::string CSchemeForm::OkMessages() const {
  const SchemeValues& v = values;
  const int t = v.m_nTraverseType;
  std::string msg;
  // Types 2, 3 and 5 may have no unknown point.
  if (unknownCount < 1 && t != 2 && t != 3 && t != 5) msg += "至少一个未知点\r\n";
  if (!SideErrorUsable(v)) msg += "测距中误差应不小于" + platform::RangeBoundText(kMinSideError) + "mm\r\n";
  // A limit a job file could not keep (it would be replaced at the next open).
  if (!kRelClosureLimitRange.Holds(v.m_nRelClosureLimit)) msg += "导线全长闭合差限差应大于0\r\n";
  return msg;
}

// When a range check fails, its message replaces the OK-time messages rather than being added to
// them.
std::string CSchemeForm::Validate() const {
  std::string range = RangeCheck();
  return range.empty() ? OkMessages() : range;
}

// Type 0 reserves four rows and the other types two. For example, 10 rows of type 0 give 6
// unknowns; too few rows give 0 rather than a negative count.
int UnknownCountFromRows(int type, int rows) {
  int u = type == 0 ? rows - 4 : rows - 2;
  return u < 0 ? 0 : u;
}

// This is the inverse of UnknownCountFromRows, except that type 3 ignores u: it keeps the current
// row count, but never goes below 3.
int RowsFromUnknownCount(int type, int u, int currentRows) {
  if (u < 0) u = 0;
  if (type == 0) return u + 4;
  if (type == 3) return currentRows > 3 ? currentRows : 3;
  return u + 2;
}

}  // namespace traverse
