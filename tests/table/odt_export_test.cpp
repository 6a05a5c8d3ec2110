// Word-processor export read back by an independent reader (zipfile and ElementTree
// through the system Python): the package, the page setup in the styles, the table
// with its spans, the split by the print plan, the row-offset mode, the dialog's
// checks and the session flow around the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "export_fixture.h"
#include "platform/fake_ports.h"
#include "platform/number.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "table/export/export_ports.h"
#include "table/export/odt_export.h"
#include "table/export/word_set_form.h"
#include "table/export/zip_parts.h"

#ifndef QUINTAR_SOURCE_DIR
// Fallback when the build gives no source directory: the reader and measuring scripts are then
// looked up under the working directory, since ReadBack, Measure and the user-edit step paste this
// prefix into the script path.
#define QUINTAR_SOURCE_DIR "."
#endif

namespace {

using namespace tabletest;
namespace fs = std::filesystem;

// One table cell as the reader reports it; spans are read from every cell record, and the default
// of 1 only shows for a cell built here without one.
struct ReadCell {
  int colSpan = 1, rowSpan = 1;
  std::string text;
};

struct ReadTable {
  std::string name;
  int rows = 0, headerRows = 0;
  std::map<std::pair<int, int>, ReadCell> cells;  // 1-based row, column
  // Positions reported as covered, that is, hidden under another cell's span, in the same 1-based
  // row and column numbering as cells.
  std::set<std::pair<int, int>> covered;
  std::string Text(int r, int c) const {
    auto it = cells.find({r, c});
    return it == cells.end() ? "<none>" : it->second.text;
  }
};

// One paragraph as read back; master is "-" when the paragraph starts no master page, and only
// titles name one, which the split tests rely on.
struct ReadPara {
  std::string master;
  bool pageBreak = false;
  std::string text;
};

// The whole document as the reader lists it: package entries, page layouts and the masters that
// use them, paragraphs and tables in document order.
struct ReadDoc {
  // One package entry: stored means kept without compression, and extra is the reader's
  // extra-field figure, 0 meaning none.
  struct Entry {
    std::string name;
    bool stored = false;
    int extra = 0;
  };
  std::vector<Entry> entries;
  std::string mimetype;
  std::map<std::string, std::vector<std::string>> layouts;  // width height orientation top bottom left right
  std::map<std::string, std::string> masters;               // master -> layout
  // Paragraphs in document order, outside the tables; LayoutOfTitle and the page-item checks walk
  // them in this order.
  std::vector<ReadPara> paras;
  std::vector<ReadTable> tables;
  // The layout of the master page that table k's title paragraph starts.
  std::vector<std::string> LayoutOfTitle(std::size_t k) const {
    // Counts only paragraphs that name a master page; the post-increment compares before counting,
    // so k = 0 matches the first such paragraph and k = 2 the third.
    std::size_t seen = 0;
    // A master or layout missing from the maps throws from at(); fewer than k + 1 titles give an
    // empty vector.
    for (const ReadPara& p : paras)
      if (p.master != "-" && seen++ == k) return layouts.at(masters.at(p.master));
    return {};
  }
};

// Turns the two characters backslash and n back into a newline, so a cell text of several lines
// survives the reader's one-record-per-line output: "a\nb" written escaped reads back as a and b
// on two lines.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The bound check keeps a trailing lone backslash as it is; a backslash before any other
    // character is also copied unchanged.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Runs the reader script on the file and parses its output record by record, choosing by the first
// word of each line.
ReadDoc ReadBack(const std::string& path) {
  // Standard error is merged into the output, so a script error line lands in the final branch
  // below and fails the test instead of vanishing; the path is wrapped in single quotes for the
  // shell.
  std::istringstream in(Shell("/usr/bin/python3 " QUINTAR_SOURCE_DIR "/tests/table/odt_read.py '" + path + "' 2>&1"));
  ReadDoc d;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind;
    ls >> kind;
    if (kind == "entry") {
      ReadDoc::Entry e;
      int index = 0;
      // The entry's index is read only to step past it; entries keep the order the reader lists
      // them in.
      ls >> index >> e.name >> e.stored >> e.extra;
      d.entries.push_back(e);
    } else if (kind == "mimetype") {
      // Skips the blanks after the keyword and keeps the rest of the line whole, so a value
      // containing spaces is not cut at its first word.
      std::getline(ls >> std::ws, d.mimetype);
    } else if (kind == "layout") {
      std::string name, v;
      // Every remaining word goes into the layout in order: width, height, orientation, then the
      // four margins.
      ls >> name;
      while (ls >> v) d.layouts[name].push_back(v);
    } else if (kind == "master") {
      std::string name, layout;
      ls >> name >> layout;
      d.masters[name] = layout;
    } else if (kind == "para") {
      ReadPara p;
      // The page-break flag arrives as 0 or 1 and is read into the bool.
      ls >> p.master >> p.pageBreak;
      // Skips exactly the one separator, so blanks that begin a paragraph's text stay in it.
      ls.ignore(1);
      std::getline(ls, p.text);
      d.paras.push_back(p);
    } else if (kind == "table") {
      ReadTable t;
      ls >> t.name >> t.rows >> t.headerRows;
      d.tables.push_back(t);
    } else if (kind == "cell" && !d.tables.empty()) {
      int r = 0, c = 0;
      ReadCell cell;
      ls >> r >> c >> cell.colSpan >> cell.rowSpan;
      ls.ignore(1);
      std::getline(ls, cell.text);
      cell.text = Unescape(cell.text);
      // A cell belongs to the most recent table record; a repeated position overwrites the earlier
      // cell.
      d.tables.back().cells[{r, c}] = cell;
    } else if (kind == "covered" && !d.tables.empty()) {
      int r = 0, c = 0;
      ls >> r >> c;
      d.tables.back().covered.insert({r, c});
    } else {
      // Any record the parser does not know, including a Python error message, is reported as a
      // failure with its full line.
      ADD_FAILURE() << "reader: " << line;
    }
  }
  return d;
}

// Fixture with a temporary folder and a view filled by FillCoordinateTable before each test.
class OdtTest : public ::testing::Test {
 protected:
  void SetUp() override { FillCoordinateTable(v); }
  // Writes the tables and reads the file straight back; a failed write is recorded with EXPECT,
  // not ASSERT, so the read-back still runs and its own failures show too.
  ReadDoc Write(const std::vector<table::OdtTable>& tables, const std::string& name) {
    std::string error;
    EXPECT_TRUE(table::WriteOdt(dir.File(name), tables, &error)) << error;
    return ReadBack(dir.File(name));
  }
  TempDir dir{"odt"};
  CTableView v;
};

