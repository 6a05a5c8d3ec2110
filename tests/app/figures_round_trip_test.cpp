// Every number a job's sections write reads back, after save and reopen, as the value
// the program computes with: random values of every written field, within the range
// the field may hold, compared bit for bit. Values that a short format would cut
// ("%f" of 0.0000004, "%.10f" of an estimated scale 1.0000180500437) are the point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/doc.h"
#include "drawing/draw_view.h"
#include "platform/fake_ports.h"
#include "platform/number.h"
#include "platform/services.h"
#include "records/dx_shb.h"
#include "records/shzh_shb.h"
#include "records/gcjl_view.h"
#include "records/records_docsection.h"
#include "records/records_section.h"
#include "tests/app/sections_doc.h"
#include "tests/temp_folder.h"
#include "tools/aux_section.h"
#include "tools/aux_set_form.h"
#include "tools/detail_survey.h"
#include "tools/aux_view.h"
#include "tools/tool_codes.h"
#include "traverse/engine/scheme_form.h"
#include "traverse/file/traverse_section.h"
#include "traverse/view/dx_view.h"

namespace {

namespace fs = std::filesystem;

// Doubles of the kinds a job holds: full binary noise, short decimals as typed, tiny
// figures ("0.0000004") and the ends of the range.
class Values {
 public:
  // The generator is seeded from the caller, so a fixed seed gives the same draws on every run and
  // a failing round can be repeated.
  explicit Values(unsigned seed) : rng_(seed) {}
  // rng_() % 5 picks the kind: cases 0, 1 and 2 each take one draw in five, and the plain uniform
  // draw takes the other two. Any draw that lands outside [lo, hi] is replaced by a fresh uniform
  // one, so every value returned lies in the field's range.
  double Real(double lo, double hi) {
    std::uniform_real_distribution<double> u(lo, hi);
    switch (rng_() % 5) {
      case 0: {  // as typed: up to twelve decimals
        // From 0 to 12 decimals inclusive, thirteen choices.
        const int decimals = static_cast<int>(rng_() % 13);
        // Formatting and parsing again gives the double nearest a short decimal. For example,
        // 3.14159 at two decimals becomes "3.14" and then the double read from it. Rounding can
        // step past an end of the range, for example 0.96 at no decimals becomes 1, which is why
        // the result is checked.
        const double v = platform::ParseDouble(platform::FormatFixed(u(rng_), decimals));
        return v >= lo && v <= hi ? v : u(rng_);
      }
      case 1: {  // tiny, as "0.0000004"
        // A digit from 1 to 9 with a random sign.
        const double digit = static_cast<double>(1 + rng_() % 9) * (rng_() % 2 ? -1 : 1);
        // Builds text such as "-4e-7", with an exponent from 5 to 9. A negative result in a range
        // that starts at zero falls back to a uniform draw.
        const double v = platform::ParseDouble(platform::FormatFixed(digit, 0) + "e-" + std::to_string(5 + rng_() % 5));
        return v >= lo && v <= hi ? v : u(rng_);
      }
      // The ends themselves, because the uniform distribution covers [lo, hi) and may never yield
      // hi.
      case 2: return rng_() % 2 ? lo : hi;
      default: return u(rng_);
    }
  }
  // Inclusive of both ends. For (1, 1000000) the width is 1000000, and the result is lo plus the
  // draw modulo that width.
  int Int(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<unsigned>(hi - lo + 1)); }

 private:
  // 64-bit Mersenne twister; each call consumes one 64-bit draw.
  std::mt19937_64 rng_;
};

// A pointer to a live field of the fixture's views, with its name for failure messages. The reopen
// writes into the same objects, so reading through the pointer afterwards shows what came back.
struct DoubleField {
  std::string name;
  double* value;
  double lo, hi;
};
struct IntField {
  std::string name;
  int* value;
  int lo, hi;
};
struct BoolField {
  std::string name;
  bool* value;
};

// Compares the bytes rather than using ==, so -0.0 and 0.0 count as different and a value that
// changed in its last bit fails.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Members are built in declaration order: the views come first, then the sections that hold them,
// then the document.
class FiguresRoundTrip : public ::testing::Test {
 protected:
  // Wires the document to the three sections before each test, through the shared test helper.
  void SetUp() override {
    doc_test::NewDocument(doc, recordsSection, traverseSection, toolsSection);
  }

