/*
 * Decides which settings-dialog controls the current tool's page enables and whether the values
 * entered may be accepted, and copies those values between the view and the form. AuxSetPageOf
 * maps a tool code to a page. Enabled and Validate both go by the form's page, and Validate
 * range-checks most figures only where Enabled allows their control. FromView also keeps a pointer
 * to the view for the common-point buttons. ApplyTo writes back the fields FromView took, leaving
 * page and view aside.
 */
#include "tools/aux_set_form.h"

#include "survey/angle.h"
#include "survey/format.h"
#include "tools/aux_view.h"

namespace tools {

int AuxSetPageOf(const std::string& code) {
  using namespace ToolCode;
  // Codes not listed fall to kPageOther, which enables the same controls as the geocentric page.
  if (code == XYZTOBLH || code == BLHTOXYZ) return kPageGeocentric;
  if (code == GSZHSH || code == GSFSH) return kPageGauss;
  if (code == ZBHD1 || code == ZBHD2) return kPageZoneChange;
  if (code == FXBCHGH) return kPageReduction;
  if (code == SJGCH) return kPageHeighting;
  if (code == ZBZHH4CSH) return kPageFourParams;
  if (code == ZBZHH7CSH) return kPageSevenParams;
  return kPageOther;
}

bool CAuxSetForm::Enabled(int id) const {
  auto in = [id](std::initializer_list<int> ids) {
    for (int i : ids)
      if (i == id) return true;
    return false;
  };
  // The custom a and 1/f are enabled only when the system control is enabled and system 0 is
  // chosen. The recursion goes one level deep, since 1035 is neither id.
  if (id == 1300 || id == 1301) return Enabled(1035) && coordSystem == 0;
  switch (page) {
    case kPageGeocentric: return in({1035, 1095, 1087, 1044});
    case kPageGauss: return in({1035, 1037, 1034, 1095, 1087, 1044});
    case kPageZoneChange: return in({1035, 1037, 1034, 1095, 1087, 1044, 1036, 1089});
    case kPageReduction: return in({1035, 1037, 1095, 1087, 1044, 1038});
    case kPageHeighting: return in({1040, 1039});
    case kPageFourParams: return in({1096, 1098, 1099, 1100, 1203});
    case kPageSevenParams: return in({1101, 1102, 1105, 1103, 1106, 1107, 1104, 1204});
    default: return in({1035, 1095, 1087, 1044});
  }
}

std::string CAuxSetForm::Meridian1Caption() const {
  return page == kPageZoneChange ? "换带前：中央子午线经度(DMS)" : "中央子午线经度(DMS)";
}

std::string CAuxSetForm::Validate(int* control) const {
  if (control) *control = 0;
  // The ellipsoid and the centre latitude are checked on every page, and *control stays 0 for
  // them.
  if (!survey::kEllipsoidARange.Holds(ellipsoidA)) return platform::RangeMessage(survey::kEllipsoidARange);
  if (!survey::kEllipsoidInvFRange.Holds(ellipsoidInvF)) return platform::RangeMessage(survey::kEllipsoidInvFRange);
  if (!kCentreLatitudeRange.Holds(centreLatitude)) return platform::RangeMessage(kCentreLatitudeRange);
  // The other figures as the page offers them (a greyed one keeps what the job holds).
  const struct {
    int id;
    double value;
    platform::ValueRange range;
  } ranged[] = {
      {1034, meridian1, kMeridianRange},        {1036, meridian2, kMeridianRange},
      {1038, reductionHeight, kSurfaceRange},   {1039, refraction, survey::kRefractionRange},
      {1087, projHeight, kSurfaceRange},        {1089, projHeight2, kSurfaceRange},
      {1096, fourParams[0], kFourParamRanges[0]}, {1098, fourParams[1], kFourParamRanges[1]},
      {1099, fourParams[2], kFourParamRanges[2]}, {1101, sevenParams[0], kSevenParamRanges[0]},
      {1102, sevenParams[1], kSevenParamRanges[1]}, {1105, sevenParams[2], kSevenParamRanges[2]},
      {1104, sevenParams[3], kSevenParamRanges[3]}, {1103, sevenParams[4], kSevenParamRanges[4]},
      {1106, sevenParams[5], kSevenParamRanges[5]}, {1107, sevenParams[6], kSevenParamRanges[6]},
  };
  // The first enabled figure in table order that fails wins and names its control. For example, on
  // the Gauss page a meridian of 200 fails at 1034.
  for (const auto& f : ranged)
    if (Enabled(f.id) && !f.range.Holds(f.value)) {
      if (control) *control = f.id;
      return platform::RangeMessage(f.range);
    }
  // A d.mmss figure with 60 minutes or seconds is a typo or decimal degrees.
  const struct {
    int id;
    double value;
    const char* name;
  } dms[] = {{1034, meridian1, page == kPageZoneChange ? "换带前中央子午线经度" : "中央子午线经度"},
             {1036, meridian2, "换带后中央子午线经度"},
             {1095, centreLatitude, "测区中心纬度"}};
  // This is reached only when every range passed. *control stays 0 here even though a field is
  // named.
  for (const auto& f : dms)
    if (Enabled(f.id) && !survey::DmsNumberBelowSixty(f.value))
      return std::string(f.name) + "（" + survey::FormatNumber(f.value, -1) + "）" + survey::kSixtyText + "。";
  // The scale is judged by FourScaleUsable, not by its table range, and only on the four-parameter
  // page.
  if (page == kPageFourParams && !FourScaleUsable(fourParams[3]))
    return "四参数中的尺度输入不当。可直接输入，也可以由公共点解算。";
  return "";
}

CAuxSetForm CAuxSetForm::FromView(const CAuxView& v, int page) {
  CAuxSetForm f;
  f.coordSystem = v.m_nCoordSystem;
  f.y500km = v.m_bY500km;
  f.meridian1 = v.m_dMeridian1;
  f.meridian2 = v.m_dMeridian2;
  f.reductionHeight = v.m_dReductionHeight;
  f.distanceType = v.m_nDistanceType;
  f.refraction = v.m_dRefraction;
  f.ellipsoidA = v.m_dEllipsoidA;
  f.ellipsoidInvF = v.m_dEllipsoidInvF;
  f.centreLatitude = v.m_dCentreLatitude;
  f.expansion = v.m_nExpansion;
  f.projHeight = v.m_dProjHeight;
  f.projHeight2 = v.m_dProjHeight2;
  f.fourParams = v.m_dFourParams;
  f.sevenParams = v.m_dSevenParams;
  f.page = page;
  // The pointer is kept non-const because the estimate buttons edit the view's common points.
  f.view = const_cast<CAuxView*>(&v);
  return f;
}

// page and view are not written back, and the view's other settings are left untouched.
void CAuxSetForm::ApplyTo(CAuxView& v) const {
  v.m_nCoordSystem = coordSystem;
  v.m_bY500km = y500km;
  v.m_dMeridian1 = meridian1;
  v.m_dMeridian2 = meridian2;
  v.m_dReductionHeight = reductionHeight;
  v.m_nDistanceType = distanceType;
  v.m_dRefraction = refraction;
  v.m_dEllipsoidA = ellipsoidA;
  v.m_dEllipsoidInvF = ellipsoidInvF;
  v.m_dCentreLatitude = centreLatitude;
  v.m_nExpansion = expansion;
  v.m_dProjHeight = projHeight;
  v.m_dProjHeight2 = projHeight2;
  v.m_dFourParams = fourParams;
  v.m_dSevenParams = sevenParams;
}

}  // namespace tools