// One table, no split and no row offset: the package entries, header spans, body cells, signature
// lines and the paragraphs around the table.
TEST_F(OdtTest, OneTableHoldsTheGridWithItsHeaderSpans) {
  // Two blanks inside the text and the three markup characters must come back exactly as set.
  v.SetCellText(2, 1, "B  07 <&>");  // blanks kept, markup escaped
  v.SetSignatureTexts(2, "备注", "fβ = 0.30\"  fx = 9.29mm", "fβ允 = 24.49\"");
  const ReadDoc d = Write(table::BuildOdtTables(v, false, false), "one.odt");

  // The package holds exactly four entries, with mimetype first and uncompressed, as the check of
  // entry 0 requires.
  ASSERT_EQ(d.entries.size(), 4u);
  EXPECT_EQ(d.entries[0].name, "mimetype");
  EXPECT_TRUE(d.entries[0].stored);
  EXPECT_EQ(d.entries[0].extra, 0) << "the mimetype entry carries no extra field";
  std::set<std::string> names;
  for (const auto& e : d.entries) names.insert(e.name);
  EXPECT_EQ(names, (std::set<std::string>{"mimetype", "content.xml", "styles.xml", "META-INF/manifest.xml"}));
  EXPECT_EQ(d.mimetype, "application/vnd.oasis.opendocument.text");

  ASSERT_EQ(d.tables.size(), 1u);
  const ReadTable& t = d.tables[0];
  EXPECT_EQ(t.rows, 2 + 3 + 2);  // header lines, rows, signature lines
  EXPECT_EQ(t.headerRows, 2);
  // Expected header cells: 点名 and 边长 span both header lines, 坐标 spans its two columns, and X and Y
  // sit under it.
  const struct {
    int r, c, colSpan, rowSpan;
    const char* text;
  } head[] = {{1, 1, 1, 2, "点名"}, {1, 2, 1, 2, "边长"}, {1, 3, 2, 1, "坐标"}, {2, 3, 1, 1, "X"}, {2, 4, 1, 1, "Y"}};
  for (const auto& h : head) {
    ASSERT_TRUE(t.cells.count({h.r, h.c})) << h.text;
    const ReadCell& c = t.cells.at({h.r, h.c});
    EXPECT_EQ(c.text, h.text);
    EXPECT_EQ(c.colSpan, h.colSpan) << h.text;
    EXPECT_EQ(c.rowSpan, h.rowSpan) << h.text;
  }
  // Covered positions follow from the spans: (1,4) under 坐标, (2,1) and (2,2) under the two-line
  // headers; in the signature lines 备注 at (6,1) covers (7,1), and each text from column 2 covers
  // columns 3 and 4.
  EXPECT_EQ(t.covered, (std::set<std::pair<int, int>>{{1, 4}, {2, 1}, {2, 2}, {6, 3}, {6, 4}, {7, 1}, {7, 3}, {7, 4}}));
  // Body rows sit below the two header lines, so view row r is table row 2 + r.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(t.Text(2 + r, c), v.GetCellText(r, c)) << r << "," << c;
  EXPECT_EQ(t.Text(6, 1), "备注");
  EXPECT_EQ(t.Text(6, 2), "fβ = 0.30\"  fx = 9.29mm");
  EXPECT_EQ(t.Text(7, 2), "fβ允 = 24.49\"");

  ASSERT_GE(d.paras.size(), 3u);
  EXPECT_EQ(d.paras[0].text, "坐标表");
  // The title starts master page MP1 without a page break, being the first paragraph of the
  // document.
  EXPECT_EQ(d.paras[0].master, "MP1");
  EXPECT_FALSE(d.paras[0].pageBreak);
  // One table may run over pages: its page item is the word processor's page fields.
  EXPECT_EQ(d.paras[1].text, "工程名称：演示\t\t第 1 页  共 1 页");
  // The last paragraph is the sign-off line, its three labels separated by tabs.
  EXPECT_EQ(d.paras.back().text, "计算：\t复核：\t日期：");
}

// Each case sets paper, orientation and margins in the dialog, applies them to the view, and reads
// the first title's page layout back from the styles.
TEST_F(OdtTest, StylesCarryThePaperOrientationAndMarginsOfTheDialog) {
  const struct {
    int orientation, paper;  // paper index; 2 with the size below
    int height, width;
    int top, bottom, left, right;
    const char* w;
    const char* h;
    const char* orient;
  } cases[] = {
      {0, 0, 0, 0, 20, 20, 25, 15, "210.00mm", "297.00mm", "portrait"},
      {1, 0, 0, 0, 10, 12, 30, 5, "297.00mm", "210.00mm", "landscape"},
      {1, 1, 0, 0, 1, 1, 1, 1, "420.00mm", "297.00mm", "landscape"},
      {0, 2, 500, 300, 50, 50, 50, 50, "300.00mm", "500.00mm", "portrait"},
  };
  // Numbers the output files so each case writes its own document.
  int k = 0;
  for (const auto& c : cases) {
    table::CWordSetForm f = table::CWordSetForm::FromView(v);
    f.SetOrientation(c.orientation);
    f.SetPaper(c.paper);
    // Only paper 2 takes the height and width typed in; the listed papers take their sizes from
    // SetPaper.
    if (c.paper == 2) {
      f.paperHeight = c.height;
      f.paperWidth = c.width;
    }
    f.marginTop = c.top;
    f.marginBottom = c.bottom;
    f.marginLeft = c.left;
    f.marginRight = c.right;
    ASSERT_EQ(f.Validate(), "");
    f.ApplyTo(v);
    // Written with the split on and no row offset; only the first title's layout is compared.
    const ReadDoc d = Write(table::BuildOdtTables(v, true, false), "page" + std::to_string(++k) + ".odt");
    const std::vector<std::string> layout = d.LayoutOfTitle(0);
    // Margins appear with two decimals: 20 reads back as "20.00mm".
    auto mm = [](int x) { return std::to_string(x) + ".00mm"; };
    EXPECT_EQ(layout, (std::vector<std::string>{c.w, c.h, c.orient, mm(c.top), mm(c.bottom), mm(c.left), mm(c.right)}))
        << c.w << " " << c.h;
  }
}

// A result table of `rows` rows for the split: point names, a side column that may be
// staggered, coordinates.
void FillLong(CTableView& v, int rows, bool stagger) {
  // The view is initialised before NewTable, and calling FillLong again on a filled view starts a
  // new table.
  v.OnInitialUpdate();
  v.NewTable(rows, 3, "坐标成果表", true);
  v.SetColumnHeader(1, "点名", "");
  v.SetColumnHeader(2, "边长", "");
  v.SetColumnHeader(3, "X", "");
  v.SetColumnStagger(2, stagger);
  for (int r = 1; r <= rows; ++r) {
    v.SetCellText(r, 1, "P" + std::to_string(r));
    // With stagger, the last row gets no side, since a staggered side stands between a row and the
    // next one; without it every row has one.
    if (r < rows || !stagger) v.SetCellText(r, 2, "S" + std::to_string(r));
    v.SetCellDouble(r, 3, 1000 + r, 3);
  }
  // One signature line, so the last page carries one more table row than its data rows and
  // headers.
  v.SetSignatureTexts(1, "备注", "fx = 1mm", "");
}