  // Every number field the three sections write, with the range it may hold.
  void Fields() {
    // Registers a double with an explicit range; only the ellipse scale uses it.
    auto dbl = [this](const std::string& name, double& v, double lo, double hi) { doubles.push_back({name, &v, lo, hi}); };
    // The range a field keeps is the one its dialog and the reader share.
    auto ranged = [this](const std::string& name, double& v, const platform::ValueRange& r) {
      doubles.push_back({name, &v, r.lo, r.hi});
    };
    // Registers an int field. The m_b... members passed here are ints, since the lambda takes
    // int&, so they are drawn as 0 or 1.
    auto integer = [this](const std::string& name, int& v, int lo, int hi) { ints.push_back({name, &v, lo, hi}); };
    // Records: the summary's settings and the three books.
    integer("外业整理 角度取位", records.m_nAngleDecimals, 0, 2);
    integer("外业整理 边长取位", records.m_nDistDecimals, 0, 6);
    integer("外业整理 高差取位", records.m_nDhDecimals, 0, 6);
    integer("外业整理 上方行数", records.m_nResultsLinesAbove, 0, 3);
    integer("外业整理 下方行数", records.m_nResultsLinesBelow, 0, 1);
    CDxShb& dx = records.m_dx;
    integer("导线记录 上方行数", dx.m_nLinesAbove, 0, 3);
    integer("导线记录 下方行数", dx.m_nLinesBelow, 0, 1);
    integer("导线记录 测回数", dx.m_nSets, 1, 6);
    integer("导线记录 表格行数", dx.m_nTableRows, 12, 60);
    ranged("导线记录 打印字高", dx.m_dPrintHeight, records::kPrintHeightRange);
    ranged("导线记录 大气折光系数", dx.m_dRefraction, records::kRefractionRange);
    integer("导线记录 90-盘左", dx.m_bVerticalFrom90, 0, 1);
    integer("导线记录 距离类型", dx.m_nDistanceType, 0, 2);
    ranged("导线记录 测距加常数", dx.m_dEdmConstant, records::kEdmConstantRange);
    ranged("导线记录 测距乘常数", dx.m_dEdmScale, records::kEdmScaleRange);
    integer("水平角记录 上方行数", records.m_shpj.m_nLinesAbove, 0, 3);
    integer("水平角记录 下方行数", records.m_shpj.m_nLinesBelow, 0, 1);
    integer("水平角记录 测回数", records.m_shpj.m_nSets, 1, 6);
    integer("水平角记录 表格行数", records.m_shpj.m_nTableRows, 12, 60);
    ranged("水平角记录 打印字高", records.m_shpj.m_dPrintHeight, records::kPrintHeightRange);
    CShzhShb& shzh = records.m_shzh;
    integer("水准记录 上方行数", shzh.m_nLinesAbove, 0, 3);
    integer("水准记录 下方行数", shzh.m_nLinesBelow, 0, 1);
    integer("水准记录 水准观测方式", shzh.m_nLevellingMode, 0, 2);
    integer("水准记录 水准数据省略小数点", shzh.m_bOmitDecimalPoint, 0, 1);
    ranged("水准记录 基辅差", shzh.m_dStaffConstant, records::kStaffConstantRange);
    integer("水准记录 水准读数为实际2倍", shzh.m_bDoubledReadings, 0, 1);
    integer("水准记录 表格行数", shzh.m_nTableRows, 12, 60);
    ranged("水准记录 打印字高", shzh.m_dPrintHeight, records::kPrintHeightRange);

    // Traverse: the scheme, the drawing's settings kept with it, the decimals.
    CDxView& t = traverse;
    // Fields of the traverse view, saved by the traverse section.
    integer("导线类型", t.m_nTraverseType, 0, 5);
    integer("概算", t.m_bReduce, 0, 1);
    integer("坐标系", t.m_nEllipsoid, 0, 4);
    integer("Y含500", t.m_bY500, 0, 1);
    integer("投影改化", t.m_bProjCorrection, 0, 1);
    integer("边长归算", t.m_bDistReduce, 0, 1);
    ranged("边长归算高程面", t.m_dReduceHeight, traverse::kReduceHeightRange);
    ranged("自定义椭球长半轴", t.m_dEllipA, survey::kEllipsoidARange);
    ranged("自定义椭球扁率分母", t.m_dEllipInvF, survey::kEllipsoidInvFRange);
    integer("近似平差反算", t.m_bBackCompute, 0, 1);
    integer("显示改正后坐标增量", t.m_bShowCorrectedIncrements, 0, 1);
    integer("角度改正前坐标闭合差", t.m_bClosureBeforeAngleCorrection, 0, 1);
    integer("严密平差", t.m_bRigorous, 0, 1);
    integer("验后方差定权", t.m_bHelmert, 0, 1);
    ranged("测角中误差", t.m_dAngleRms, traverse::kAngleRmsRange);
    integer("测距类型", t.m_nDistErrorType, 0, 2);
    ranged("测距A值", t.m_dDistA, traverse::kDistARange);
    ranged("测距B值", t.m_dDistB, traverse::kDistBRange);
    integer("平面等级", t.m_nPlaneGrade, 0, 7);
    ranged("方位角闭合差限差", t.m_dAzClosureCoef, traverse::kAzClosureCoefRange);
    integer("导线全长闭合差限差", t.m_nRelClosureLimit, 1, 1000000);
    integer("高程等级", t.m_nHeightGrade, 0, 5);
    ranged("高程闭合差限差", t.m_dHeightClosureCoef, traverse::kHeightClosureCoefRange);
    integer("高程类型", t.m_nHeightRouteType, 0, 1);
    integer("水准定权", t.m_nLevelWeight, 0, 1);
    integer("高程距离单位", t.m_nDistUnit, 0, 1);
    integer("坐标导线闭合差分配方式", t.m_nClosureDistribution, 0, 2);
    // Drawing fields sit in the traverse group because the traverse section reaches the drawing
    // through the lambda it is given.
    integer("已知点类型", drawing.m_nKnownSymbol, 0, 3);
    integer("未知点类型", drawing.m_nOtherSymbol, 0, 3);
    // A lower bound of 1e-9 keeps the scale positive while still admitting tiny draws such as
    // 4e-7.
    dbl("椭圆比例", drawing.m_dEllipseScale, 1e-9, 1000);
    integer("平差 角度取位", t.m_nAngleDecimals, 0, 2);
    integer("平差 距离取位", t.m_nDistDecimals, 0, 6);
    integer("平差 坐标取位", t.m_nCoordDecimals, 0, 6);
    integer("平差 高差取位", t.m_nDhDecimals, 0, 6);
    integer("平差 高程取位", t.m_nHeightDecimals, 0, 6);
    integer("平差 上方行数", t.m_nLinesAbove, 0, 3);
    integer("平差 下方行数", t.m_nLineBelow, 0, 1);

    // Tools: the settings, both parameter sets, the detail survey's station.
    CAuxView& a = tools;
    integer("工具 坐标系", a.m_nCoordSystem, 0, 4);
    // Plain bool members go to bools and are drawn as Int(0, 1) != 0.
    bools.push_back({"Y坐标含500公里", &a.m_bY500km});
    ranged("工具 自定义椭球长半轴", a.m_dEllipsoidA, survey::kEllipsoidARange);
    ranged("工具 自定义椭球扁率分母", a.m_dEllipsoidInvF, survey::kEllipsoidInvFRange);
    integer("椭球膨胀方式", a.m_nExpansion, 0, 4);
    ranged("投影面大地高", a.m_dProjHeight, tools::kSurfaceRange);
    ranged("换带后投影面大地高", a.m_dProjHeight2, tools::kSurfaceRange);
    ranged("测区中心纬度", a.m_dCentreLatitude, tools::kCentreLatitudeRange);
    ranged("换带前中央子午线经度", a.m_dMeridian1, tools::kMeridianRange);
    ranged("换带后中央子午线经度", a.m_dMeridian2, tools::kMeridianRange);
    ranged("高程归算面", a.m_dReductionHeight, tools::kSurfaceRange);
    integer("工具 距离类型", a.m_nDistanceType, 0, 2);
    ranged("工具 大气折光系数", a.m_dRefraction, survey::kRefractionRange);
    // Names in the order of m_dFourParams; each index takes its own range from kFourParamRanges.
    const char* four[] = {"X0", "Y0", "旋转", "尺度"};
    for (std::size_t i = 0; i < 4; ++i)
      ranged(std::string("四参数 ") + four[i], a.m_dFourParams[i], tools::kFourParamRanges[i]);
    // The seven parameters are named by their number, counted from 1.
    for (std::size_t i = 0; i < 7; ++i)
      ranged("七参数 " + std::to_string(i + 1), a.m_dSevenParams[i], tools::kSevenParamRanges[i]);
    integer("碎部测量观测方式", a.m_nDetailMode, 0, 2);
    bools.push_back({"竖盘顺时针注记", &a.m_bClockwise});
    // Indices 0 to 4 give the ranges for X, Y, H, instrument height and index error; the backsight
    // and the station share the first three.
    const platform::ValueRange* detail = tools::kDetailNumberRanges.data();
    ranged("后视 X", a.m_dBacksightX, detail[0]);
    ranged("后视 Y", a.m_dBacksightY, detail[1]);
    ranged("后视 H", a.m_dBacksightH, detail[2]);
    ranged("测站 X", a.m_dStationX, detail[0]);
    ranged("测站 Y", a.m_dStationY, detail[1]);
    ranged("测站 H", a.m_dStationH, detail[2]);
    ranged("仪器高", a.m_dInstrumentHeight, detail[3]);
    ranged("指标差", a.m_dIndexError, detail[4]);
    integer("碎部测量显示点名或高程", a.m_nShowNameOrHeight, 0, 1);
    bools.push_back({"碎部测量显示小圆点", &a.m_bShowDot});
    integer("工具 角度取位", a.m_nAngleDecimals, 0, 10);
    integer("工具 距离取位", a.m_nDistDecimals, 0, 10);
    integer("工具 坐标取位", a.m_nCoordDecimals, 0, 10);
    integer("工具 高程取位", a.m_nHeightDecimals, 0, 10);
    integer("桩号取位", a.m_nChainageDecimals, 0, 10);
    integer("坡度取位", a.m_nGradeDecimals, 0, 10);
    integer("经纬度取位", a.m_nLatLonDecimals, 0, 10);
    bools.push_back({"适应纸宽", &a.m_bFitWidth});
    bools.push_back({"适应纸高", &a.m_bPadRows});
    integer("工具 上方行数", a.m_nLinesAbove, 0, 3);
    integer("工具 下方行数", a.m_nLineBelow, 0, 1);
  }

