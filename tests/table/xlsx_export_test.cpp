// Spreadsheet export read back by an independent reader (openpyxl, through the system
// Python): cell by cell against the grid, the merges of the title, the header spans
// and the half-row mode, sheets of one session, and the dialog's flow around it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "export_fixture.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "table/export/export_ports.h"
#include "platform/textfile.h"
#include "table/export/xlsx_export.h"
#include "table/export/zip_parts.h"
#include "tests/small_disk.h"

#ifndef QUINTAR_SOURCE_DIR
// Without a definition from the build, the reader scripts are looked up under the current working
// directory, so the tests must then be run from the source root.
#define QUINTAR_SOURCE_DIR "."
#endif

namespace {

using namespace tabletest;
namespace fs = std::filesystem;

// Any failure, whether no interpreter or no module, prints something other than exactly "1\n"
// because stderr is discarded, and every XlsxTest test then skips.
bool HaveOpenpyxl() { return Shell("/usr/bin/python3 -c 'import openpyxl; print(1)' 2>/dev/null") == "1\n"; }

// One cell as the reader script reports it; type stays 0 only if parsing stopped before the type
// letter.
struct ReadCell {
  char type = 0;  // 's' text, 'n' number
  std::string text;
  double value = 0;
  // Filled only for 'n' cells, as one whitespace-free token; text cells leave it empty.
  std::string format;
};

// One worksheet as read back, in the order the workbook lists its sheets.
struct ReadSheet {
  std::string name;
  // The ordered map makes a range loop walk the cells row by row, then column by column, which the
  // tests that search for a row rely on.
  std::map<std::pair<int, int>, ReadCell> cells;  // 1-based row, column
  // Kept in the reader's printing order, and tests compare whole vectors, so that order is part of
  // every expectation.
  std::vector<std::string> merges;                // "r0 c0 r1 c1"
};

// Runs the reader script with stderr folded into stdout and parses its line protocol: "sheet
// NAME", "cell R C s TEXT", "cell R C n VALUE FORMAT" and "merge R0 C0 R1 C1". Any other line,
// such as a Python traceback, becomes a test failure rather than being silently skipped.
std::vector<ReadSheet> ReadBack(const std::string& path) {
  std::istringstream in(Shell("/usr/bin/python3 " QUINTAR_SOURCE_DIR "/tests/table/xlsx_read.py '" + path + "' 2>&1"));
  std::vector<ReadSheet> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind;
    ls >> kind;
    if (kind == "sheet") {
      out.push_back({});
      // The rest of the line after the leading blanks is the name, so names containing spaces stay
      // whole.
      std::getline(ls >> std::ws, out.back().name);
    } else if (kind == "cell" && !out.empty()) {
      int r = 0, c = 0;
      ReadCell cell;
      ls >> r >> c >> cell.type;
      // A number line carries its value and then its format; a text line keeps everything after
      // the single separating blank, so leading spaces inside the text survive.
      if (cell.type == 'n') ls >> cell.value >> cell.format;
      else std::getline(ls.ignore(1), cell.text);
      // A repeated coordinate overwrites the earlier entry.
      out.back().cells[{r, c}] = cell;
    } else if (kind == "merge" && !out.empty()) {
      std::string rest;
      std::getline(ls >> std::ws, rest);
      out.back().merges.push_back(rest);
    } else {
      // A cell or merge line that arrives before any sheet line also ends up here, because out is
      // still empty.
      ADD_FAILURE() << "reader: " << line;
    }
  }
  return out;
}

// The grid's cell as the sheet must hold it: a number with the text's decimals, or
// the text itself.
void ExpectCell(const ReadSheet& s, int row, int col, const std::string& text) {
  // An expected empty text passes both for a missing cell and for an empty text cell, since a
  // writer may leave blank cells out.
  auto it = s.cells.find({row, col});
  if (text.empty()) {
    EXPECT_TRUE(it == s.cells.end() || (it->second.type == 's' && it->second.text.empty())) << row << "," << col;
    return;
  }
  ASSERT_NE(it, s.cells.end()) << row << "," << col << " " << text;
  const std::size_t dot = text.find('.');
  // Only digits, '-' and '.' count as numeric; "007" is excluded because a leading zero keeps it
  // text, matching PlainNumber.
  const bool numeric = text != "007" && text.find_first_not_of("-0123456789.") == std::string::npos;
  if (numeric) {
    EXPECT_EQ(it->second.type, 'n') << text;
    EXPECT_DOUBLE_EQ(it->second.value, std::stod(text)) << text;
    // The expected format repeats the text's decimals: for "123.456" the dot is at index 3 of 7
    // characters, giving 7-3-1 = 3 zeros and "0.000"; "12" has no dot and expects "0".
    const std::string fmt = dot == std::string::npos ? "0" : "0." + std::string(text.size() - dot - 1, '0');
    EXPECT_EQ(it->second.format, fmt) << text;
  } else {
    EXPECT_EQ(it->second.type, 's') << text;
    EXPECT_EQ(it->second.text, text);
  }
}

