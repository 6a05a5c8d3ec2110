// The tools section of the job file: the golden text of a job using every key and
// block (byte-exact in GBK with CR LF), write -> read -> write, the rules of old
// files, and damaged sections that must not swallow or lose data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "tools/aux_section.h"

using namespace tools;

namespace {

// Fills every setting, the two common-point stores and, for each tool in kToolTable, a two-row
// store whose first row names the tool's code and whose second holds three empty fields; the ZHDX
// store is then left empty.
ToolsSectionData FullJob() {
  ToolsSectionData d;
  d.coordSystem = 0;
  d.y500km = false;
  d.ellipsoidA = 6378245;
  d.ellipsoidInvF = 298.3;
  d.expansion = 3;
  d.projHeight = 1.2345678;
  d.projHeight2 = 250;
  d.centreLatitude = 30.3;
  d.meridian1 = 114;
  d.meridian2 = 111;
  d.reductionHeight = 45.5;
  d.distanceType = 1;
  d.refraction = 0.13;
  d.fourParams = {100.5, -200.25, 0.3015, 1.0000123};
  d.sevenParams = {-15.1, 120.2, 80.3, 2.5, 0.1, -0.2, 0.3};
  d.stores[kStoreFourCommonPoints] = {"1000,2000,1100.5,1800.2", "1500,2600,1600.1,2400.9"};
  d.stores[kStoreSevenCommonPoints] = {"1,2,3,4,5,6"};
  d.detail.mode = 0;
  d.detail.clockwise = false;
  d.detail.backsight = "K1";
  d.detail.backsightX = 100;
  d.detail.backsightY = 200;
  d.detail.backsightH = 30;
  d.detail.station = "K2";
  d.detail.stationX = 150;
  d.detail.stationY = 250;
  d.detail.stationH = 31;
  d.detail.instrumentHeight = 1.5;
  d.detail.indexError = 12;
  d.detail.showNameOrHeight = 0;
  d.detail.showDot = false;
  d.angleDecimals = 2;
  d.distDecimals = 3;
  d.coordDecimals = 3;
  d.heightDecimals = 3;
  d.chainageDecimals = 2;
  d.gradeDecimals = 2;
  d.latLonDecimals = 5;
  d.fitWidth = false;
  d.padRows = false;
  d.linesAbove = 2;
  d.lineBelow = 0;
  d.headerTexts = {"工程名称：某线", "", "第 1 页", "", "", "", "", "", "计算：张", "", "复核：李", "日期：2026.12.10"};
  for (const ToolInfo& t : kToolTable) d.stores[t.store] = {std::string("A,") + t.code, ",,"};
  d.stores[kStoreZhdx].clear();
  return d;
}

// Joins lines as the file holds them: each one is converted from UTF-8 to GBK and ended with CR
// LF.
std::string Gbk(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += *platform::Utf8ToGbk(l) + "\r\n";
  return out;
}

// Takes the first line as the banner and reads the section from the next one. It reports the
// reader's position and lost notes when asked, then returns the section written back from what was
// read. Every caller must therefore start its lines with a banner.
std::vector<std::string> Read(std::vector<std::string> lines, int version, ToolsSectionData& d,
                              std::size_t* consumed = nullptr, std::vector<std::string>* lost = nullptr) {
  app::LineReader in(std::move(lines));
  std::string banner;
  in.Next(&banner);
  ReadToolsSectionLines(in, version, d);
  if (consumed) *consumed = in.Position();
  if (lost) *lost = in.Notes().lost;
  return WriteToolsSectionLines(d);
}

// FullJob's section, converted to GBK with CR LF, must match the stored golden file byte for byte.
TEST(ToolsSection, GoldenJobIsByteExact) {
  const std::string path = std::string(QUINTAR_SOURCE_DIR) + "/tests/tools/data/tools_section.golden";
  const std::string written = Gbk(WriteToolsSectionLines(FullJob()));
  // Opened in binary so the CR LF pairs are compared as stored.
  std::ifstream f(path, std::ios::binary);
  ASSERT_TRUE(f) << path;
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(written, ss.str());
}

TEST(ToolsSection, WriteReadWriteIsIdentical) {
  const auto first = WriteToolsSectionLines(FullJob());
  ToolsSectionData d;
  std::vector<std::string> lost;
  // Rereading the written lines at version 520 must write them again unchanged.
  EXPECT_EQ(Read(first, 520, d, nullptr, &lost), first);
  EXPECT_TRUE(lost.empty());  // what the program writes reads back without a word
  EXPECT_EQ(d.stores[kStoreGszhsh], (std::vector<std::string>{"A,GSZHSH", ",,"}));
  EXPECT_EQ(d.projHeight, 1.2345678);  // more decimals than "%f" has are written, not lost
  EXPECT_EQ(d.headerTexts[11], "日期：2026.12.10");
  EXPECT_EQ(d.detail.station, "K2");
  EXPECT_DOUBLE_EQ(d.detail.indexError, 12);
  // A new job writes and reads back as a new job.
  ToolsSectionData fresh;
  EXPECT_EQ(Read(WriteToolsSectionLines(ToolsSectionData{}), 520, fresh), WriteToolsSectionLines(ToolsSectionData{}));
}

TEST(ToolsSection, TextsWithCommasOrLineBreaksKeepTheirFields) {
  ToolsSectionData d;
  d.headerTexts[0] = "甲,乙";
  d.detail.station = "S,1\r";
  d.stores[kStoreGszhsh] = {"P\n1,30.3,114.2"};
  ToolsSectionData back;
  // A comma written inside a text comes back as a full-width comma and a line feed inside a stored
  // row as a blank. The station's trailing CR does not come back. No text splits into extra
  // fields, so stationX stays 0.
  Read(WriteToolsSectionLines(d), 520, back);
  EXPECT_EQ(back.stores[kStoreGszhsh], (std::vector<std::string>{"P 1,30.3,114.2"}));
  EXPECT_EQ(back.headerTexts[0], "甲，乙");
  EXPECT_EQ(back.headerTexts[1], "");
  EXPECT_EQ(back.detail.station, "S，1");
  EXPECT_DOUBLE_EQ(back.detail.stationX, 0);

  // A CR inside a line handed to the reader is saved as a blank; reading takes it as
  // one at once, so the next load reads what this one did.
  const std::vector<std::string> damaged = {app::kToolsBanner, "[设置]", "签署栏:甲,日期：\r",
                                            "碎部测量测站:K1\r,1,2,3", "[设置结束]", "----------------------------"};
  ToolsSectionData once, twice;
  const auto written = Read(damaged, 520, once);
  EXPECT_EQ(once.headerTexts[1], "日期：");
  EXPECT_EQ(once.detail.station, "K1");
  EXPECT_EQ(Read(written, 520, twice), written);
}

TEST(ToolsSection, OldFilesShiftTheSystemAndEstimateFourParameters) {
  struct Case {
    int version;
    std::vector<std::string> settings;
    int coordSystem;
    double x0;
  };
  // Two points shifted by (10, 20): the estimate gives X0 = 10.
  const std::string points = "坐标转换公共点:0,0,10,20;100,0,110,20";
  // At version 500 the stored system gains one, so 1 reads as 2; at 520 it is kept. A result out
  // of range, or the largest int, which must not wrap, leaves the reset value 2. Version 500, and
  // not 520, estimates the four parameters from the common points, and a four-parameter line after
  // them gives X0 = 7 instead.
  const Case cases[] = {
      {500, {"坐标系:1"}, 2, 0},
      {520, {"坐标系:1"}, 1, 0},
      {500, {"坐标系:4"}, 2, 0},  // would be 5: out of range, reset kept
      {500, {"坐标系:2147483647"}, 2, 0},  // the shift must not wrap round
      {500, {points}, 2, 10},
      {500, {points, "坐标转换四参数:7,8,0,1"}, 2, 7},
      {520, {points}, 2, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {app::kToolsBanner, "[设置]"};
    lines.insert(lines.end(), c.settings.begin(), c.settings.end());
    lines.push_back("[设置结束]");
    ToolsSectionData d;
    Read(lines, c.version, d);
    EXPECT_EQ(d.coordSystem, c.coordSystem) << c.version << " " << c.settings[0];
    EXPECT_NEAR(d.fourParams[0], c.x0, 1e-9) << c.version << " " << c.settings.back();
  }
}

// A setting that is no whole number of its kind, or out of range, keeps the reset
// and is named with it in the notes (atof would read "12abc" as 12 and "" as 0).
TEST(ToolsSection, SettingLinesAsTheReaderTakesThem) {
  struct Case {
    const char* line;
    bool (*check)(const ToolsSectionData&);
    const char* note;  // "" when taken without a word
  };
  const Case cases[] = {
      {"距离类型2", [](const ToolsSectionData& d) { return d.distanceType == 0; }, ""},
      {":2", [](const ToolsSectionData& d) { return d.distanceType == 0; }, ""},
      {"大气折光系数:", [](const ToolsSectionData& d) { return d.refraction == 0.14; },
       "常用工具设置中的“大气折光系数”没有数值，已改用0.14"},
      {"签署栏:甲,乙", [](const ToolsSectionData& d) { return d.headerTexts[0] == "甲" && d.headerTexts[1] == "乙" && d.headerTexts[2].empty(); }, ""},
      {"坐标转换四参数:5,6", [](const ToolsSectionData& d) { return d.fourParams[0] == 5 && d.fourParams[1] == 6 && d.fourParams[3] == 0; }, ""},
      {"坐标转换四参数:5,6x,7", [](const ToolsSectionData& d) { return d.fourParams[0] == 5 && d.fourParams[1] == 0 && d.fourParams[2] == 7; },
       "常用工具设置中的“坐标转换四参数”不是数字（6x），已改用0"},
      {"自定义椭球长半轴:-1", [](const ToolsSectionData& d) { return d.ellipsoidA == 6378137; },
       "常用工具设置中的“自定义椭球长半轴”超出范围（-1），应介于 6300000 和 7000000 之间，已改用6378137"},
      {"自定义椭球扁率分母:1", [](const ToolsSectionData& d) { return d.ellipsoidInvF == 298.257222101; },
       "常用工具设置中的“自定义椭球扁率分母”超出范围（1），应介于 200 和 400 之间，已改用298.257222101"},
      {"坐标取位:999", [](const ToolsSectionData& d) { return d.coordDecimals == 4; },
       "常用工具设置中的“坐标取位”超出范围（999），已改用4"},
      {"坐标取位:3.5", [](const ToolsSectionData& d) { return d.coordDecimals == 4; },
       "常用工具设置中的“坐标取位”不是整数（3.5），已改用4"},
      {"碎部测量测站:S1,10", [](const ToolsSectionData& d) { return d.detail.station == "S1" && d.detail.stationX == 10 && d.detail.stationY == 0; }, ""},
      {"碎部测量测站:S1,10,2O.5", [](const ToolsSectionData& d) { return d.detail.stationX == 10 && d.detail.stationY == 0; },
       "常用工具设置中的“碎部测量测站”不是数字（2O.5），已改用0"},
      {"投影面大地高:12abc", [](const ToolsSectionData& d) { return d.projHeight == 0; },
       "常用工具设置中的“投影面大地高”不是数字（12abc），已改用0"},
      {"投影面大地高: 12.500000 ", [](const ToolsSectionData& d) { return d.projHeight == 12.5; }, ""},
      // Figures out of the range the settings dialog takes are named with it.
      {"投影面大地高:1e308", [](const ToolsSectionData& d) { return d.projHeight == 0; },
       "常用工具设置中的“投影面大地高”超出范围（1e308），应介于 -11000 和 9000 之间，已改用0"},
      {"投影面大地高:9000", [](const ToolsSectionData& d) { return d.projHeight == 9000; }, ""},
      {"换带前中央子午线经度:180.5", [](const ToolsSectionData& d) { return d.meridian1 == 114; },
       "常用工具设置中的“换带前中央子午线经度”超出范围（180.5），应介于 -180 和 180 之间，已改用114"},
      {"坐标转换七参数:1,2,3,4,5,6,1296001", [](const ToolsSectionData& d) { return d.sevenParams[5] == 6 && d.sevenParams[6] == 0; },
       "常用工具设置中的“坐标转换七参数”超出范围（1296001），应介于 -1296000 和 1296000 之间，已改用0"},
      {"碎部测量测站:S1,100000000,-100000000,1000000,1000000,3600", [](const ToolsSectionData& d) {
         // Every figure sits exactly on its range limit, and all are taken without a note.
         return d.detail.stationX == 1e8 && d.detail.stationY == -1e8 && d.detail.indexError == 3600; }, ""},
      {"碎部测量测站:S1,1e9", [](const ToolsSectionData& d) { return d.detail.stationX == 0; },
       "常用工具设置中的“碎部测量测站”超出范围（1e9），应介于 -100000000 和 100000000 之间，已改用0"},
      {"换带前中央子午线经度:abc", [](const ToolsSectionData& d) { return d.meridian1 == 114; },
       "常用工具设置中的“换带前中央子午线经度”不是数字（abc），已改用114"},
      {"坐标系:abc", [](const ToolsSectionData& d) { return d.coordSystem == 2; },
       "常用工具设置中的“坐标系”不是整数（abc），已改用2"},
      {"Y坐标含500公里:2", [](const ToolsSectionData& d) { return d.y500km; },
       "常用工具设置中的“Y坐标含500公里”超出范围（2），已改用1"},
      {"未知键:1", [](const ToolsSectionData& d) { return d.distanceType == 0; }, ""},
  };
  for (const Case& c : cases) {
    ToolsSectionData d;
    std::vector<std::string> lost;
    // Each line is read alone inside a settings block at version 520, and the notes must hold
    // exactly the one expected note or nothing. A line without a colon, an empty key or an unknown
    // key passes silently. Items missing from a list read as 0, and a bad item in a list is
    // replaced alone while the others are still read. Blanks around a figure are taken, and a
    // figure at the end of its range is kept.
    Read({app::kToolsBanner, "[设置]", c.line, "[设置结束]"}, 520, d, nullptr, &lost);
    EXPECT_TRUE(c.check(d)) << c.line;
    EXPECT_EQ(lost, *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{}) << c.line;
  }
}

TEST(ToolsSection, DamagedBlocksNeitherSwallowNorLoseRows) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> gszhsh, gsfsh;
    double meridian1;
  };
  const Case cases[] = {
      {"empty line in a block", {"[高斯正算]", "a,1,2", "", "b,3,4", "[高斯正算结束]"}, {"a,1,2", "b,3,4"}, {}, 114},
      {"block not closed", {"[高斯正算]", "a,1,2", "[高斯反算]", "c,5,6", "[高斯反算结束]"}, {"a,1,2"}, {"c,5,6"}, 114},
      {"settings not closed", {"[设置]", "换带前中央子午线经度:117", "[高斯正算]", "a,1,2", "[高斯正算结束]"},
       {"a,1,2"}, {}, 117},
      {"settings opened inside a block", {"[高斯正算]", "a,1,2", "[设置]", "换带前中央子午线经度:120", "[设置结束]"},
       {"a,1,2"}, {}, 120},
      // A block met again adds to the first.
      {"block repeated", {"[高斯正算]", "a,1,2", "[高斯正算结束]", "[高斯反算]", "c,5,6", "[高斯反算结束]", "[高斯正算]",
                          "b,3,4", "[高斯正算结束]"},
       {"a,1,2", "b,3,4"}, {"c,5,6"}, 114},
      {"block reopened before it closed", {"[高斯正算]", "a,1,2", "[高斯正算]", "b,3,4", "[高斯正算结束]"},
       {"a,1,2", "b,3,4"}, {}, 114},
  };
  // Each case sits between the banner and a dash line followed by one more line. A blank row is
  // skipped, and a block or settings left open ends at the next opening. A repeated or reopened
  // block adds its rows to the first, and in every case the reader stops just past the dash line.
  for (const Case& c : cases) {
    std::vector<std::string> lines = {app::kToolsBanner};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("----------------------------");
    lines.push_back("after the section");
    ToolsSectionData d;
    std::size_t consumed = 0;
    Read(lines, 520, d, &consumed);
    EXPECT_EQ(d.stores[kStoreGszhsh], c.gszhsh) << c.what;
    EXPECT_EQ(d.stores[kStoreGsfsh], c.gsfsh) << c.what;
    EXPECT_DOUBLE_EQ(d.meridian1, c.meridian1) << c.what;
    EXPECT_EQ(consumed, lines.size() - 1) << c.what;  // up to and including the dash line
  }
  // Without its dash line the section stops before the next banner.
  ToolsSectionData d;
  std::size_t consumed = 0;
  Read({app::kToolsBanner, "[高斯正算]", "a,1,2", app::kRecordsBanner, "x"}, 520, d, &consumed);
  EXPECT_EQ(consumed, 3u);
  EXPECT_EQ(d.stores[kStoreGszhsh], (std::vector<std::string>{"a,1,2"}));
}

