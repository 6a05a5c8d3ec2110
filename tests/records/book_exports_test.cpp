// The exports of a field book write every page in turn, one table per page with its
// header items, as printing does; the page shown stays the one shown before.
#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/textfile.h"
#include "records/gcjl_view.h"
#include "table/export/odt_export.h"
#include "table/export/text_export.h"
#include "table/export/xlsx_export.h"
#include "table/export/zip_parts.h"
#include "tests/records/book_fixture.h"
#include "tests/table/export_fixture.h"
#include "tests/table/table_fixture.h"

namespace {

using records_test::Type;

// Whether sheet `index` (1-based) of the workbook file holds `text` in a cell.
bool SheetHolds(const std::string& workbook, int index, const std::string& text) {
  const std::optional<std::string> bytes = platform::ReadFileBytes(workbook);
  if (!bytes) return false;
  const auto parts = table::ReadZip(*bytes, nullptr);
  if (!parts) return false;
  for (const table::ZipPart& p : *parts)
    if (p.name == "xl/worksheets/sheet" + std::to_string(index) + ".xml") return p.data.find(">" + text + "<") != std::string::npos;
  return false;
}

bool TableHolds(const table::OdtTable& t, const std::string& text) {
  for (const auto& row : t.rows)
    for (const auto& c : row)
      if (c.text == text) return true;
  return false;
}

class BookExports : public ::testing::Test {
 protected:
  BookExports() {
    view.OnInitialUpdate();
    view.SetClientSize(1200, 900);
    // Three traverse pages, each with its own station and header.
    view.m_dx.AddPage();
    view.m_dx.AddPage();
    for (int p = 0; p < 3; ++p) {
      auto& page = view.m_dx.m_arrPages[static_cast<std::size_t>(p)];
      Type(page, 0, {{0, "S" + std::to_string(p + 1)}, {1, "B"}});
      Type(page, 1, {{1, "C"}});
      page.m_strHeader[1] = "北岭" + std::to_string(p + 1);
    }
    view.ShowPage("DX", 1);
  }
  void ExpectPage2Shown() {
    EXPECT_EQ(view.m_nCurrentPage, 1);
    EXPECT_EQ(view.GetCellText(1, 1), "S2");
  }

  platform::FakeMessagePort msg;
  tabletest::RecordingFrame frame;
  tabletest::TempDir dir{"book-exports"};
  CGcJlView view;
};

TEST_F(BookExports, SpreadsheetHasASheetPerPage) {
  view.ExcelSession().target = dir.File("book.xlsx");
  ASSERT_TRUE(view.ExportToExcel(false));
  const auto& book = std::any_cast<const table::XlsxBook&>(view.ExcelSession().content);
  ASSERT_EQ(book.names.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(book.names[static_cast<std::size_t>(p)], "导线观测记录第" + std::to_string(p + 1) + "页");
    EXPECT_TRUE(SheetHolds(dir.File("book.xlsx"), p + 1, "S" + std::to_string(p + 1))) << p;
  }
  ExpectPage2Shown();
  // The results table stays one sheet, added to the same workbook.
  view.ShowPage("WYZHL", -1);
  ASSERT_TRUE(view.ExportToExcel(false));
  EXPECT_EQ(std::any_cast<const table::XlsxBook&>(view.ExcelSession().content).names.size(), 4u);
  // The pages' sheets stay in the workbook beside the results.
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(SheetHolds(dir.File("book.xlsx"), p + 1, "S" + std::to_string(p + 1))) << p;
}

TEST_F(BookExports, DocumentHasATablePerPage) {
  view.WordSession().target = dir.File("book.odt");
  view.m_bWordSplitPages = true;
  ASSERT_TRUE(view.ExportToWord(false));
  const auto& tables = std::any_cast<const std::vector<table::OdtTable>&>(view.WordSession().content);
  ASSERT_EQ(tables.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const table::OdtTable& t = tables[static_cast<std::size_t>(p)];
    EXPECT_TRUE(TableHolds(t, "S" + std::to_string(p + 1))) << p;
    bool header = false;  // the page's own header items
    for (const auto& line : t.above)
      for (const std::string& item : line) header = header || item.find("北岭" + std::to_string(p + 1)) != std::string::npos;
    EXPECT_TRUE(header) << p;
  }
  ExpectPage2Shown();
}

TEST_F(BookExports, TextHoldsEveryPageInTurn) {
  for (int format : {table::kTextTable, table::kTextCsv}) {
    const std::string path = dir.File("book" + std::to_string(format) + ".txt");
    std::string error;
    ASSERT_TRUE(view.WriteTextFile(path, format, &error)) << error;
    const auto bytes = platform::ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    const std::string text = platform::GbkToUtf8(*bytes);
    std::vector<std::size_t> at;
    for (const char* s : {"S1", "S2", "S3"}) at.push_back(text.find(s));
    for (std::size_t a : at) EXPECT_NE(a, std::string::npos) << format;
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << format;
    std::size_t titles = 0;
    for (std::size_t i = text.find("导线观测记录"); i != std::string::npos; i = text.find("导线观测记录", i + 1)) ++titles;
    EXPECT_EQ(titles, 3u) << format;
  }
  ExpectPage2Shown();
}

// Each page's footer "第 N 页 共 M 页", as the screen and the print show it, follows
// that page's table in the text table, the CSV file and the document (split per page
// or one table a page).
TEST_F(BookExports, EveryPageCarriesItsPageNumber) {
  struct Case {
    const char* name;
    int format;  // a text format, or -1 split document, -2 one table a page
  } cases[] = {{"text table", table::kTextTable}, {"csv", table::kTextCsv}, {"document", -1}, {"one table", -2}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    if (c.format >= 0) {
      const std::string path = dir.File("numbered" + std::to_string(n++) + ".txt");
      std::string error;
      ASSERT_TRUE(view.WriteTextFile(path, c.format, &error)) << error;
      const auto bytes = platform::ReadFileBytes(path);
      ASSERT_TRUE(bytes.has_value());
      text = platform::GbkToUtf8(*bytes);
    } else {
      view.WordSession() = {};
      view.WordSession().target = dir.File("numbered" + std::to_string(n++) + ".odt");
      view.m_bWordSplitPages = c.format == -1;
      ASSERT_TRUE(view.ExportToWord(false));
      text = table::OdtContentXml(std::any_cast<const std::vector<table::OdtTable>&>(view.WordSession().content));
    }
    std::size_t from = 0;
    for (int p = 1; p <= 3; ++p) {
      const std::size_t station = text.find("S" + std::to_string(p), from);
      const std::size_t footer = text.find("第 " + std::to_string(p) + " 页 共 3 页", from);
      ASSERT_NE(station, std::string::npos) << p;
      ASSERT_NE(footer, std::string::npos) << "page " << p << " has no page number";
      EXPECT_LT(station, footer) << p;
      from = footer + 1;
    }
    if (c.format == table::kTextTable) {
      // Right-aligned under the table: it ends where the table's frame ends.
      const std::vector<std::string> lines = platform::SplitGbkLines(*platform::ReadFileBytes(dir.File("numbered0.txt")));
      ASSERT_GE(lines.size(), 2u);
      const std::string& footer = lines[lines.size() - 1];
      const std::string& frame = lines[lines.size() - 2];
      EXPECT_EQ(platform::GbkWidth(footer), platform::GbkWidth(frame)) << footer << "\n" << frame;
    }
  }
  ExpectPage2Shown();
}

}  // namespace