// Fixture for the tests that need the reader: SetUp skips when openpyxl is missing and fills v
// through FillCoordinateTable before each test.
class XlsxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl not installed";
    FillCoordinateTable(v);
  }
  // EXPECT rather than ASSERT, so the file is still read back after a failed write and the cell
  // checks report what is actually there.
  std::vector<ReadSheet> Write(const std::vector<table::XlsxSheet>& sheets, const std::string& name) {
    std::string error;
    EXPECT_TRUE(table::WriteXlsx(dir.File(name), sheets, &error)) << error;
    return ReadBack(dir.File(name));
  }
  TempDir dir{"xlsx"};
  CTableView v;
};

// Checks the layout sheet rows: title on row 1, header items on row 2, two header lines on rows 3
// and 4, then the grid.
TEST_F(XlsxTest, CellsEqualTheGridWithTitleAndHeaderMerges) {
  table::XlsxSheet s = table::BuildXlsxSheet(v, false);
  s.name = "坐标表";
  auto book = Write({s}, "plain.xlsx");
  ASSERT_EQ(book.size(), 1u);
  const ReadSheet& r = book[0];
  EXPECT_EQ(r.name, "坐标表");
  ExpectCell(r, 1, 1, "坐标表");
  ExpectCell(r, 2, 1, "工程名称：演示");  // the header items stand under the title
  ExpectCell(r, 3, 1, "点名");
  ExpectCell(r, 3, 2, "边长");
  ExpectCell(r, 3, 3, "坐标");
  ExpectCell(r, 4, 3, "X");
  ExpectCell(r, 4, 4, "Y");
  // Table row r lands on sheet row 4 + r, below the title, the item line and the two header lines.
  for (int row = 1; row <= 3; ++row)
    for (int col = 1; col <= 4; ++col) ExpectCell(r, 4 + row, col, v.GetCellText(row, col));
  // "1 1 1 4" is the title across all four columns; "3 1 4 1" and "3 2 4 2" stretch the
  // single-line headers over both header lines; "3 3 3 4" is the spanning header above X and Y; "2
  // 3 2 4" and "8 3 8 4" join columns 3 and 4 on the item line and on the line below the table.
  EXPECT_EQ(r.merges, (std::vector<std::string>{"1 1 1 4", "2 3 2 4", "3 1 4 1", "3 2 4 2", "3 3 3 4", "8 3 8 4"}));
}