// A block with more rows than a store holds is not read in part: the reader asks for
// the open to be refused.
TEST(ToolsSection, RowsBeyondAStoreRefuseTheRead) {
  // Exactly kMaxBlockRows rows are read in full with no refusal; one row more leaves a refusal
  // note for the whole open.
  for (std::size_t n : {kMaxBlockRows, kMaxBlockRows + 1}) {
    std::vector<std::string> lines = {"[高斯正算]"};
    for (std::size_t i = 0; i < n; ++i) lines.push_back("P" + std::to_string(i) + ",1,2");
    lines.push_back("[高斯正算结束]");
    lines.push_back("----------------------------");
    // These lines start at the block itself with no banner, since ReadToolsSectionLines is called
    // directly rather than through Read.
    app::LineReader in(std::move(lines));
    ToolsSectionData d;
    ReadToolsSectionLines(in, 520, d);
    if (n == kMaxBlockRows) {
      EXPECT_EQ(d.stores[kStoreGszhsh].size(), n);
      EXPECT_EQ(in.Notes().refusal, "");
    } else {
      EXPECT_EQ(in.Notes().refusal, "常用工具“高斯正算”的数据超过200000行，本程序不能完整读入");
    }
  }
}

TEST(ToolsSection, ReadingNeverTouchesTheViewUntilCommitted) {
  platform::FakeMessagePort messages;
  CAuxView view;
  view.OnInitialUpdate();
  view.ResetToDefaults();
  view.m_stores[kStoreGszhsh] = {"on screen,30,114"};
  view.ShowTool(ToolCode::GSZHSH);
  CToolsDocSection section(view);
  // The section reads in three calls: BeginRead with the file version, then ReadSection, then
  // CommitRead. Until the last call, the view keeps its grid, stores and decimals.
  section.BeginRead(520);
  app::LineReader in({"[设置]", "坐标取位:2", "[设置结束]", "[高斯正算]", "from file,31,115", "[高斯正算结束]",
                      "----------------------------"});
  section.ReadSection(in);
  EXPECT_EQ(view.GetCellText(1, 1), "on screen");
  EXPECT_EQ(view.m_nCoordDecimals, 4);
  // Committing applies the read settings and stores and leaves no tool shown, as the empty tool
  // code shows.
  section.CommitRead();
  EXPECT_EQ(view.m_nCoordDecimals, 2);
  EXPECT_EQ(view.m_stores[kStoreGszhsh], (std::vector<std::string>{"from file,31,115"}));
  EXPECT_EQ(view.m_strToolCode, "");
  // The writer stores the grid first: a row typed into the current table is saved.
  view.ShowTool(ToolCode::GSZHSH);
  // Row 2 of the shown GSZHSH grid gets a name only; the written lines must hold that name
  // followed by two empty fields.
  view.SetCellText(2, 1, "typed");
  app::LineWriter out;
  section.WriteSection(out);
  const auto& lines = out.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "typed,,"), lines.end());
}

}  // namespace