  // Holds the job file for the test's lifetime.
  test::TempFolder folder;
  // Records every message the save and the open raise; the tests expect none.
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  CGcJlView records;
  CDxView traverse;
  CAuxView tools;
  drawing::CDrawView drawing;
  records::CRecordsDocSection recordsSection{records};
  // The section gets the drawing through a call, so it reads and writes the fixture's drawing
  // member.
  traverse::CTraverseDocSection traverseSection{traverse, [this] { return &drawing; }};
  tools::CToolsDocSection toolsSection{tools};
  app::CVornDoc doc;
  // Filled by Fields() with pointers into the views above; valid while the fixture lives.
  std::vector<DoubleField> doubles;
  std::vector<IntField> ints;
  std::vector<BoolField> bools;
};

TEST_F(FiguresRoundTrip, EveryWrittenFigureReadsBackAsTheValueInForce) {
  Fields();
  // A fixed seed makes the sixty rounds the same on each run, so the round printed with a failure
  // can be repeated.
  Values random(20261212);
  const std::string path = folder.File("job.qvt");
  // Each round draws new values, saves and reopens over the same path.
  for (int round = 0; round < 60; ++round) {
    for (DoubleField& f : doubles) *f.value = random.Real(f.lo, f.hi);
    for (IntField& f : ints) *f.value = random.Int(f.lo, f.hi);
    for (BoolField& f : bools) *f.value = random.Int(0, 1) != 0;
    // A traverse type allows only some of the scheme's switches: the program
    // computes with them as the type rules leave them.
    traverse.ApplyTypeRules();
    // The snapshot is taken after the type rules, so the expected values are the ones the program
    // computes with, not the raw draws.
    std::vector<double> wrote;
    for (const DoubleField& f : doubles) wrote.push_back(*f.value);
    std::vector<int> wroteInts;
    for (const IntField& f : ints) wroteInts.push_back(*f.value);
    std::vector<bool> wroteBools;
    for (const BoolField& f : bools) wroteBools.push_back(*f.value);

    // Opening reads back into the same view objects, overwriting the fields the pointers name.
    ASSERT_TRUE(doc.OnSaveDocument(path)) << "round " << round;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << "round " << round;
    // gtest evaluates the streamed message only when the check fails, so Messages()[0] is read
    // only when there is a message.
    EXPECT_TRUE(msg.Messages().empty()) << "round " << round << ": " << msg.Messages()[0];

    // On failure both values are printed in round-trip form, so the digits lost on the way show.
    for (std::size_t i = 0; i < doubles.size(); ++i)
      EXPECT_TRUE(SameBits(*doubles[i].value, wrote[i]))
          << doubles[i].name << ": " << platform::FormatRoundTrip(wrote[i]) << " came back as "
          << platform::FormatRoundTrip(*doubles[i].value);
    for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(*ints[i].value, wroteInts[i]) << ints[i].name;
    for (std::size_t i = 0; i < bools.size(); ++i) EXPECT_EQ(*bools[i].value, wroteBools[i]) << bools[i].name;
    // Stops at the first failing round rather than repeating the same failures for every round
    // left.
    if (HasFailure()) break;
  }
}

