/*
 * Turns the common tools' settings and stored rows into the lines of one job-file section, and
 * reads such lines back. Writing stores the view's grid, copies the view into a ToolsSectionData
 * with FromView, and has WriteToolsSectionLines emit the banner, the key:value settings, one block
 * per store and the dash line. Reading goes through CToolsDocSection. BeginRead makes an empty
 * pending ToolsSectionData, and ReadSection fills it, sending each setting line through
 * ReadSetting while a Faults list collects the values it did not take. CommitRead then resets the
 * view and applies the pending data, while AbortRead drops it and leaves the view as it was.
 */
#include "tools/aux_section.h"

#include <array>
#include <cmath>
#include <optional>
#include <type_traits>

#include "platform/number.h"
#include "survey/format.h"
#include "tools/aux_set_form.h"
#include "tools/detail_survey.h"

namespace tools {

namespace {

// The section's closing line; IsBanner leaves it out, so it is never mistaken for another
// section's banner.
const char* const kEndLine = "----------------------------";  // 28 dashes

// The format each setting has always had, or the digits it needs beyond that to read
// back as it was (an estimated scale 1.0000180500437 has more than ten decimals).
std::string F(double v, int decimals) { return platform::FormatFixedExact(v, decimals); }
// Six decimals, used for the lengths, heights and detail-survey figures.
std::string F6(double v) { return F(v, 6); }
std::string Int(int v) { return std::to_string(v); }

// Puts sep between the items, never after the last: {"a","b"} with ';' gives "a;b". An empty list
// gives "", so an empty store writes an empty value.
std::string Join(const std::vector<std::string>& items, char sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// Another section's banner (or any "----------X----------" line but the closing one).
bool IsBanner(const std::string& line) { return line != kEndLine && app::IsSectionBoundary(line); }

// The store index of "[name]", or -1.
int BlockOpener(const std::string& line) {
  // There must be at least one character between the brackets. The first table entry whose block
  // equals the name decides the store.
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return -1;
  const std::string name = line.substr(1, line.size() - 2);
  for (const ToolInfo& t : kToolTable)
    if (name == t.block) return t.store;
  return -1;
}

// Lines that end an open block (or open settings) without being part of it.
bool EndsOpenPart(const std::string& line) {
  // The inner loops test this on the peeked line and stop without consuming it, so the outer loop
  // reads that line next.
  return line == "[设置]" || line == kEndLine || IsBanner(line) || BlockOpener(line) >= 0;
}

// The settings not taken as they stand, with the value kept; the last line of a
// repeated key decides.
class Faults {
 public:
  // A line of the key: what earlier lines of it gave no longer counts.
  void NewLine(const std::string& key) {
    // If a key is given twice and the second line is taken, the first line's fault disappears; a
    // fault of the second line stays.
    std::erase_if(list_, [&key](const app::SettingFault& f) { return f.key == key; });
  }
  void Add(app::SettingFault::Kind kind, const std::string& key, const std::string& text, std::string used,
           const platform::ValueRange* range = nullptr) {
    // Every fault is filed under the one section name; a range is stored only when the caller
    // passes one.
    list_.push_back({kind, "常用工具设置", key, text, std::move(used),
                     range ? std::optional(*range) : std::nullopt});
  }
  const std::vector<app::SettingFault>& List() const { return list_; }

 private:
  std::vector<app::SettingFault> list_;
};

std::string Shown(int v) { return std::to_string(v); }
// The round-trip format makes the kept value named in the note the exact double rather than a
// rounded one.
std::string Shown(double v) { return platform::FormatRoundTrip(v); }

// Sets v only when the text is one value of its kind in [lo, hi]: a damaged file keeps
// the reset, and says so.
template <class T>
void ReadRanged(const std::string& key, const std::string& text, T lo, T hi, T& v, Faults& faults) {
  std::optional<T> x;
  // The reader is chosen at compile time, so ints accept only whole numbers.
  if constexpr (std::is_same_v<T, int>) x = platform::ReadInteger(text);
  else x = platform::ReadNumber(text);
  // Both bounds are inclusive. For example, "12" for 角度取位 (range 0..10) reads as a number, so the
  // fault is kOutOfRange and the value stays 1 after a reset.
  if (x && *x >= lo && *x <= hi) v = *x;
  else faults.Add(x ? app::SettingFault::kOutOfRange : app::FaultOf(text, std::is_same_v<T, int>), key, text, Shown(v));
}

// A figure: a fault out of range names the range.
void ReadRanged(const std::string& key, const std::string& text, const platform::ValueRange& r, double& v,
                Faults& faults) {
  const std::optional<double> x = platform::ReadNumber(text);
  // Here the ValueRange decides membership. Only a number that lies outside it passes the range on
  // to the fault; unreadable text passes none.
  if (x && r.Holds(*x)) v = *x;
  else faults.Add(x ? app::SettingFault::kOutOfRange : app::FaultOf(text, false), key, text, Shown(v), x ? &r : nullptr);
}

void ReadBool(const std::string& key, const std::string& text, bool& v, Faults& faults) {
  // x starts from the current flag, so a refused line such as "2" leaves the flag unchanged.
  int x = v ? 1 : 0;
  ReadRanged(key, text, 0, 1, x, faults);
  v = x != 0;
}

template <std::size_t N>
void ReadNumbers(const std::string& key, const std::string& text, std::array<double, N>& out,
                 const std::array<platform::ValueRange, N>& ranges, Faults& faults) {
  std::vector<std::string> items;
  survey::SplitText(text, items, ',');
  // Items are matched by position: items past N are ignored, and missing ones keep their values.
  // For example, "1,2" for the four parameters sets only the first two. Each item is checked on
  // its own, under the same key.
  for (std::size_t i = 0; i < N && i < items.size(); ++i) ReadRanged(key, items[i], ranges[i], out[i], faults);
}

std::vector<std::string> SplitPoints(const std::string& text) {
  std::vector<std::string> items;
  survey::SplitText(text, items, ';');
  // A trailing ";" adds no point.
  while (!items.empty() && items.back().empty()) items.pop_back();
  // The cap holds here too, so one setting line cannot give a store more rows than a block may
  // hold.
  if (items.size() > kMaxBlockRows) items.resize(kMaxBlockRows);
  return items;
}

// False for a key no setting has (the line was not used).
bool ReadSetting(const std::string& key, const std::string& value, int fileVersion, ToolsSectionData& d,
                 Faults& faults) {
  // This runs before the key is matched, so the latest line of a key always decides which of its
  // faults count.
  faults.NewLine(key);
  if (key == "坐标系") {
    // Old files count from 0 without the custom entry (wide, so a huge value cannot wrap).
    const auto n = platform::ReadInteger(value);
    // For example, "2" becomes 3 in a version-500 file and stays 2 in a newer one. Unreadable text
    // gives -1, which the range check refuses.
    const long long x = n ? static_cast<long long>(*n) + (fileVersion <= 500 ? 1 : 0) : -1;
    // The range 0..4 is applied after the shift, so an old file's 4 becomes 5 and is refused.
    if (x >= 0 && x <= 4) d.coordSystem = static_cast<int>(x);
    else faults.Add(n ? app::SettingFault::kOutOfRange : app::FaultOf(value, true), key, value, Shown(d.coordSystem));
  } else if (key == "Y坐标含500公里") ReadBool(key, value, d.y500km, faults);
  // The custom ellipsoid as the settings dialog allows it; anything else keeps the reset.
  else if (key == "自定义椭球长半轴") ReadRanged(key, value, survey::kEllipsoidARange, d.ellipsoidA, faults);
  else if (key == "自定义椭球扁率分母") ReadRanged(key, value, survey::kEllipsoidInvFRange, d.ellipsoidInvF, faults);
  else if (key == "椭球膨胀方式") ReadRanged(key, value, 0, 4, d.expansion, faults);
  else if (key == "投影面大地高") ReadRanged(key, value, kSurfaceRange, d.projHeight, faults);
  else if (key == "换带后投影面大地高") ReadRanged(key, value, kSurfaceRange, d.projHeight2, faults);
  else if (key == "测区中心纬度") ReadRanged(key, value, kCentreLatitudeRange, d.centreLatitude, faults);
  else if (key == "换带前中央子午线经度") ReadRanged(key, value, kMeridianRange, d.meridian1, faults);
  else if (key == "换带后中央子午线经度") ReadRanged(key, value, kMeridianRange, d.meridian2, faults);
  else if (key == "高程归算面") ReadRanged(key, value, kSurfaceRange, d.reductionHeight, faults);
  else if (key == "距离类型") ReadRanged(key, value, 0, 2, d.distanceType, faults);
  else if (key == "大气折光系数") ReadRanged(key, value, survey::kRefractionRange, d.refraction, faults);
  else if (key == "坐标转换公共点") {
    // Replaces whatever the store held, including rows from a block read earlier.
    d.stores[kStoreFourCommonPoints] = SplitPoints(value);
    // Old files get their four parameters estimated from at least two points. A later 坐标转换四参数 line
    // still overwrites them item by item.
    if (fileVersion <= 500 && d.stores[kStoreFourCommonPoints].size() >= 2)
      EstimateFourParameters(d.stores[kStoreFourCommonPoints], d.fourParams.data());
  } else if (key == "坐标转换四参数") ReadNumbers(key, value, d.fourParams, kFourParamRanges, faults);
  else if (key == "七参数坐标转换公共点") d.stores[kStoreSevenCommonPoints] = SplitPoints(value);
  else if (key == "坐标转换七参数") ReadNumbers(key, value, d.sevenParams, kSevenParamRanges, faults);
  else if (key == "碎部测量观测方式") ReadRanged(key, value, 0, 2, d.detail.mode, faults);
  else if (key == "竖盘顺时针注记") ReadBool(key, value, d.detail.clockwise, faults);
  else if (key == "碎部测量后视" || key == "碎部测量测站") {
    std::vector<std::string> items;
    // A CR left in the line is saved as a blank: read it as one now, so the field trim
    // takes it and the next load reads the same name.
    survey::SplitText(app::BlankLineBreaks(value), items, ',');
    // The same parser serves both keys; only the target fields differ.
    const bool station = key == "碎部测量测站";
    // Items present are taken in order; missing ones keep their values.
    if (!items.empty()) (station ? d.detail.station : d.detail.backsight) = items[0];
    // The pointers line up with items 1..5 after the name. The backsight has no instrument height
    // or index error, so its last two pointers are null and those items are skipped. For example,
    // "B1,100,200,5" sets the name, X, Y and H.
    double* nums[5] = {station ? &d.detail.stationX : &d.detail.backsightX,
                       station ? &d.detail.stationY : &d.detail.backsightY,
                       station ? &d.detail.stationH : &d.detail.backsightH,
                       station ? &d.detail.instrumentHeight : nullptr, station ? &d.detail.indexError : nullptr};
    // Stopping at i <= 5 ends at the index error; any further items are ignored.
    for (std::size_t i = 1; i < items.size() && i <= 5; ++i)
      if (nums[i - 1]) ReadRanged(key, items[i], kDetailNumberRanges[i - 1], *nums[i - 1], faults);
  } else if (key == "碎部测量显示点名或高程") ReadRanged(key, value, 0, 1, d.detail.showNameOrHeight, faults);
  else if (key == "碎部测量显示小圆点") ReadBool(key, value, d.detail.showDot, faults);
  else if (key == "角度取位") ReadRanged(key, value, 0, 10, d.angleDecimals, faults);
  else if (key == "距离取位") ReadRanged(key, value, 0, 10, d.distDecimals, faults);
  else if (key == "坐标取位") ReadRanged(key, value, 0, 10, d.coordDecimals, faults);
  else if (key == "高程取位") ReadRanged(key, value, 0, 10, d.heightDecimals, faults);
  else if (key == "桩号取位") ReadRanged(key, value, 0, 10, d.chainageDecimals, faults);
  else if (key == "坡度取位") ReadRanged(key, value, 0, 10, d.gradeDecimals, faults);
  else if (key == "经纬度取位") ReadRanged(key, value, 0, 10, d.latLonDecimals, faults);
  else if (key == "适应纸宽") ReadBool(key, value, d.fitWidth, faults);
  else if (key == "适应纸高") ReadBool(key, value, d.padRows, faults);
  else if (key == "上方行数") ReadRanged(key, value, 0, 3, d.linesAbove, faults);
  else if (key == "下方行数") ReadRanged(key, value, 0, 1, d.lineBelow, faults);
  else if (key == "签署栏") {
    std::vector<std::string> items;
    survey::SplitText(app::BlankLineBreaks(value), items, ',');
    // At most 12 texts are read; missing ones keep their values, which are empty after a reset.
    for (std::size_t i = 0; i < items.size() && i < 12; ++i) d.headerTexts[i] = items[i];
  } else {
    // The caller then passes the line over.
    return false;
  }
  return true;
}

}  // namespace

// A plain copy of the fields. The stores hold the grid's latest rows only if StoreGridToData ran
// first, as WriteSection does.
ToolsSectionData ToolsSectionData::FromView(const CAuxView& v) {
  ToolsSectionData d;
  d.coordSystem = v.m_nCoordSystem;
  d.y500km = v.m_bY500km;
  d.ellipsoidA = v.m_dEllipsoidA;
  d.ellipsoidInvF = v.m_dEllipsoidInvF;
  d.expansion = v.m_nExpansion;
  d.projHeight = v.m_dProjHeight;
  d.projHeight2 = v.m_dProjHeight2;
  d.centreLatitude = v.m_dCentreLatitude;
  d.meridian1 = v.m_dMeridian1;
  d.meridian2 = v.m_dMeridian2;
  d.reductionHeight = v.m_dReductionHeight;
  d.distanceType = v.m_nDistanceType;
  d.refraction = v.m_dRefraction;
  d.fourParams = v.m_dFourParams;
  d.sevenParams = v.m_dSevenParams;
  // The detail settings and header texts go through the view's accessors rather than its fields.
  d.detail = v.DetailSettings();
  d.angleDecimals = v.m_nAngleDecimals;
  d.distDecimals = v.m_nDistDecimals;
  d.coordDecimals = v.m_nCoordDecimals;
  d.heightDecimals = v.m_nHeightDecimals;
  d.chainageDecimals = v.m_nChainageDecimals;
  d.gradeDecimals = v.m_nGradeDecimals;
  d.latLonDecimals = v.m_nLatLonDecimals;
  d.fitWidth = v.m_bFitWidth;
  d.padRows = v.m_bPadRows;
  d.linesAbove = v.m_nLinesAbove;
  d.lineBelow = v.m_nLineBelow;
  for (int i = 0; i < 12; ++i) d.headerTexts[static_cast<std::size_t>(i)] = v.GetHeaderText(i);
  d.stores = v.m_stores;
  return d;
}

// The mirror of FromView. CommitRead resets the view first, so any view state the data does not
// carry starts from its defaults.
void ToolsSectionData::ApplyTo(CAuxView& v) const {
  v.m_nCoordSystem = coordSystem;
  v.m_bY500km = y500km;
  v.m_dEllipsoidA = ellipsoidA;
  v.m_dEllipsoidInvF = ellipsoidInvF;
  v.m_nExpansion = expansion;
  v.m_dProjHeight = projHeight;
  v.m_dProjHeight2 = projHeight2;
  v.m_dCentreLatitude = centreLatitude;
  v.m_dMeridian1 = meridian1;
  v.m_dMeridian2 = meridian2;
  v.m_dReductionHeight = reductionHeight;
  v.m_nDistanceType = distanceType;
  v.m_dRefraction = refraction;
  v.m_dFourParams = fourParams;
  v.m_dSevenParams = sevenParams;
  v.SetDetailSettings(detail);
  v.m_nAngleDecimals = angleDecimals;
  v.m_nDistDecimals = distDecimals;
  v.m_nCoordDecimals = coordDecimals;
  v.m_nHeightDecimals = heightDecimals;
  v.m_nChainageDecimals = chainageDecimals;
  v.m_nGradeDecimals = gradeDecimals;
  v.m_nLatLonDecimals = latLonDecimals;
  v.m_bFitWidth = fitWidth;
  v.m_bPadRows = padRows;
  v.m_nLinesAbove = linesAbove;
  v.m_nLineBelow = lineBelow;
  for (int i = 0; i < 12; ++i) v.SetHeaderText(i, headerTexts[static_cast<std::size_t>(i)]);
  v.m_stores = stores;
}

std::vector<std::string> WriteToolsSectionLines(const ToolsSectionData& d) {
  std::vector<std::string> out;
  out.push_back(app::kToolsBanner);
  out.push_back("[设置]");
  // The reader splits at the first colon, so a colon inside a value survives a round trip.
  auto kv = [&out](const char* key, const std::string& value) { out.push_back(std::string(key) + ":" + value); };
  kv("坐标系", Int(d.coordSystem));
  kv("Y坐标含500公里", Int(d.y500km));
  kv("自定义椭球长半轴", F6(d.ellipsoidA));
  // Eleven decimals for 1/f and ten for the d.mmss angles below, so that these values read back as
  // they were.
  kv("自定义椭球扁率分母", F(d.ellipsoidInvF, 11));
  kv("椭球膨胀方式", Int(d.expansion));
  kv("投影面大地高", F6(d.projHeight));
  kv("换带后投影面大地高", F6(d.projHeight2));
  kv("测区中心纬度", F(d.centreLatitude, 10));
  kv("换带前中央子午线经度", F(d.meridian1, 10));
  kv("换带后中央子午线经度", F(d.meridian2, 10));
  kv("高程归算面", F6(d.reductionHeight));
  kv("距离类型", Int(d.distanceType));
  kv("大气折光系数", F6(d.refraction));
  kv("坐标转换公共点", Join(d.stores[kStoreFourCommonPoints], ';'));
  // The offsets are written with 8 decimals, the rotation and scale with 10; ReadNumbers takes
  // them back in the same order.
  kv("坐标转换四参数", F(d.fourParams[0], 8) + "," + F(d.fourParams[1], 8) + "," +
                           F(d.fourParams[2], 10) + "," + F(d.fourParams[3], 10));
  kv("七参数坐标转换公共点", Join(d.stores[kStoreSevenCommonPoints], ';'));
  std::string seven;
  for (std::size_t i = 0; i < 7; ++i) seven += (i ? "," : "") + F(d.sevenParams[i], 8);
  kv("坐标转换七参数", seven);
  const DetailSurveySettings& s = d.detail;
  kv("碎部测量观测方式", Int(s.mode));
  kv("竖盘顺时针注记", Int(s.clockwise));
  // The field order is what ReadSetting expects: name, X, Y, H, and for the station the instrument
  // height, then the index error.
  kv("碎部测量后视", app::SectionSafeText(s.backsight) + "," + F6(s.backsightX) + "," + F6(s.backsightY) + "," + F6(s.backsightH));
  kv("碎部测量测站", app::SectionSafeText(s.station) + "," + F6(s.stationX) + "," + F6(s.stationY) + "," + F6(s.stationH) + "," +
                         F6(s.instrumentHeight) + "," + F6(s.indexError));
  kv("碎部测量显示点名或高程", Int(s.showNameOrHeight));
  kv("碎部测量显示小圆点", Int(s.showDot));
  kv("角度取位", Int(d.angleDecimals));
  kv("距离取位", Int(d.distDecimals));
  kv("坐标取位", Int(d.coordDecimals));
  kv("高程取位", Int(d.heightDecimals));
  kv("桩号取位", Int(d.chainageDecimals));
  kv("坡度取位", Int(d.gradeDecimals));
  kv("经纬度取位", Int(d.latLonDecimals));
  kv("适应纸宽", Int(d.fitWidth));
  kv("适应纸高", Int(d.padRows));
  kv("上方行数", Int(d.linesAbove));
  kv("下方行数", Int(d.lineBelow));
  std::vector<std::string> texts;
  // All 12 texts are written, empty ones too, so positions survive: ",,x" puts x third.
  for (const std::string& t : d.headerTexts) texts.push_back(app::SectionSafeText(t));
  kv("签署栏", Join(texts, ','));
  out.push_back("[设置结束]");
  // Stores without a tool entry are skipped. Every other store's block is written even when empty,
  // with the closer right after the opener.
  for (int store = 0; store < kStoreCount; ++store) {
    const ToolInfo* t = ToolOfStore(store);
    if (!t) continue;
    out.push_back(std::string("[") + t->block + "]");
    // A line break in a row would end its line early: the row would come back as two.
    for (const std::string& row : d.stores[static_cast<std::size_t>(store)]) out.push_back(app::BlankLineBreaks(row));
    out.push_back(std::string("[") + t->block + "结束]");
  }
  out.push_back(kEndLine);
  return out;
}

namespace {

// The outer loop dispatches on each line: blank lines are skipped, the settings part and blocks
// have their own inner loops, and any other line is passed over.
void ReadToolsSectionLines(app::LineReader& in, int fileVersion, ToolsSectionData& d, Faults& faults) {
  // The line just read was not used.
  auto passOver = [&in] { in.Notes().PassOver(in.Position() - 1); };
  while (const std::string* peek = in.Peek()) {
    // The banner is only peeked, so it stays for the next section's reader.
    if (IsBanner(*peek)) return;  // another section: this one was not closed
    std::string line;
    in.Next(&line);
    if (line.empty()) continue;
    if (line == kEndLine) return;
    if (line == "[设置]") {
      // Settings loop: the key is the text before the first colon. A line without a colon, with an
      // empty key or with an unknown key is passed over. For example, "角度取位:2" sets angleDecimals
      // to 2.
      while (const std::string* p = in.Peek()) {
        if (EndsOpenPart(*p)) break;
        in.Next(&line);
        if (line == "[设置结束]") break;
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0 ||
            !ReadSetting(line.substr(0, colon), line.substr(colon + 1), fileVersion, d, faults))
          passOver();
      }
      // The opener and its part are done; the outer loop looks at the line that ended them.
      continue;
    }
    const int store = BlockOpener(line);
    if (store < 0) {
      passOver();
      continue;
    }
    // A block met again adds its rows to what the first one stored.
    const std::string name = line.substr(1, line.size() - 2);
    const std::string closer = "[" + name + "结束]";
    auto& rows = d.stores[static_cast<std::size_t>(store)];
    while (const std::string* p = in.Peek()) {
      if (EndsOpenPart(*p)) break;
      in.Next(&line);
      // The closer is consumed; a line from EndsOpenPart is left for the outer loop.
      if (line == closer) break;
      if (line.empty()) continue;
      // A damaged closing line is no row (every row holds a comma).
      if (app::IsMarkerLike(line)) {
        passOver();
        continue;
      }
      // Rows past the cap are dropped. Only the first overflow records a refusal, and a refusal
      // already noted elsewhere is kept.
      if (rows.size() < kMaxBlockRows) {
        rows.push_back(line);
      } else if (in.Notes().refusal.empty()) {
        in.Notes().refusal =
            "常用工具“" + name + "”的数据超过" + std::to_string(kMaxBlockRows) + "行，本程序不能完整读入";
      }
    }
  }
}

}  // namespace

void ReadToolsSectionLines(app::LineReader& in, int fileVersion, ToolsSectionData& d) {
  // The data is reset first. The faults still listed once the section is read go to the notes
  // together.
  d = ToolsSectionData{};
  Faults faults;
  ReadToolsSectionLines(in, fileVersion, d, faults);
  app::NoteSettingFaults(faults.List(), &in.Notes());
}

void CToolsDocSection::WriteSection(app::LineWriter& out) {
  // Pushes the grid's edits into the stores first; otherwise the file would hold the rows as last
  // stored.
  view_.StoreGridToData();
  for (std::string& line : WriteToolsSectionLines(ToolsSectionData::FromView(view_))) out.Write(std::move(line));
}

void CToolsDocSection::BeginRead(int fileVersion) {
  fileVersion_ = fileVersion;
  // Records the version for ReadSection and starts an empty pending copy.
  pending_ = std::make_unique<ToolsSectionData>();
}

void CToolsDocSection::ReadSection(app::LineReader& in) {
  // Without a BeginRead, the version is the one from the last BeginRead, or the default.
  if (!pending_) pending_ = std::make_unique<ToolsSectionData>();
  // ReadToolsSectionLines resets the data, so a second ReadSection replaces what the first gave.
  ReadToolsSectionLines(in, fileVersion_, *pending_);
}

void CToolsDocSection::CommitRead() {
  // Nothing was read, or the read was aborted: the view keeps what it has.
  if (!pending_) return;
  view_.ResetToDefaults();
  pending_->ApplyTo(view_);
  // Released, so a second CommitRead does nothing.
  pending_.reset();
}

}  // namespace tools