// With the split on, the document holds one table per page of the plan; titles, page breaks, page
// items, row ranges and the signature are checked page by page.
TEST(OdtSplitTest, OneTablePerPageOfThePrintPlan) {
  const struct {
    int rows;
    bool stagger;
    int orientation;
  } cases[] = {{1, false, 0}, {100, false, 0}, {100, false, 1}, {100, true, 0}, {97, true, 1}};
  TempDir dir("odt-split");
  for (const auto& c : cases) {
    // A tag such as "100s0" for 100 rows, staggered, portrait, naming the case in failure messages
    // and in the file name.
    const std::string tag = std::to_string(c.rows) + (c.stagger ? "s" : "") + std::to_string(c.orientation);
    CTableView v;
    FillLong(v, c.rows, c.stagger);
    table::CWordSetForm f = table::CWordSetForm::FromView(v);
    f.SetOrientation(c.orientation);
    f.ApplyTo(v);
    const table::WordPagePlan plan = table::PlanWordPages(v, true, false);
    std::string error;
    ASSERT_TRUE(table::WriteOdt(dir.File(tag + ".odt"), table::BuildOdtTables(v, true, false), &error)) << error;
    const ReadDoc d = ReadBack(dir.File(tag + ".odt"));
    // The reader must find exactly as many tables as the plan counts pages.
    ASSERT_EQ(static_cast<int>(d.tables.size()), plan.Pages()) << tag;
    if (c.rows == 100) {
      EXPECT_GT(plan.Pages(), 1) << tag;
    }
    const int pages = plan.Pages();
    int k = 0;
    for (const ReadPara& p : d.paras) {
      if (p.master == "-") continue;  // only titles start pages
      // Only the first title comes without a page break; every later page's title forces one.
      EXPECT_EQ(p.pageBreak, k > 0) << tag << " page " << k + 1;
      ++k;
    }
    EXPECT_EQ(k, pages) << tag;
    int itemLines = 0;
    for (const ReadPara& p : d.paras)
      if (p.text.find("第 ") != std::string::npos) {
        EXPECT_NE(p.text.find("第 " + std::to_string(++itemLines) + " 页  共 " + std::to_string(pages) + " 页"),
                  std::string::npos)
            << tag << ": " << p.text;
      }
    EXPECT_EQ(itemLines, pages) << tag;
    const int hL = v.GetColumnHeaderLines();
    for (int p = 1; p <= pages; ++p) {
      const ReadTable& t = d.tables[static_cast<std::size_t>(p - 1)];
      const int first = plan.firstRows[static_cast<std::size_t>(p - 1)];
      const int last = plan.lastRows[static_cast<std::size_t>(p - 1)];
      // Pages follow each other; a staggered page repeats the previous page's last row.
      EXPECT_EQ(first, p == 1 ? 1 : plan.lastRows[static_cast<std::size_t>(p - 2)] + (c.stagger ? 0 : 1)) << tag;
      if (p == pages) {
        EXPECT_EQ(last, c.rows) << tag;
      }
      const int signs = p == pages ? 1 : 0;
      // Table rows of a page: header lines plus the page's data rows plus the one signature line
      // on the last page only, e.g. 2 + 40 - 1 + 1 = 42 for rows 1 to 40 on a middle page.
      EXPECT_EQ(t.rows, hL + last - first + 1 + signs) << tag << " page " << p;
      EXPECT_EQ(t.headerRows, hL);
      EXPECT_EQ(t.Text(1, 1), "点名");
      EXPECT_EQ(t.Text(hL + 1, 1), "P" + std::to_string(first)) << tag << " page " << p;
      EXPECT_EQ(t.Text(hL + last - first + 1, 1), "P" + std::to_string(last)) << tag << " page " << p;
      // The side after a page's last row is printed on the next page only.
      const bool sideOnNext = c.stagger && p < pages;
      // On a staggered page that has a next page, the last row's side cell is empty; otherwise it
      // holds the view's text.
      EXPECT_EQ(t.Text(hL + last - first + 1, 2), sideOnNext ? "" : v.GetCellText(last, 2)) << tag << " page " << p;
      if (signs) {
        EXPECT_EQ(t.Text(t.rows, 1), "备注");
      }
    }
  }
}

// The document measured from the heights and widths it declares (odt_pages.py).
struct Measured {
  // One entry per page the script reports, in order; the page number it prints is skipped.
  std::vector<std::pair<double, double>> pages;  // used, available (mm)
  std::vector<std::string> wraps;
};

// Runs the measuring script the way ReadBack runs the reader, merging standard error so a script
// error fails the test.
Measured Measure(const std::string& path) {
  Measured m;
  std::istringstream in(Shell("/usr/bin/python3 " QUINTAR_SOURCE_DIR "/tests/table/odt_pages.py '" + path + "' 2>&1"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind;
    ls >> kind;
    if (kind == "page") {
      int n = 0;
      double used = 0, avail = 0;
      ls >> n >> used >> avail;
      m.pages.push_back({used, avail});
    } else if (kind == "wrap") {
      m.wraps.push_back(line);
    } else {
      ADD_FAILURE() << "measure: " << line;
    }
  }
  return m;
}

// Long tables at several fonts: each table's measured height must fit its page, no text may wrap,
// every page item must be numbered, and the page counts must match the converter's.
TEST(OdtSplitTest, PagesFollowTheWordFontAndEachFitsItsPaper) {
  TempDir dir("odt-font");
  // Pages of 120 rows on A4 with 20 mm margins, as an office converter laid them out
  // (OdtConverterTest).
  const struct {
    double font;
    int orientation;
    int pages;
  } cases[] = {{10.5, 0, 4}, {12, 0, 4}, {14, 0, 5}, {16, 0, 6}, {14, 1, 9}};
  for (const auto& c : cases) {
    const std::string tag = std::to_string(c.font) + "/" + std::to_string(c.orientation);
    CTableView v;
    FillLong(v, 120, false);
    // A page item with blanks for the numbers, which each page's table fills in.
    v.SetHeaderText(2, "第   页  共   页");
    table::CWordSetForm f = table::CWordSetForm::FromView(v);
    f.fontSize = c.font;
    f.SetOrientation(c.orientation);
    f.ApplyTo(v);
    // The file name uses ten times the font, so 10.5 gives "105-0.odt".
    const std::string path = dir.File(std::to_string(static_cast<int>(c.font * 10)) + "-" + std::to_string(c.orientation) + ".odt");
    std::string error;
    ASSERT_TRUE(table::WriteOdt(path, table::BuildOdtTables(v, true, false), &error)) << error;
    const ReadDoc d = ReadBack(path);
    const int pages = static_cast<int>(d.tables.size());
    const Measured m = Measure(path);
    ASSERT_EQ(static_cast<int>(m.pages.size()), pages) << tag;
    for (const auto& [used, avail] : m.pages) EXPECT_LE(used, avail) << tag << ": a table runs onto another page";
    // The streamed message is built only when the check fails, so front() is reached only when a
    // wrap was found.
    EXPECT_TRUE(m.wraps.empty()) << tag << ": " << m.wraps.front();
    int numbered = 0;
    for (const ReadPara& p : d.paras)
      if (p.text.find("共 ") != std::string::npos) {
        ++numbered;
        EXPECT_NE(p.text.find("第 " + std::to_string(numbered) + " 页  共 " + std::to_string(pages) + " 页"),
                  std::string::npos)
            << tag << ": " << p.text;
      }
    EXPECT_EQ(numbered, pages) << tag;
    // The last row of the last table is the signature line, so the row above it must be the final
    // data row P120.
    EXPECT_EQ(d.tables.back().Text(d.tables.back().rows - 1, 1), "P120") << tag;
    EXPECT_EQ(pages, c.pages) << tag;
  }
}

// A traverse result table: point names, angles, bearings, sides, differences and
// coordinates, the texts that wrapped in narrow columns.
void FillWide(CTableView& v, int rows = 30) {
  // Every row repeats the same nine texts, with long coordinate figures and an empty remark.
  v.OnInitialUpdate();
  const char* heads[] = {"点名", "观测角", "方位角", "边长", "ΔX", "ΔY", "X", "Y", "备注"};
  const char* cells[] = {"GP07", "116 02 19", "235 41 07.5", "1234.567", "-123.456", "+234.567", "3381522.41", "38512345.678", ""};
  v.NewTable(rows, 9, "导线坐标计算表", true);
  for (int c = 0; c < 9; ++c) v.SetColumnHeader(c + 1, heads[c], "");
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < 9; ++c) v.SetCellText(r, c + 1, cells[c]);
}

