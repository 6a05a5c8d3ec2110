// The three field books of a sample job, on full-height pages, printed to PDF on A4
// portrait at several print character heights: every word lies on the paper inside
// the margins, every station of a book page is on its sheet, and each sheet carries
// the page footer "第 N 页 共 M 页".
#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/fake_ports.h"
#include "platform/textfile.h"
#include "records/records_section.h"
#include "records/ui/records_view.h"
#include "table/ui/table_widget.h"
#include "tests/table/ui/pdf_words.h"
#include "tests/table/ui/qt_app.h"

namespace {

class BookPrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApp(); }
  BookPrintTest() {
    host_ = new records_ui::CRecordsViewHost(nullptr);
    host_->Widget()->resize(1400, 1000);
  }
  ~BookPrintTest() override { delete host_->Widget(); }
  CGcJlView& View() { return host_->View(); }

  void LoadExample() {
    auto bytes = platform::ReadFileBytes(std::string(QUINTAR_SOURCE_DIR) + "/examples/field-books.qvt");
    ASSERT_TRUE(bytes.has_value());
    const std::vector<std::string> lines = platform::SplitGbkLines(*bytes);
    records::RecordsData d;
    d.Reset();
    std::size_t pos = 3;
    records::ReadRecordsSectionLines(lines, pos, d);
    View().ResetRecords();
    View().ApplyRecordsData(std::move(d));
  }

  table::PrintPlan PrintTo(const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    pdftest::SetA4Pdf(printer, file, QPageLayout::Portrait);
    host_->PrintTo(printer);
    return View().GetPrintPlan();
  }

  platform::FakeMessagePort messages_;
  records_ui::CRecordsViewHost* host_ = nullptr;
};

// Every page of every book printed at 3, 5, 8 and 10 mm: the last station of each
// book page is on its sheet, with the page footer under the table.
TEST_F(BookPrintTest, BookPagesStayWholeInsideTheMargins) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  LoadExample();
  // Full-height forms (the books' default rows), two pages each, a station named in
  // the last block of every page.
  View().m_dx.m_nTableRows = 40;
  View().m_shpj.m_nTableRows = 36;
  View().m_shzh.m_nTableRows = 40;
  auto fill = [](auto& book, int block, int cell) {
    book.m_arrPages.erase(book.m_arrPages.begin() + 1, book.m_arrPages.end());
    book.m_arrPages[0].SetRowCount(book.RowsPerPage());
    book.m_arrPages.push_back(book.m_arrPages[0]);
    for (auto& page : book.m_arrPages) page.At(book.RowsPerPage() - block, cell) = "末站";
  };
  fill(View().m_dx, 2 * View().m_dx.m_nSets, 0);
  fill(View().m_shpj, 2 * View().m_shpj.m_nSets, 0);
  fill(View().m_shzh, 3, 1);

  struct Case {
    const char* key;
    double* printHeight;
  } books[] = {{"DX", &View().m_dx.m_dPrintHeight},
               {"SHPJ", &View().m_shpj.m_dPrintHeight},
               {"SHZH", &View().m_shzh.m_dPrintHeight}};
  for (const Case& book : books) {
    for (double height : {3.0, 5.0, 8.0, 10.0}) {
      SCOPED_TRACE(std::string(book.key) + " at " + std::to_string(height) + " mm");
      *book.printHeight = height;
      ASSERT_TRUE(View().ShowPage(book.key, 0));
      const QString file = dir.filePath(QStringLiteral("%1_%2.pdf").arg(book.key).arg(height));
      const table::PrintPlan plan = PrintTo(file);
      const pdftest::PdfText pdf = pdftest::ReadPdfText(file);
      ASSERT_EQ(pdf.pages.size(), 2u) << "pdftotext could not read " << file.toStdString();
      std::printf("%-4s %4.1f mm: %d rows a sheet, %d sheets, print height %.1f mm, text to %.1f of %.1f pt%s%s\n",
                  book.key, height, plan.rowsPerPage, plan.pages, plan.printHeight, pdf.MaxY(), pdf.pages[0].height,
                  plan.note.empty() ? "" : ": ", plan.note.c_str());
      EXPECT_EQ(pdftest::WordsOutside(pdf, View().m_nMarginTop, View().m_nMarginBottom, View().m_nMarginLeft,
                                      View().m_nMarginRight),
                std::vector<std::string>{});
      for (int p = 0; p < 2; ++p) {
        const QString text = pdf.PageText(p);
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页共2页").arg(p + 1))) << "sheet " << p + 1;
        EXPECT_TRUE(text.contains(QStringLiteral("末站"))) << "sheet " << p + 1 << " lost its last station";
      }
      EXPECT_EQ(plan.printHeight < height, !plan.note.empty());
    }
  }
}

}  // namespace