// The sample job's four parameters estimated from its common points: the scale
// 1.0000180500437 has more than the ten decimals "%.10f" keeps. K1 transforms the
// same after save and reopen. A small error-ellipse scale reopens as it was, without
// a word.
TEST_F(FiguresRoundTrip, EstimatedParametersAndASmallEllipseScaleSurviveReopening) {
  const std::string path = folder.File("job.qvt");
  // Works on a copy, so saving never writes over the sample job; the folder is fresh, so copy_file
  // has no file to clash with.
  fs::copy_file(std::string(QUINTAR_SOURCE_DIR) + "/examples/common-tools.qvt", path);
  ASSERT_TRUE(doc.OnOpenDocument(path));
  // Replaces the parameters read from the file with a fresh estimate from the job's common points.
  ASSERT_TRUE(tools::EstimateFourParameters(tools.m_stores[tools::kStoreFourCommonPoints], tools.m_dFourParams.data()));
  // Thirteen decimals show that the scale carries digits beyond the ten that "%.10f" keeps.
  ASSERT_EQ(platform::FormatFixed(tools.m_dFourParams[3], 13), "1.0000180500437");
  // "%f" keeps six decimals, so this value would be written as 0.000000.
  drawing.m_dEllipseScale = 0.0000004;
  // Opens the four-parameter tool and computes it, checks that the first row is K1, and returns
  // the text of its columns 4 and 5 joined by a space.
  auto k1 = [this] {
    EXPECT_TRUE(tools.ShowTool(tools::ToolCode::ZBZHH4CSH));
    tools.OnCompute();
    EXPECT_EQ(tools.GetCellText(1, 1), "K1");
    return tools.GetCellText(1, 4) + " " + tools.GetCellText(1, 5);
  };
  // Taken before the save, so it can be compared with the result after the reopen.
  const std::string computed = k1();
  EXPECT_EQ(computed, "3375600.8097 531989.1823");
  // A copy of the estimate, kept apart from the fields the reopen overwrites.
  const std::array<double, 4> estimated = tools.m_dFourParams;
  ASSERT_TRUE(doc.OnSaveDocument(path));
  ASSERT_TRUE(doc.OnOpenDocument(path));
  EXPECT_TRUE(msg.Messages().empty()) << msg.Messages()[0];
  // Each parameter must come back with the same bits; the failing index is printed.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameBits(tools.m_dFourParams[i], estimated[i])) << i;
  EXPECT_EQ(k1(), computed);
  // Exact equality with the literal: even a small change to the scale fails here.
  EXPECT_EQ(drawing.m_dEllipseScale, 0.0000004);
}

}  // namespace