// Nine columns on portrait paper need a smaller font at 10.5 and 16 pt; landscape at 10.5 pt and
// portrait at 8 pt fit as they are; in every case no figure may wrap and each page must fit.
TEST(OdtWidthTest, NumbersStayOnOneLineAndAWideTableGetsASmallerFont) {
  TempDir dir("odt-wide");
  const struct {
    double font;
    int orientation;
    bool shrunk;
  } cases[] = {{10.5, 0, true}, {16, 0, true}, {10.5, 1, false}, {8, 0, false}};
  for (const auto& c : cases) {
    const std::string tag = std::to_string(c.font) + "/" + std::to_string(c.orientation);
    CTableView v;
    FillWide(v);
    table::CWordSetForm f = table::CWordSetForm::FromView(v);
    f.fontSize = c.font;
    f.SetOrientation(c.orientation);
    f.ApplyTo(v);
    const table::WordPagePlan plan = table::PlanWordPages(v, true, false);
    // A shrunk plan must lower the font below the chosen size; an unshrunk one keeps it exactly.
    EXPECT_EQ(plan.shrunk, c.shrunk) << tag;
    if (c.shrunk) {
      EXPECT_LT(plan.fontPt, c.font) << tag;
    } else {
      EXPECT_EQ(plan.fontPt, c.font) << tag;
    }
    const std::string path = dir.File("wide" + std::to_string(static_cast<int>(c.font * 10)) + std::to_string(c.orientation) + ".odt");
    std::string error;
    ASSERT_TRUE(table::WriteOdt(path, table::BuildOdtTables(v, true, false), &error)) << error;
    const Measured m = Measure(path);
    EXPECT_TRUE(m.wraps.empty()) << tag << ": " << (m.wraps.empty() ? "" : m.wraps.front());
    for (const auto& [used, avail] : m.pages) EXPECT_LE(used, avail) << tag;
  }
}

// The pages as an office converter lays them out (the setup script installs one; the
// test is skipped where it is missing): every table keeps to its own page, so the PDF
// has as many pages as the plan, and page k reads "第 k 页  共 N 页".
std::string Converted(const std::string& odt, const fs::path& dir) {
  // Converts to PDF with a home folder and user profile inside the temporary folder, a time limit,
  // and all output discarded; a failed conversion shows only as a missing PDF.
  Shell("cd '" + dir.string() + "' && HOME='" + dir.string() + "' timeout 300 soffice -env:UserInstallation=file://" +
        (dir / "profile").string() + " --headless --convert-to pdf --outdir '" + dir.string() + "' '" + odt +
        "' >/dev/null 2>&1");
  // The PDF is named after the document with its last four characters, the ".odt", replaced.
  return odt.substr(0, odt.size() - 4) + ".pdf";
}

TEST(OdtConverterTest, TheConverterLaysOutThePagesThePlanCounts) {
  // The test runs only where soffice, pdfinfo and pdftotext are all found.
  if (Shell("command -v soffice >/dev/null && command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null && echo yes") !=
      "yes\n")
    GTEST_SKIP() << "no office converter (soffice) or poppler tools installed";
  TempDir dir("odt-convert");
  const struct {
    double font;
    int orientation;
    bool wide;
  } cases[] = {{10.5, 0, false}, {12, 0, false}, {14, 0, false}, {16, 0, false}, {14, 1, false}, {14, 0, true}};
  for (const auto& c : cases) {
    // A tag such as "long140-1", naming the case and its document.
    const std::string tag = std::string(c.wide ? "wide" : "long") + std::to_string(static_cast<int>(c.font * 10)) +
                            "-" + std::to_string(c.orientation);
    CTableView v;
    if (c.wide) {
      FillWide(v, 120);
    } else {
      FillLong(v, 120, false);
    }
    v.SetHeaderText(2, "第   页  共   页");
    table::CWordSetForm f = table::CWordSetForm::FromView(v);
    f.fontSize = c.font;
    f.SetOrientation(c.orientation);
    f.ApplyTo(v);
    const table::WordPagePlan plan = table::PlanWordPages(v, true, false);
    const std::string path = dir.File(tag + ".odt");
    std::string error;
    ASSERT_TRUE(table::WriteOdt(path, table::BuildOdtTables(v, true, false), &error)) << error;
    const std::string pdf = Converted(path, dir.Path());
    // The page count from pdfinfo's "Pages:" line; empty output means no PDF was produced.
    const std::string pages = Shell("pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p'");
    ASSERT_FALSE(pages.empty()) << tag << ": not converted";
    EXPECT_EQ(std::stoi(pages), plan.Pages()) << tag;
    const std::string n = std::to_string(plan.Pages());
    for (int k = 1; k <= plan.Pages(); ++k) {
      // One page's text with all blanks and newlines removed, so "第 k 页  共 N 页" is searched as
      // "第k页共N页".
      const std::string text =
          Shell("pdftotext -layout -f " + std::to_string(k) + " -l " + std::to_string(k) + " '" + pdf + "' - | tr -d ' \\n'");
      EXPECT_NE(text.find("第" + std::to_string(k) + "页共" + n + "页"), std::string::npos) << tag << " page " << k;
      const int first = plan.firstRows[static_cast<std::size_t>(k - 1)];
      const int last = plan.lastRows[static_cast<std::size_t>(k - 1)];
      if (c.wide) {
        // Each coordinate stands whole on its row's line: none wrapped in its column.
        const std::string lines = Shell("pdftotext -layout -f " + std::to_string(k) + " -l " + std::to_string(k) + " '" +
                                        pdf + "' - | grep -c '3381522\\.41  *38512345\\.678'");
        EXPECT_EQ(lines, std::to_string(last - first + 1) + "\n") << tag << " page " << k;
        continue;
      }
      // The page ends with the row the plan gave it.
      auto row = [](int r) { return "P" + std::to_string(r) + "S" + std::to_string(r); };
      EXPECT_NE(text.find(row(last)), std::string::npos) << tag << " page " << k;
      EXPECT_EQ(text.find(row(last + 1)), std::string::npos) << tag << " page " << k;
    }
  }
}