// Angles are typed as d.mmss: "30.3000" is 30°30′, which a spreadsheet number would
// show as decimal degrees. Every cell of an angle column, typed or computed, is the
// text the screen shows; other columns keep their numbers.
TEST_F(XlsxTest, AngleColumnsStayTheTextOnScreen) {
  // A table of its own, so the angle input types do not disturb the shared fixture.
  CTableView t;
  t.OnInitialUpdate();
  t.NewTable(3, 4, "坐标正算", true);
  t.SetColumnHeader(1, "点名", "");
  t.SetColumnHeader(2, "方位角", "");
  t.SetColumnHeader(3, "竖直角", "");
  t.SetColumnHeader(4, "边长", "");
  // The numeric codes select input types as the trailing comments name them; columns 2 and 3 are
  // the angle columns under test.
  t.SetColumnInputType(2, 5);  // angle
  t.SetColumnInputType(3, 6);  // signed angle
  t.SetColumnInputType(4, 3);  // decimal
  // The angle cells mix d.mmss, a spaced degree-minute-second form and a bare "5", which would
  // pass as a plain number; all of them must stay text.
  const char* cells[3][4] = {{"A", "30.3000", "-12.0530", "100.500"},
                             {"B", "307 03 33.6", "5", "98.7"},
                             {"C", "0.0001", "-0.3000", "12"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) t.SetCellText(r + 1, c + 1, cells[r][c]);
  table::XlsxSheet s = table::BuildXlsxSheet(t, false);
  s.name = "angles";
  auto book = Write({s}, "angles.xlsx");
  ASSERT_EQ(book.size(), 1u);
  const ReadSheet& r = book[0];
  // Found by searching column 1 for "A", so the test does not depend on how many title, item and
  // header lines stand above the table.
  int top = 0;  // the sheet row above the first table row (title, item and header lines)
  for (const auto& [at, c] : r.cells)
    if (at.second == 1 && c.text == "A") top = at.first - 1;
  ASSERT_GT(top, 0);
  for (int row = 1; row <= 3; ++row) {
    for (int col = 2; col <= 3; ++col) {
      SCOPED_TRACE(cells[row - 1][col - 1]);
      auto it = r.cells.find({top + row, col});
      ASSERT_NE(it, r.cells.end());
      EXPECT_EQ(it->second.type, 's');
      EXPECT_EQ(it->second.text, cells[row - 1][col - 1]);
    }
    // The decimal column is still checked through ExpectCell, so "100.500" must come out as a
    // number with format "0.000".
    ExpectCell(r, top + row, 4, cells[row - 1][3]);
  }
}

TEST_F(XlsxTest, HalfRowModePutsStaggeredValuesBetweenTheirRows) {
  table::XlsxSheet s = table::BuildXlsxSheet(v, true);
  s.name = "half";
  auto book = Write({s}, "half.xlsx");
  ASSERT_EQ(book.size(), 1u);
  const ReadSheet& r = book[0];
  // Under the title and its item line, table row k takes sheet rows 2k+3 and 2k+4;
  // the side of row k sits at 2k+4..2k+5.
  for (int k = 1; k <= 3; ++k) {
    // Columns 1, 3 and 4 start on each table row's first sheet row, while column 2 stays empty
    // there because its value moves down half a row.
    for (int col : {1, 3, 4}) ExpectCell(r, 2 * k + 3, col, v.GetCellText(k, col));
    ExpectCell(r, 2 * k + 3, 2, "");
  }
  // For k = 1 the staggered value sits at 2k+4 = 6, and for k = 2 at 8.
  ExpectCell(r, 6, 2, "123.456");
  ExpectCell(r, 8, 2, "98.700");
  // Each ordinary cell merges its two sheet rows, for example "5 1 6 1" for row 1; staggered
  // merges appear only for k = 1 and 2 ("6 2 7 2", "8 2 9 2"); the line below the table moves to
  // row 11.
  const std::vector<std::string> expected = {"1 1 1 4", "2 3 2 4", "3 1 4 1", "3 2 4 2", "3 3 3 4",
                                             "5 1 6 1", "5 3 6 3", "5 4 6 4", "6 2 7 2",
                                             "7 1 8 1", "7 3 8 3", "7 4 8 4", "8 2 9 2",
                                             "9 1 10 1", "9 3 10 3", "9 4 10 4", "11 3 11 4"};
  EXPECT_EQ(r.merges, expected);
  // Without a staggered column the mode changes nothing.
  v.SetColumnStagger(2, false);
  // Comparing only row counts is enough here, because the mode adds sheet rows only for staggered
  // columns.
  EXPECT_EQ(table::BuildXlsxSheet(v, true).rows.size(), table::BuildXlsxSheet(v, false).rows.size());
}

TEST_F(XlsxTest, SignsAndTheSignatureBlockShowAsInTheGrid) {
  // A leading '+' is kept through a three-part positive;negative;zero format, so "+0.00" stays a
  // number and still shows its sign at zero.
  v.SetCellText(1, 4, "+0.00");
  v.SetCellText(2, 4, "+0.558");
  v.SetCellText(3, 4, "-0.00");
  // The signature block lands on rows 8 and 9, pushing the line below the table down to row 10.
  v.SetSignatureTexts(2, "备注", "fβ = 0.30\"  fx = 9.29mm", "fβ允 = 24.49\"");
  table::XlsxSheet s = table::BuildXlsxSheet(v, false);
  s.name = "signs";
  auto book = Write({s}, "signs.xlsx");
  ASSERT_EQ(book.size(), 1u);
  const ReadSheet& r = book[0];
  // Sheet row 5, column 4 is table row 1 of the distance column.
  const ReadCell& zero = r.cells.at({5, 4});
  EXPECT_EQ(zero.type, 'n');
  EXPECT_EQ(zero.format, "+0.00;-0.00;+0.00");  // the zero section shows the sign too
  const ReadCell& plus = r.cells.at({6, 4});
  EXPECT_EQ(plus.type, 'n');
  EXPECT_DOUBLE_EQ(plus.value, 0.558);
  EXPECT_EQ(plus.format, "+0.000;-0.000;+0.000");
  // Negative zero stays text, because as a number -0 would be shown without its minus sign.
  EXPECT_EQ(r.cells.at({7, 4}).type, 's');  // a number would lose its sign
  EXPECT_EQ(r.cells.at({7, 4}).text, "-0.00");
  ExpectCell(r, 8, 1, "备注");
  ExpectCell(r, 8, 2, "fβ = 0.30\"  fx = 9.29mm");
  ExpectCell(r, 9, 2, "fβ允 = 24.49\"");
  // "8 1 9 1" stretches the signature label over both of its lines, and each signature text spans
  // columns 2 to 4 of its own line.
  EXPECT_EQ(r.merges, (std::vector<std::string>{"1 1 1 4", "2 3 2 4", "3 1 4 1", "3 2 4 2", "3 3 3 4", "8 1 9 1",
                                                "8 2 8 4", "9 2 9 4", "10 3 10 4"}));
}

TEST_F(XlsxTest, HeaderItemsStandAboveAndBelowTheTableWithoutAPageItem) {
  // Two item lines above the table and one below; the twelve header slots fill in groups of three
  // per line: slots 0 to 2 for the first line above, 3 to 5 for the second, and 9 to 11 for the
  // line below.
  v.m_nLinesAbove = 2;
  v.m_nLineBelow = 1;
  const char* items[12] = {"工程名称：演示", "测量单位：测绘院", "等级：一级", "", "", "第   页  共   页",
                           "",             "",                 "",          "计算：张三", "校核：李四", "日期：2026.12.11"};
  for (int k = 0; k < 12; ++k) v.SetHeaderText(k, items[k]);
  table::XlsxSheet s = table::BuildXlsxSheet(v, false);
  s.name = "items";
  auto book = Write({s}, "items.xlsx");
  ASSERT_EQ(book.size(), 1u);
  const ReadSheet& r = book[0];
  ExpectCell(r, 2, 1, "工程名称：演示");
  ExpectCell(r, 2, 2, "测量单位：测绘院");
  ExpectCell(r, 2, 3, "等级：一级");
  // With only the page item in slots 3 to 5, the second item line is dropped entirely and the
  // header moves up to row 3.
  ExpectCell(r, 3, 1, "点名");  // the second item line holds only the page item: a sheet has no pages
  // Tracks the highest sheet row while checking that no cell anywhere carries the page item's
  // text.
  int last = 0;
  for (const auto& [at, cell] : r.cells) {
    last = std::max(last, at.first);
    EXPECT_EQ(cell.text.find("页"), std::string::npos) << cell.text;
  }
  ExpectCell(r, last, 1, "计算：张三");
  ExpectCell(r, last, 2, "校核：李四");
  ExpectCell(r, last, 3, "日期：2026.12.11");
  // The line just above the items below the table holds "007" in column 1, which ExpectCell
  // expects as text.
  ExpectCell(r, last - 1, 1, "007");
}

// Cases run in order, and each result joins the sheet list, so every later name is checked against
// all the earlier ones.
TEST(XlsxNamesTest, SheetNamesAreValidAndDistinct) {
  std::vector<table::XlsxSheet> sheets;
  const struct {
    const char* title;
    const char* name;
  } cases[] = {{"坐标表", "坐标表"},
               {"坐标表", "坐标表(2)"},
               {"SHEET", "SHEET"},
               {"sheet", "sheet(2)"},
               {"a[b]:c*d?e/f\\g", "abcdefg"},
               {"''", "Sheet(3)"},
               {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
               {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八(2)"}};
  for (const auto& c : cases) {
    const std::string name = table::UniqueSheetName(c.title, sheets);
    EXPECT_EQ(name, c.name) << c.title;
    table::XlsxSheet s;
    s.name = name;
    sheets.push_back(s);
  }
}

// The value output is skipped with nullptr; d starts at -1 so an accepted text must actually set
// the decimal count.
TEST(XlsxNumbersTest, OnlyPlainNumbersBecomeNumbers) {
  const struct {
    const char* text;
    bool number;
    int decimals;
  } cases[] = {{"3456789.123", true, 3}, {"-12.5", true, 1}, {"+4", true, 0},  {"0.000", true, 3},
               {"007", false, 0},        {"1.", false, 0},   {".5", false, 0}, {"12 30 15.0", false, 0},
               {"1e5", false, 0},        {"", false, 0},     {"-", false, 0},  {"1234567890123456", false, 0}, {"-0.00", false, 0}};
  for (const auto& c : cases) {
    int d = -1;
    EXPECT_EQ(table::PlainNumber(c.text, nullptr, &d), c.number) << c.text;
    if (c.number) {
      EXPECT_EQ(d, c.decimals) << c.text;
    }
  }
}

// Adds a recording message port and in-memory platform services to the reader fixture. The file
// dialog answers from services.files.answers, and any opened documents are recorded in
// services.desktop.opened.
class ExcelFlowTest : public XlsxTest {
 protected:
  platform::FakeMessagePort messages;
  platform::ScopedMemoryServices services;
};

// The first export of a session asks for a file, and later exports add sheets to that same file;
// the workbook is opened only when the session ends.
TEST_F(ExcelFlowTest, OneSessionAddsSheetsToItsFileAndCompletionOpensIt) {
  const std::string path = dir.File("book.xlsx");
  services.files.answers = {path};
  // The third argument selects the half-row mode, as the check at sheet row 6 below shows.
  auto run = table::RunExcelExport(v, false, true);  // no file yet: one is asked for
  EXPECT_EQ(run.result, table::ExportRun::Exported);
  EXPECT_EQ(run.status, "该表格已输出,可另选表格继续输出或单击“完成”");
  // The current file is added to, so choosing one asks nothing.
  EXPECT_FALSE(services.files.lastOptions.overwritePrompt);
  EXPECT_EQ(services.files.lastOptions.defaultSuffix, "xlsx");
  v.SetCellText(1, 1, "Z");
  // The session remembers the path, so this run takes no dialog answer; the empty answer queue
  // below proves it.
  run = table::RunExcelExport(v, false, false);  // the same file, no question
  EXPECT_EQ(run.result, table::ExportRun::Exported);
  EXPECT_TRUE(services.files.answers.empty());
  auto book = ReadBack(path);
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(book[0].name, "坐标表");
  // The second sheet of the same title gets "(2)", following UniqueSheetName.
  EXPECT_EQ(book[1].name, "坐标表(2)");
  ExpectCell(book[0], 5, 1, "A");
  // The first sheet was written in half-row mode, so its value moved to row 6; the second was
  // written without it and holds the value on row 5.
  ExpectCell(book[0], 6, 2, "123.456");  // the first in the half-row mode
  ExpectCell(book[1], 5, 1, "Z");
  ExpectCell(book[1], 5, 2, "123.456");
  EXPECT_TRUE(services.desktop.opened.empty());
  // Ending the session with true opens the file it wrote and clears the remembered path.
  table::EndExcelSession(v, true);
  EXPECT_EQ(services.desktop.opened, std::vector<std::string>{path});
  EXPECT_TRUE(v.ExcelSession().path.empty());
  EXPECT_TRUE(messages.Messages().empty());
}

// The second run passes true as the second argument, which asks for a fresh file instead of
// reusing the session's; each run takes one dialog answer.
TEST_F(ExcelFlowTest, NewFileStartsAnotherWorkbook) {
  services.files.answers = {dir.File("a.xlsx"), dir.File("b.xlsx")};
  table::RunExcelExport(v, false, false);
  table::RunExcelExport(v, true, false);
  EXPECT_EQ(ReadBack(dir.File("a.xlsx")).size(), 1u);
  auto b = ReadBack(dir.File("b.xlsx"));
  ASSERT_EQ(b.size(), 1u);
  // A fresh workbook starts with no sheets, so the title needs no suffix.
  EXPECT_EQ(b[0].name, "坐标表");
  EXPECT_EQ(v.ExcelSession().path, dir.File("b.xlsx"));
}

// An empty table stops before any dialog with a message; the answer queue is set only afterwards,
// so that run could not have consumed an answer.
TEST_F(ExcelFlowTest, EmptyTableAndCancelStop) {
  CTableView empty;
  empty.OnInitialUpdate();
  auto run = table::RunExcelExport(empty, false, true);
  EXPECT_EQ(run.result, table::ExportRun::Stopped);
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{"当前表格无内容输出！"});
  // A nullopt answer is a cancelled dialog: the run stops with an empty status and no message.
  services.files.answers = {std::nullopt};
  run = table::RunExcelExport(v, false, true);
  EXPECT_EQ(run.result, table::ExportRun::Stopped);
  EXPECT_EQ(run.status, "");
  table::EndExcelSession(v, true);  // nothing written: nothing opened
  EXPECT_TRUE(services.desktop.opened.empty());
}

TEST_F(ExcelFlowTest, ReadOnlyFolderFailsWithAMessageAndNoFile) {
  // Owner read and execute permissions do not stop root, so root uses a missing folder under
  // /proc, where creating a file fails anyway.
  const bool root = ::geteuid() == 0;
  // root writes anywhere; a folder under /proc refuses it all the same.
  const std::string folder = root ? std::string("/proc/self/no-such-folder") : dir.File("ro");
  if (!root) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const std::string path = folder + "/book.xlsx";
  services.files.answers = {path};
  auto run = table::RunExcelExport(v, false, true);
  EXPECT_EQ(run.result, table::ExportRun::Failed);
  EXPECT_EQ(run.status, "该表格输出失败");
  ASSERT_EQ(messages.Messages().size(), 1u);
  // The message must start with the fixed prefix naming the path, and the next check requires a
  // reason after it.
  EXPECT_EQ(messages.Messages()[0].rfind("表格未能输出到文件“" + path + "”：\n", 0), 0u) << messages.Messages()[0];
  EXPECT_GT(messages.Messages()[0].size(), ("表格未能输出到文件“" + path + "”：\n").size());
  EXPECT_FALSE(fs::exists(path));
  table::EndExcelSession(v, true);
  EXPECT_TRUE(services.desktop.opened.empty());
}

// The parts of a package with the hash of their bytes.
std::map<std::string, std::string> Parts(const std::string& path) {
  std::map<std::string, std::string> out;
  std::istringstream in(Shell("/usr/bin/python3 " QUINTAR_SOURCE_DIR "/tests/table/xlsx_user.py parts '" + path + "'"));
  std::string name, hash;
  while (in >> name >> hash) out[name] = hash;
  return out;
}

// Stderr is folded in, so an empty result means the script succeeded; the tests assert that.
std::string UserDoes(const std::string& args) {
  return Shell("/usr/bin/python3 " QUINTAR_SOURCE_DIR "/tests/table/xlsx_user.py " + args + " 2>&1");
}

// The user script builds a four-sheet workbook with its own merges and number formats; the export
// must append one sheet and leave everything else as it was.
TEST_F(ExcelFlowTest, CurrentFileAddsASheetToAWorkbookTheUserHasAndKeepsItsParts) {
  const std::string path = dir.File("job.xlsx");
  ASSERT_EQ(UserDoes("make '" + path + "'"), "");
  const auto before = Parts(path);
  services.files.answers = {path};
  auto run = table::RunExcelExport(v, false, false);
  EXPECT_EQ(run.result, table::ExportRun::Exported);
  EXPECT_TRUE(messages.Messages().empty());
  auto book = ReadBack(path);
  ASSERT_EQ(book.size(), 5u);
  const char* names[] = {"封面", "控制点", "水准", "备注", "坐标表"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(book[static_cast<std::size_t>(i)].name, names[i]);
  ExpectCell(book[0], 1, 1, "工程概况");
  EXPECT_EQ(book[0].merges, std::vector<std::string>{"1 1 1 4"});
  EXPECT_EQ(book[1].cells.at({2, 2}).format, "0.000");
  EXPECT_DOUBLE_EQ(book[1].cells.at({2, 2}).value, 3381522.41);
  ExpectCell(book[4], 1, 1, "坐标表");
  ExpectCell(book[4], 2, 1, "工程名称：演示");
  ExpectCell(book[4], 5, 1, "A");
  ExpectCell(book[4], 5, 3, "3456789.123");
  EXPECT_EQ(book[4].merges.front(), "1 1 1 4");
  // Every part the workbook had is kept byte for byte, but for the lists that name parts.
  const auto after = Parts(path);
  for (const auto& [name, hash] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    // Only the part lists, the relationship lists and the style part may change when a sheet is
    // added; every other part keeps its hash.
    if (name != "xl/workbook.xml" && name != "xl/_rels/workbook.xml.rels" && name != "[Content_Types].xml" &&
        name != "xl/styles.xml") {
      EXPECT_EQ(after.at(name), hash) << name;
    }
  }
  // Exactly one new part appears, the added worksheet.
  EXPECT_EQ(after.size(), before.size() + 1);
}

TEST_F(ExcelFlowTest, EditsMadeBetweenExportsAreKept) {
  const std::string path = dir.File("book.xlsx");
  services.files.answers = {path};
  ASSERT_EQ(table::RunExcelExport(v, false, false).result, table::ExportRun::Exported);
  // The user adds a sheet between exports; the next exports must re-read the file instead of
  // writing from a remembered copy.
  ASSERT_EQ(UserDoes("add '" + path + "' 手加 用户的数据"), "");
  v.SetCellText(1, 1, "Z");
  ASSERT_EQ(table::RunExcelExport(v, false, false).result, table::ExportRun::Exported);
  v.SetCellText(1, 1, "Y");
  ASSERT_EQ(table::RunExcelExport(v, false, false).result, table::ExportRun::Exported);
  auto book = ReadBack(path);
  ASSERT_EQ(book.size(), 4u);
  EXPECT_EQ(book[0].name, "坐标表");
  EXPECT_EQ(book[1].name, "手加");
  // Suffixes are counted against all sheets in the file, so the user's sheet keeps its place and
  // the new ones follow it.
  EXPECT_EQ(book[2].name, "坐标表(2)");
  EXPECT_EQ(book[3].name, "坐标表(3)");
  ExpectCell(book[0], 5, 1, "A");
  ExpectCell(book[1], 1, 1, "用户的数据");
  ExpectCell(book[2], 5, 1, "Z");
  ExpectCell(book[3], 5, 1, "Y");
  EXPECT_TRUE(messages.Messages().empty());
}

// The workbook's own list of its sheets (docProps/app.xml, as a spreadsheet program
// writes it) names the added sheet among the worksheets, before the print area; a list
// whose counts do not add up is dropped rather than left wrong.
TEST_F(ExcelFlowTest, TheWorkbooksListOfItsSheetsNamesTheAddedSheet) {
  // The first case writes the properties part as usual; " bad" makes the script write counts that
  // do not match the titles, and the expected empty output means the list was removed.
  const struct {
    const char* office;
    const char* titles;
  } cases[] = {
      {"",
       "pair 工作表 5\npair 命名范围 1\ntitle 封面\ntitle 控制点\ntitle 水准\ntitle 备注\ntitle 坐标表\n"
       "title 封面!Print_Area\nsizes 4 6 4 6\n"},
      {" bad", ""},
  };
  int k = 0;
  for (const auto& c : cases) {
    const std::string path = dir.File("office" + std::to_string(++k) + ".xlsx");
    ASSERT_EQ(UserDoes("make '" + path + "'"), "");
    ASSERT_EQ(UserDoes("office '" + path + "'" + c.office), "");
    // Forgetting the session makes each case ask the dialog again, so it adds to its own file.
    v.ExcelSession().Forget();
    services.files.answers = {path};
    ASSERT_EQ(table::RunExcelExport(v, false, false).result, table::ExportRun::Exported) << c.office;
    const auto book = ReadBack(path);
    ASSERT_EQ(book.size(), 5u) << c.office;
    EXPECT_EQ(book[4].name, "坐标表");
    EXPECT_EQ(UserDoes("titles '" + path + "'"), c.titles) << c.office;
  }
}

// Four files that are not readable workbooks: plain text, a short binary header padded with zeros,
// a zip with no workbook, and a workbook that lists no sheets.
TEST_F(ExcelFlowTest, AWorkbookThatCannotBeReadIsRefusedAndLeftAsItIs) {
  std::string error;
  const std::string noBook = *table::MakeZip({{"readme.txt", "x"}}, &error);
  const std::string noSheets = *table::MakeZip(
      {{"[Content_Types].xml", "<Types/>"},
       {"_rels/.rels",
        "<Relationships><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>"},
       {"xl/workbook.xml", "<workbook><sheets></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels", "<Relationships/>"}},
      &error);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"text.xlsx", "工程名称,X,Y\r\n"},
               {"old.xlsx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')},
               {"nobook.xlsx", noBook},
               {"nosheets.xlsx", noSheets}};
  for (const auto& c : cases) {
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.bytes));
    // The session and the messages are reset, so each case starts fresh and yields exactly one
    // message.
    v.ExcelSession().Forget();
    messages.Clear();
    services.files.answers = {path};
    auto run = table::RunExcelExport(v, false, false);
    EXPECT_EQ(run.result, table::ExportRun::Failed) << c.name;
    EXPECT_EQ(run.status, "该表格输出失败");
    ASSERT_EQ(messages.Messages().size(), 1u) << c.name;
    EXPECT_EQ(messages.Messages()[0].rfind("表格未能输出到文件“" + path + "”：\n该文件不是能读取的EXCEL工作簿（", 0), 0u)
        << messages.Messages()[0];
    // After the refusal the file must hold exactly the bytes written before, unchanged.
    EXPECT_EQ(platform::ReadFileBytes(path).value_or(""), c.bytes) << c.name;
  }
}

// Workbooks other programs write: element prefixes instead of a default namespace, no
// style part at all.
TEST_F(XlsxTest, SheetsJoinWorkbooksOfOtherWriters) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Builds a one-sheet package whose elements use an x: prefix and whose relationship id uses an
  // rr: prefix, with the style part present or left out. Content types and relationships are
  // inserted at the front, ahead of any style part.
  auto package = [&](bool styles) {
    std::string error;
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
        "PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    std::vector<table::ZipPart> parts;
    if (styles) {
      types += "<Override PartName=\"/xl/styles.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
      rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
      parts.push_back({"xl/styles.xml",
                       "<x:styleSheet xmlns:x=\"" + ns +
                           "\"><x:fonts count=\"1\"><x:font><x:sz val=\"11\"/><x:name val=\"Calibri\"/></x:font>"
                           "</x:fonts><x:fills count=\"2\"><x:fill><x:patternFill patternType=\"none\"/></x:fill>"
                           "<x:fill><x:patternFill patternType=\"gray125\"/></x:fill></x:fills><x:borders "
                           "count=\"1\"><x:border><x:left/><x:right/><x:top/><x:bottom/><x:diagonal/></x:border>"
                           "</x:borders><x:cellStyleXfs count=\"1\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                           "borderId=\"0\"/></x:cellStyleXfs><x:cellXfs count=\"1\"><x:xf numFmtId=\"0\" "
                           "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></x:cellXfs><x:cellStyles count=\"1\">"
                           "<x:cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></x:cellStyles></x:styleSheet>"});
    }
    parts.insert(parts.begin(),
                 {{"[Content_Types].xml", types + "</Types>"},
                  {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"rId1\" Type=\"" + rel +
                                      "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                  {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + ns + "\" xmlns:rr=\"" + rel +
                                          "\"><x:sheets><x:sheet name=\"数据\" sheetId=\"1\" rr:id=\"rId1\"/>"
                                          "</x:sheets></x:workbook>"},
                  {"xl/_rels/workbook.xml.rels", rels + "</Relationships>"},
                  {"xl/worksheets/sheet1.xml",
                   "<x:worksheet xmlns:x=\"" + ns + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\">"
                                                    "<x:is><x:t>原有</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"}});
    return *table::MakeZip(parts, &error);
  };
  for (bool styles : {true, false}) {
    const std::string path = dir.File(styles ? "prefixed.xlsx" : "bare.xlsx");
    ASSERT_TRUE(platform::WriteFileAtomic(path, package(styles)));
    std::string error;
    // The proposed name "数据" collides with the existing sheet, so the added sheet becomes "数据(2)".
    ASSERT_TRUE(table::AddXlsxSheet(path, table::BuildXlsxSheet(v, false), "数据", &error)) << error;
    auto book = ReadBack(path);
    ASSERT_EQ(book.size(), 2u) << styles;
    EXPECT_EQ(book[0].name, "数据");
    ExpectCell(book[0], 1, 1, "原有");
    EXPECT_EQ(book[1].name, "数据(2)");
    ExpectCell(book[1], 4, 4, "Y");
    ExpectCell(book[1], 6, 3, "3456800.000");
  }
}

}  // namespace