// One table running over pages is numbered by the word processor: the page item
// above the table and a footer on every page are page-number fields, so the laid-out
// page k reads "第 k 页  共 N 页" (twice on the first page). A table without a page
// item gets no footer.
TEST(OdtConverterTest, OneTableOverPagesIsNumberedOnEveryPage) {
  if (Shell("command -v soffice >/dev/null && command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null && echo yes") !=
      "yes\n")
    GTEST_SKIP() << "no office converter (soffice) or poppler tools installed";
  TempDir dir("odt-numbers");
  // Once with a page item in the header text and once without one.
  for (bool item : {true, false}) {
    CTableView v;
    FillLong(v, 110, false);
    v.SetHeaderText(2, item ? "第   页  共   页" : "");
    const std::string path = dir.File(item ? "numbered.odt" : "plain.odt");
    std::string error;
    // One table, not split, so page numbering is left to the word processor's fields.
    ASSERT_TRUE(table::WriteOdt(path, table::BuildOdtTables(v, false, false), &error)) << error;
    const std::string pdf = Converted(path, dir.Path());
    const std::string pages = Shell("pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p'");
    ASSERT_FALSE(pages.empty()) << path << ": not converted";
    const int n = std::stoi(pages);
    // 110 rows must run over at least three pages for the numbering check to mean anything.
    EXPECT_GE(n, 3);
    for (int k = 1; k <= n; ++k) {
      const std::string text =
          Shell("pdftotext -layout -f " + std::to_string(k) + " -l " + std::to_string(k) + " '" + pdf + "' - | tr -d ' \\n'");
      const std::string number = "第" + std::to_string(k) + "页共" + std::to_string(n) + "页";
      std::size_t count = 0;
      // Counts every occurrence, searching again one character after each hit.
      for (std::size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) ++count;
      EXPECT_EQ(count, item ? (k == 1 ? 2u : 1u) : 0u) << path << " page " << k;
    }
  }
}

// In the row-offset mode a row takes two half rows and its side stands between it
// and the next row. A short table stays one table; a long one, in either mode, is
// laid out page by page as the print is: each page repeats the previous page's last
// row, so every side stands between its two stations, never split by a page break
// (the word processor would otherwise put S38 at the top of a page beside P39).
TEST(OdtSplitTest, RowOffsetKeepsEverySideBetweenItsStationsAcrossPages) {
  TempDir dir("odt-half");
  std::string error;
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one table");
    CTableView v;
    FillLong(v, 100, true);
    // Row offset on, with and without the split; a staggered 100-row table must plan more than two
    // pages.
    const table::WordPagePlan plan = table::PlanWordPages(v, split, true);
    ASSERT_GT(plan.Pages(), 2);
    const std::string path = dir.File(split ? "split.odt" : "one.odt");
    ASSERT_TRUE(table::WriteOdt(path, table::BuildOdtTables(v, split, true), &error)) << error;
    const ReadDoc d = ReadBack(path);
    ASSERT_EQ(static_cast<int>(d.tables.size()), plan.Pages());
    ASSERT_EQ(v.GetColumnHeaderLines(), 2);
    for (int p = 1; p <= plan.Pages(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p));
      const ReadTable& t = d.tables[static_cast<std::size_t>(p - 1)];
      const int first = plan.firstRows[static_cast<std::size_t>(p - 1)];
      const int last = plan.lastRows[static_cast<std::size_t>(p - 1)];
      if (p > 1) {
        // With the row offset each page after the first starts again at the previous page's last
        // row, whatever the stagger.
        EXPECT_EQ(first, plan.lastRows[static_cast<std::size_t>(p - 2)]) << "the row before repeats";
      }
      const bool lastPage = p == plan.Pages();
      // Two header lines, two half rows per data row, and the signature line on the last page:
      // rows 1 to 30 on a middle page make 2 + 60 = 62.
      EXPECT_EQ(t.rows, 2 + 2 * (last - first + 1) + (lastPage ? 1 : 0));
      // Row k of the page (k = 1..) takes table rows 2k+1 and 2k+2; its side spans
      // 2k+2..2k+3, between it and the next row.
      for (int r = first; r <= last; ++r) {
        const int k = r - first + 1;
        // Example: the page's first row, k = 1, has its name at table row 3, spanning rows 3 and
        // 4.
        const ReadCell& name = t.cells.at({2 * k + 1, 1});
        EXPECT_EQ(name.text, "P" + std::to_string(r));
        EXPECT_EQ(name.rowSpan, 2);
        // Row k's side starts at 2k + 2, the second half row of its station, and spans into the
        // next station's first half row.
        const ReadCell& side = t.cells.at({2 * k + 2, 2});
        if (r < last) {
          EXPECT_EQ(side.text, "S" + std::to_string(r));
          EXPECT_EQ(side.rowSpan, 2);
        } else {
          EXPECT_EQ(side.text, "") << "the side after the page's last row is on the next page";
          EXPECT_EQ(side.rowSpan, 1);
        }
      }
      // The first half row holds no piece of the side above it.
      EXPECT_FALSE(t.covered.count({3, 2}));
      EXPECT_EQ(t.Text(3, 2), "");
    }
    // Every side is shown once, whole.
    int sides = 0;
    for (const ReadTable& t : d.tables)
      for (const auto& [at, cell] : t.cells)
        if (at.second == 2 && !cell.text.empty() && cell.text[0] == 'S') {
          ++sides;
          EXPECT_EQ(cell.rowSpan, 2) << cell.text;
        }
    EXPECT_EQ(sides, 99);
    // Each page fits its paper as the document declares it.
    const Measured m = Measure(path);
    ASSERT_EQ(static_cast<int>(m.pages.size()), plan.Pages());
    for (const auto& [used, avail] : m.pages) EXPECT_LE(used, avail) << "a page runs onto the next";
  }

  // A short table stays one table.
  CTableView v;
  // Ten staggered rows with the row offset and no split fit one table: 2 + 20 + 1 = 23 rows.
  FillLong(v, 10, true);
  ASSERT_TRUE(table::WriteOdt(dir.File("short.odt"), table::BuildOdtTables(v, false, true), &error)) << error;
  const ReadDoc d = ReadBack(dir.File("short.odt"));
  ASSERT_EQ(d.tables.size(), 1u);
  EXPECT_EQ(d.tables[0].rows, 2 + 2 * 10 + 1);
  // Row 10 is k = 10, so its name is at table row 2 × 10 + 1 = 21.
  EXPECT_EQ(d.tables[0].Text(21, 1), "P10");
  // (21,2) is covered by S9, which starts at row 20 and spans two half rows.
  EXPECT_TRUE(d.tables[0].covered.count({21, 2}));
  EXPECT_EQ(d.tables[0].Text(22, 2), "") << "no side after the last row";
  // Half rows are laid out in pages, split or not, and each page's item is filled in.
  FillLong(v, 100, true);
  v.SetHeaderText(2, "第   页  共   页");
  for (bool split : {true, false}) {
    SCOPED_TRACE(split ? "split" : "one table");
    ASSERT_TRUE(table::WriteOdt(dir.File("half2.odt"), table::BuildOdtTables(v, split, true), &error)) << error;
    const ReadDoc half = ReadBack(dir.File("half2.odt"));
    const std::size_t pages = half.tables.size();
    ASSERT_GT(pages, 1u);
    std::size_t numbered = 0;
    for (const ReadPara& p : half.paras)
      if (p.text.find("页") != std::string::npos) {
        EXPECT_NE(p.text.find("第 " + std::to_string(++numbered) + " 页  共 " + std::to_string(pages) + " 页"),
                  std::string::npos)
            << p.text;
      }
    EXPECT_EQ(numbered, pages);
  }
}

// A refused entry gives a message naming its allowed range, or its kind of number when the text is
// not one, and reports the field it came from.
TEST(WordSetFormTest, RefusedEntriesNameTheirRange) {
  const struct {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {table::kWordFontSize, "5.5", "请输入一个介于 6 和 72 之间的数。"},
      {table::kWordFontSize, "73", "请输入一个介于 6 和 72 之间的数。"},
      {table::kWordFontSize, "abc", "请输入一个数。"},
      {table::kWordPaperHeight, "0", "请输入一个介于 50 和 1500 之间的整数。"},
      {table::kWordPaperHeight, "1501", "请输入一个介于 50 和 1500 之间的整数。"},
      {table::kWordPaperWidth, "49", "请输入一个介于 50 和 1500 之间的整数。"},
      {table::kWordPaperWidth, "210.5", "请输入一个整数。"},
      {table::kWordMarginTop, "0", "请输入一个介于 1 和 50 之间的整数。"},
      {table::kWordMarginBottom, "51", "请输入一个介于 1 和 50 之间的整数。"},
      {table::kWordMarginLeft, "-1", "请输入一个介于 1 和 50 之间的整数。"},
      {table::kWordMarginRight, "51", "请输入一个介于 1 和 50 之间的整数。"},
  };
  CTableView v;
  for (const auto& c : cases) {
    table::CWordSetForm f = table::CWordSetForm::FromView(v);
    // SetText refuses text it cannot take as a number for that field, naming that field itself;
    // otherwise Validate checks the range and reports the failing field through its argument.
    std::string why = f.SetText(c.id, c.text);
    int failed = 0;
    if (why.empty()) why = f.Validate(&failed);
    else failed = c.id;
    EXPECT_EQ(why, c.message) << c.text;
    EXPECT_EQ(failed, c.id) << c.text;
  }
  table::CWordSetForm f = table::CWordSetForm::FromView(v);
  // Blanks around a number are accepted.
  EXPECT_EQ(f.SetText(table::kWordFontSize, " 10.5 "), "");
  EXPECT_EQ(f.Validate(), "");
}

// The paper less both margins on each axis must leave at least 20 mm; exactly 20 mm, as 60 - 20 -
// 20, is accepted.
TEST(WordSetFormTest, MarginsMustLeaveRoomOnThePaper) {
  const struct {
    int height, width, top, bottom, left, right;
    int failed;  // 0: accepted
    const char* message;
  } cases[] = {
      {50, 50, 30, 30, 30, 30, table::kWordMarginTop,
       "纸张高度50毫米减去两侧边距30和30毫米后，不足20毫米，没有输出表格的地方。请减小边距或加大纸张。"},
      {297, 50, 20, 20, 20, 20, table::kWordMarginLeft,
       "纸张宽度50毫米减去两侧边距20和20毫米后，不足20毫米，没有输出表格的地方。请减小边距或加大纸张。"},
      {60, 60, 20, 20, 20, 20, 0, ""},
      {297, 210, 50, 50, 50, 50, 0, ""},
  };
  CTableView v;
  for (const auto& c : cases) {
    table::CWordSetForm f = table::CWordSetForm::FromView(v);
    f.paperHeight = c.height;
    f.paperWidth = c.width;
    f.marginTop = c.top;
    f.marginBottom = c.bottom;
    f.marginLeft = c.left;
    f.marginRight = c.right;
    // Starts at -1 so an accepted case shows that Validate wrote 0.
    int failed = -1;
    EXPECT_EQ(f.Validate(&failed), c.message) << c.height << "x" << c.width;
    EXPECT_EQ(failed, c.failed) << c.height << "x" << c.width;
  }
}

TEST(WordSetFormTest, TheFontOpensAt10_5AndKeepsTheChoice) {
  CTableView v;
  v.m_fWordFontSize = 9.0f;  // the view's own default, or a field book's setting
  table::CWordSetForm f = table::CWordSetForm::FromView(v);
  // The view holds 9 pt, yet the dialog opens at 10.5; after 14 pt is applied, it shows "14"
  // without decimals.
  EXPECT_EQ(f.Text(table::kWordFontSize), "10.5");
  f.fontSize = 14;
  f.ApplyTo(v);
  EXPECT_FLOAT_EQ(v.m_fWordFontSize, 14.0f);
  EXPECT_EQ(table::CWordSetForm::FromView(v).Text(table::kWordFontSize), "14");
}