// A full disk: the workbook writer gives the reason every other writer gives, keeps
// the old workbook and leaves no temporary file; a full system temporary folder,
// where the writer keeps the parts, is no success either. The small disk is a file
// system mounted in a mount namespace of a child process, so nothing outlives it;
// with the temporary folder full, the target is a roomy one mounted inside it, so the
// test does not depend on where it runs (a build under /tmp would be hidden).
TEST(XlsxFileTest, FullDiskIsNamedAsTheOtherWritersNameIt) {
  // 20000 rows of 8 numeric cells, enough to exceed a 16 MB file system once written.
  table::XlsxSheet big;
  big.name = "大表";
  big.cols = 8;
  for (int r = 0; r < 20000; ++r) {
    big.rows.emplace_back();
    for (int c = 0; c < 8; ++c)
      big.rows.back().push_back(table::XlsxCell{std::to_string(r * 8 + c) + ".123", true, r * 8 + c + 0.123, 3, false, false});
  }
  table::XlsxSheet small;
  small.name = "小表";
  small.cols = 1;
  // A one-cell workbook that is written first; a failed big write must leave it as it was.
  small.rows = {{table::XlsxCell{"old", false, 0, 0, false, false}}};
  struct Case {
    bool systemTemp;  // the small disk holds the system's temporary folder, else the target
    std::string report;
  } cases[] = {
      {false, "写入文件失败：磁盘空间已满\n写入文件失败：磁盘空间已满\nleft book.xlsx\n"},
      {true, std::string("写入临时文件失败：临时文件夹“") + P_tmpdir + "”的磁盘空间可能已满，工作簿不完整。\n"
                 "written\nleft big.txt\nleft book.xlsx\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemTemp ? "system temporary folder full" : "target's disk full");
    TempDir tmp{"xlsx-full"};
    // When the system temporary folder is the small disk, the target is a 16 MB tmpfs mounted
    // inside it, so only the workbook's temporary parts run out of room.
    const std::string folder = c.systemTemp ? std::string(P_tmpdir) + "/xlsx-target" : tmp.Path().string();
    const std::string smallDisk = c.systemTemp ? std::string(P_tmpdir) : folder;
    test::SmallDiskReport disk;
    ASSERT_NO_FATAL_FAILURE(test::OnSmallDisk(smallDisk, [&] {
      // If the inner folder cannot be created or mounted, the child exits with 77 before writing
      // anything.
      if (c.systemTemp && (::mkdir(folder.c_str(), 0700) != 0 ||
                           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16m") != 0))
        ::_exit(77);
      std::string report, error;
      const std::string path = folder + "/book.xlsx";
      if (!table::WriteXlsx(path, {small}, &error)) report += "small: " + error + "\n";
      const auto before = platform::ReadFileBytes(path);
      error.clear();
      report += table::WriteXlsx(path, {big}, &error) ? std::string("written") : error;
      report += "\n";
      error.clear();
      // The plain-file writer serves as the reference for how a full disk is reported.
      report += platform::WriteFileAtomic(folder + "/big.txt", std::string(1 << 20, 'x'), &error) ? "written" : error;
      report += "\n";
      if (platform::ReadFileBytes(path) != before) report += "old workbook changed\n";
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
      std::sort(left.begin(), left.end());
      for (const std::string& name : left) report += "left " + name + "\n";
      return report;
    }, &disk));
    // Without a mount namespace nothing was checked, so the test is skipped rather than passed.
    if (!disk.mounted) GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(disk.text, c.report);
  }
}

// A killed export leaves its temporary file beside the target, never in the system's
// temporary folder; the next export to that target removes it once it is stale.
TEST(XlsxFileTest, KilledExportLeavesNothingInTheTemporaryFolder) {
  TempDir dir{"xlsx-kill"};
  const std::filesystem::path sysTmp = dir.Path() / "systmp";
  std::filesystem::create_directories(sysTmp);
  const std::string path = dir.File("book.xlsx");
  table::XlsxSheet big;
  big.name = "大表";
  big.cols = 8;
  // 40000 rows of 8 text cells, so the write lasts long enough to be killed partway through.
  big.rows.assign(40000, std::vector<table::XlsxCell>(8, table::XlsxCell{"GP01", false, 0, 0, false, false}));
  auto small = [](const std::string& text) {
    table::XlsxSheet s;
    s.name = "小表";
    s.cols = 1;
    s.rows = {{table::XlsxCell{text, false, 0, 0, false, false}}};
    return s;
  };
  std::string error;
  ASSERT_TRUE(table::WriteXlsx(path, {small("old")}, &error)) << error;
  // The checksum of the old workbook, compared after the kill.
  const std::string before = Shell("cat '" + path + "' | md5sum");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("TMPDIR", sysTmp.c_str(), 1);
    std::string e;
    table::WriteXlsx(path, {big}, &e);
    ::_exit(0);
  }
  auto temporaries = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      if (e.path().filename().string().rfind("book.xlsx.tmp~", 0) == 0) found.push_back(e.path());
    return found;
  };
  // Killed while it builds the workbook, wherever that happens.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits until a temporary file appears beside the target or in the watched folder, for at most
  // 20 seconds; if neither appears, the kill still happens and the count check below fails.
  while (temporaries().empty() && std::filesystem::is_empty(sysTmp) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const auto left = temporaries();
  // Exactly one leftover named with the target's name plus "tmp~", beside the target.
  ASSERT_EQ(left.size(), 1u) << "the export writes beside its target";
  EXPECT_TRUE(std::filesystem::is_empty(sysTmp));
  EXPECT_EQ(Shell("cat '" + path + "' | md5sum"), before) << "the old workbook is whole";

  // Backdating the leftover by an hour makes it stale, so the next write to the same target
  // removes it.
  std::filesystem::last_write_time(left[0], std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_TRUE(table::WriteXlsx(path, {small("new")}, &error)) << error;
  EXPECT_TRUE(temporaries().empty());
}

// A cell the spreadsheet format cannot hold is named by its place in the sheet, in
// Chinese; the writer's own English lines stay off the error stream.
TEST(XlsxFileTest, RefusedCellIsNamedInChinese) {
  TempDir dir{"xlsx-long"};
  table::XlsxSheet s;
  s.name = "表";
  s.cols = 2;
  // Row 2, column 2 holds 40000 characters, over the 32767 a cell can take.
  s.rows = {{table::XlsxCell{"标题", false, 0, 0, false, false}, table::XlsxCell{"", false, 0, 0, false, false}},
            {table::XlsxCell{"GP01", false, 0, 0, false, false},
             table::XlsxCell{std::string(40000, 'x'), false, 0, 0, false, false}}};
  std::string error;
  // Stderr is captured to prove that the writer prints nothing of its own.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(table::WriteXlsx(dir.File("long.xlsx"), {s}, &error));
  const std::string stream = testing::internal::GetCapturedStderr();
  // The place is counted from 1 over the sheet's rows, the title row included, so the long cell is
  // row 2, column 2.
  EXPECT_EQ(error, "工作表第2行第2列的文字超过EXCEL一格所能容纳的32767个字符，工作簿未写成。");
  EXPECT_EQ(stream, "");
  // A refused sheet leaves no file behind, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(dir.File("long.xlsx")));
}