TEST(WordSetFormTest, FillingAndPaperChoices) {
  CTableView v;
  v.NewTable(31, 2, "t", true);
  v.m_nMarginTop = 0;  // the table settings allow 0; a document does not
  v.m_nMarginLeft = 0;
  v.m_nMarginRight = 7;
  table::CWordSetForm f = table::CWordSetForm::FromView(v);
  // Margins of 0 from the view are raised to 1, the smallest a document takes; 7 stays as it is.
  EXPECT_EQ(f.marginTop, 1);
  EXPECT_EQ(f.marginLeft, 1);
  EXPECT_EQ(f.marginRight, 7);
  EXPECT_EQ(f.Validate(), "") << "a dialog filled from the view can export";
  // 31 rows leave the row offset off; at 30 rows it is allowed.
  EXPECT_FALSE(f.allowOffset) << "31 rows";
  v.SetRowCount(30);
  EXPECT_TRUE(table::CWordSetForm::FromView(v).allowOffset);

  const struct {
    int paper, orientation, height, width;
  } sizes[] = {{0, 0, 297, 210}, {0, 1, 210, 297}, {1, 0, 420, 297}, {1, 1, 297, 420}};
  for (const auto& s : sizes) {
    table::CWordSetForm g;
    g.SetPaper(s.paper);
    g.SetOrientation(s.orientation);
    EXPECT_EQ(g.paperHeight, s.height);
    EXPECT_EQ(g.paperWidth, s.width);
    // The view keeps the choice: the next opening shows the same paper.
    g.ApplyTo(v);
    const table::CWordSetForm again = table::CWordSetForm::FromView(v);
    EXPECT_EQ(again.paper, s.paper);
    EXPECT_EQ(again.orientation, s.orientation);
  }
  table::CWordSetForm custom;
  custom.SetPaper(2);
  custom.paperHeight = 400;
  custom.SetOrientation(1);  // a custom paper keeps its size
  EXPECT_EQ(custom.paperHeight, 400);
}

// Adds a message port and in-memory services: file-chooser answers are queued in
// services.files.answers and desktop opens are recorded in services.desktop.opened.
class WordFlowTest : public OdtTest {
 protected:
  platform::FakeMessagePort messages;
  platform::ScopedMemoryServices services;
};

TEST_F(WordFlowTest, OneSessionAddsTablesToItsFileAndCompletionOpensIt) {
  const std::string path = dir.File("doc.odt");
  services.files.answers = {path};
  // With the split off each export adds one table, so the counts below are tables, not pages.
  v.m_bWordSplitPages = false;
  auto run = table::RunWordExport(v, false, true);
  EXPECT_EQ(run.result, table::ExportRun::Exported);
  EXPECT_EQ(run.status, "输出完成。可继续输出其他表格或单击“完成”");
  // The current file is added to, so choosing one asks nothing.
  EXPECT_FALSE(services.files.lastOptions.overwritePrompt);
  EXPECT_EQ(services.files.lastOptions.defaultSuffix, "odt");
  v.SetCellText(1, 1, "Z");
  v.m_nWordOrientation = 1;
  // Landscape with height and width swapped to match, so the second table's layout differs from
  // the first.
  std::swap(v.m_nWordPaperHeight, v.m_nWordPaperWidth);
  run = table::RunWordExport(v, false, false);  // the same file, no question
  EXPECT_EQ(run.result, table::ExportRun::Exported);
  // The one queued answer was used by the first export; the second asked nothing.
  EXPECT_TRUE(services.files.answers.empty());
  const ReadDoc d = ReadBack(path);
  ASSERT_EQ(d.tables.size(), 2u);
  EXPECT_EQ(d.tables[0].Text(3, 1), "A");
  // 2 header lines plus two half rows for each of the 3 rows, against 2 + 3 for the second table
  // without the offset.
  EXPECT_EQ(d.tables[0].rows, 2 + 2 * 3) << "the first in the row-offset mode";
  EXPECT_EQ(d.tables[1].Text(3, 1), "Z");
  EXPECT_EQ(d.tables[1].rows, 2 + 3);
  EXPECT_EQ(d.LayoutOfTitle(0)[2], "portrait");
  EXPECT_EQ(d.LayoutOfTitle(1)[2], "landscape") << "each table keeps its own paper";
  EXPECT_TRUE(services.desktop.opened.empty());
  // Completion opens the session's file once and clears the session path, so the next export
  // starts a new document.
  v.EndOfficeExport(true);
  EXPECT_EQ(services.desktop.opened, std::vector<std::string>{path});
  EXPECT_TRUE(v.WordSession().path.empty());
  EXPECT_TRUE(messages.Messages().empty());

  // A new session starts a new document.
  services.files.answers = {dir.File("other.odt")};
  table::RunWordExport(v, false, false);
  EXPECT_EQ(ReadBack(dir.File("other.odt")).tables.size(), 1u);
  v.EndOfficeExport(false);
  EXPECT_EQ(services.desktop.opened.size(), 1u) << "退出 opens nothing";
}

TEST_F(WordFlowTest, FailedWritesSayWhyKeepTheOldFileAndOpenNothing) {
  const std::string path = dir.File("doc.odt");
  services.files.answers = {path};
  ASSERT_EQ(table::RunWordExport(v, false, false).result, table::ExportRun::Exported);
  // The file's bytes before the failed write, to prove the refused export leaves them untouched.
  const std::optional<std::string> before = platform::ReadFileBytes(path);
  ASSERT_TRUE(before);

  // The session's own file turned read-only: the next table is refused, the file stays.
  fs::permissions(path, fs::perms::owner_read);
  v.SetCellText(1, 1, "Z");
  auto run = table::RunWordExport(v, false, false);
  EXPECT_EQ(run.result, table::ExportRun::Failed);
  ASSERT_EQ(messages.Messages().size(), 1u);
  // rfind with position 0 is a prefix check: the message starts with the refusal for this path
  // followed by a newline.
  EXPECT_EQ(messages.Messages()[0].rfind("表格未能输出到文件“" + path + "”：\n", 0), 0u) << messages.Messages()[0];
  EXPECT_GT(messages.Messages()[0].size(), ("表格未能输出到文件“" + path + "”：\n").size()) << "a reason follows";
  EXPECT_EQ(platform::ReadFileBytes(path), before);

  // A new file in a folder that cannot be written (the superuser writes into any
  // read-only folder of ours, but not into /proc): the message, no file.
  const bool root = ::geteuid() == 0;
  fs::create_directories(dir.File("ro"));
  fs::permissions(dir.File("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string blocked = root ? std::string("/proc/quintar-doc.odt") : dir.File("ro/doc.odt");
  services.files.answers = {blocked};
  run = table::RunWordExport(v, true, false);
  EXPECT_EQ(run.result, table::ExportRun::Failed);
  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_EQ(messages.Messages()[1].rfind("表格未能输出到文件“" + blocked + "”：\n", 0), 0u) << messages.Messages()[1];
  EXPECT_FALSE(fs::exists(blocked));
  // The failed write leaves nothing behind in the folder, not even a partial file.
  EXPECT_TRUE(fs::is_empty(dir.File("ro")));

  // "完成" opens what was written: the first document, still one table.
  v.EndOfficeExport(true);
  EXPECT_EQ(services.desktop.opened, std::vector<std::string>{path});
  // Restores the owner's write permission on the first document before reading it back.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBack(path).tables.size(), 1u);
}

TEST_F(WordFlowTest, ADocumentTheUserChangedIsAddedToNotReplaced) {
  const std::string path = dir.File("doc.odt");
  services.files.answers = {path};
  v.m_bWordSplitPages = false;
  ASSERT_EQ(table::RunWordExport(v, false, false).result, table::ExportRun::Exported);
  // The script adds a paragraph of user text to the document; empty output, standard error
  // included, means it succeeded.
  ASSERT_EQ(Shell("/usr/bin/python3 " QUINTAR_SOURCE_DIR "/tests/table/odt_user.py edit '" + path + "' 用户的文字 2>&1"), "");
  v.SetCellText(1, 1, "Z");
  ASSERT_EQ(table::RunWordExport(v, false, false).result, table::ExportRun::Exported);
  v.SetCellText(1, 1, "Y");
  v.m_nWordOrientation = 1;
  std::swap(v.m_nWordPaperHeight, v.m_nWordPaperWidth);
  ASSERT_EQ(table::RunWordExport(v, false, false).result, table::ExportRun::Exported);
  EXPECT_TRUE(messages.Messages().empty());
  const ReadDoc d = ReadBack(path);
  ASSERT_EQ(d.tables.size(), 3u);
  EXPECT_EQ(d.tables[0].Text(3, 1), "A");
  EXPECT_EQ(d.tables[1].Text(3, 1), "Z");
  EXPECT_EQ(d.tables[2].Text(3, 1), "Y");
  std::set<std::string> names;
  for (const ReadTable& t : d.tables) names.insert(t.name);
  // Tables added to an edited document keep distinct names.
  EXPECT_EQ(names.size(), 3u) << "table names stay distinct";
  bool userText = false;
  for (const ReadPara& p : d.paras) userText = userText || p.text == "用户的文字";
  EXPECT_TRUE(userText);
  // Each added table starts a page of its own paper.
  EXPECT_EQ(d.LayoutOfTitle(0)[2], "portrait");
  EXPECT_EQ(d.LayoutOfTitle(1)[2], "portrait");
  EXPECT_EQ(d.LayoutOfTitle(2)[2], "landscape");
  int breaks = 0;
  for (const ReadPara& p : d.paras) breaks += p.pageBreak;
  // Two breaks: each added table's title starts a new page, while the first title and the user's
  // paragraph do not.
  EXPECT_EQ(breaks, 2);
}

TEST_F(WordFlowTest, AFontMadeSmallerToFitIsSaidInTheStatus) {
  CTableView wide;
  FillWide(wide);
  wide.m_fWordFontSize = 10.5f;
  const table::WordPagePlan plan = table::PlanWordPages(wide, true, false);
  // The wide table at 10.5 pt on the default paper must need a smaller font for the status check
  // to apply.
  ASSERT_TRUE(plan.shrunk);
  services.files.answers = {dir.File("wide.odt")};
  const auto run = table::RunWordExport(wide, true, false);
  EXPECT_EQ(run.result, table::ExportRun::Exported);
  // The status names the reduced font with one decimal before the usual completion text.
  EXPECT_EQ(run.status, "表格宽于纸张，字体已缩小为" + platform::FormatFixed(plan.fontPt, 1) +
                            "。输出完成。可继续输出其他表格或单击“完成”");
  // A table that fits keeps the plain status.
  services.files.answers = {dir.File("narrow.odt")};
  EXPECT_EQ(table::RunWordExport(v, true, false).status, "输出完成。可继续输出其他表格或单击“完成”");
}

// A plain text file, a package of another kind, and a text package without a body are each refused
// with the same opening message and left byte for byte as they were.
TEST_F(WordFlowTest, ADocumentThatCannotBeReadIsRefusedAndLeftAsItIs) {
  std::string error;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"text.odt", "工程名称\r\n"},
               {"sheet.odt", *table::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                                              {"content.xml", "<x/>"}, {"styles.xml", "<x/>"}}, &error)},
               {"nobody.odt", *table::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                                               {"content.xml", "<office:document-content/>"}, {"styles.xml", "<x/>"}}, &error)}};
  for (const auto& c : cases) {
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.bytes));
    // Forgetting the session makes each case ask the chooser, which returns the prepared file.
    v.WordSession().Forget();
    messages.Clear();
    services.files.answers = {path};
    EXPECT_EQ(table::RunWordExport(v, false, false).result, table::ExportRun::Failed) << c.name;
    ASSERT_EQ(messages.Messages().size(), 1u) << c.name;
    EXPECT_EQ(messages.Messages()[0].rfind("表格未能输出到文件“" + path + "”：\n该文件不是能读取的WORD文档", 0), 0u)
        << messages.Messages()[0];
    EXPECT_EQ(platform::ReadFileBytes(path).value_or(""), c.bytes) << c.name;
  }
}

// More than 2000 rows with stagger and the offset allowed ask one question, and more than 10000
// rows ask another; a No stops before the chooser, while without a question the cancelled chooser
// stops the export.
TEST_F(WordFlowTest, LongTablesAskBeforeExporting) {
  const struct {
    int rows;
    bool stagger, allowOffset;
    const char* question;  // nullptr: none
  } cases[] = {
      {2001, true, true, "当前表格允许向下错开，输出较慢，\r\n\r\n建议直接在软件中打印或输出到EXCEL！\r\n\r\n是否继续输出？"},
      {2000, true, true, nullptr},
      {2001, true, false, nullptr},
      {2001, false, true, nullptr},
      {10001, true, false, "当前表格内容较多，输出缓慢，\r\n\r\n建议直接在软件中打印或输出到EXCEL！\r\n\r\n是否继续输出？"},
  };
  for (const auto& c : cases) {
    CTableView t;
    t.NewTable(c.rows, 2, "t", true);
    t.SetColumnStagger(2, c.stagger);
    platform::FakeMessagePort asked;  // answers No
    // A queued empty answer stands for a cancelled chooser; it stays unused when the question's No
    // stops first.
    services.files.answers = {std::nullopt};
    EXPECT_EQ(table::RunWordExport(t, true, c.allowOffset).result, table::ExportRun::Stopped);
    if (c.question) {
      ASSERT_EQ(asked.Texts().size(), 1u) << c.rows;
      EXPECT_EQ(asked.Texts()[0], c.question);
      EXPECT_EQ(services.files.answers.size(), 1u) << "No stops before the file chooser";
    } else {
      EXPECT_TRUE(asked.Texts().empty()) << c.rows;
      EXPECT_TRUE(services.files.answers.empty()) << c.rows;
    }
  }
  // A table with no content is refused with a message before anything else is asked.
  CTableView empty;
  platform::FakeMessagePort said;
  EXPECT_EQ(table::RunWordExport(empty, true, true).result, table::ExportRun::Stopped);
  EXPECT_EQ(said.Texts(), std::vector<std::string>{"当前表格无内容输出！"});
}

}  // namespace
