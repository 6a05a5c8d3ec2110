// The plane table of a sample job printed to PDF on A4 portrait at several print
// character heights, with and without fitting the paper width: every word must lie
// on the paper inside the margins, the remarks and the sign-off line included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "platform/fake_ports.h"
#include "platform/textfile.h"
#include "table/ui/table_print.h"
#include "table/ui/table_widget.h"
#include "tests/table/ui/pdf_words.h"
#include "tests/table/ui/qt_app.h"
#include "tests/traverse/example_job.h"
#include "traverse/file/traverse_section.h"
#include "traverse/ui/traverse_view.h"

namespace {

std::string Example(const char* name) { return std::string(QUINTAR_SOURCE_DIR) + "/examples/" + name; }

void Load(CDxView& view, const std::string& path) { ASSERT_TRUE(traversetest::LoadTraverseJob(view, path)) << path; }

class PrintPaperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApp(); }
  CDxView& View() { return host_->View(); }
  table::PrintPlan PrintTo(const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    pdftest::SetA4Pdf(printer, file, QPageLayout::Portrait);
    return table_ui::PrintTable(View(), printer);
  }

  platform::FakeMessagePort messages_;
  traverse_ui::CTraverseViewHost* host_ = new traverse_ui::CTraverseViewHost(nullptr);  // a child of the widget
  std::unique_ptr<CTableWidget> widget_{host_->Widget()};
};

TEST_F(PrintPaperTest, PlaneTableStaysInsideTheMarginsAtEveryPrintHeight) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Load(View(), Example("closed-traverse.qvt"));
  View().ShowTable("SHUJUSHURU");
  View().OnCommand(table::ID_COMPUTE);
  ASSERT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
  ASSERT_EQ(View().TableCode, "PMJSH");
  const int rows = View().GetRowCount();
  const int font = View().GetFontHeight();
  ASSERT_EQ(View().GetSignatureLines(), 2);
  ASSERT_GT(View().m_nLineBelow, 0);

  struct Case {
    double printHeight;
    bool fitWidth;
  } cases[] = {{3, true}, {5, true}, {8, true}, {10, true}, {3, false}, {5, false}, {8, false}, {10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("print height " + std::to_string(c.printHeight) + (c.fitWidth ? " fit width" : " own width"));
    View().SetFont(font, c.printHeight);
    View().m_bFitWidth = c.fitWidth;
    const QString file = dir.filePath(QStringLiteral("plane_%1_%2.pdf").arg(c.printHeight).arg(c.fitWidth));
    const table::PrintPlan plan = PrintTo(file);
    const pdftest::PdfText pdf = pdftest::ReadPdfText(file);
    ASSERT_FALSE(pdf.pages.empty()) << "pdftotext could not read " << file.toStdString();
    ASSERT_EQ(static_cast<int>(pdf.pages.size()), plan.pages);
    std::printf("plane table %4.1f mm %s: %d rows per page, %d pages, print height %.1f mm, text to %.1f of %.1f pt%s%s\n",
                c.printHeight, c.fitWidth ? "fit" : "own", plan.rowsPerPage, plan.pages, plan.printHeight, pdf.MaxY(),
                pdf.pages[0].height, plan.note.empty() ? "" : ": ", plan.note.c_str());
    EXPECT_EQ(pdftest::WordsOutside(pdf, View().m_nMarginTop, View().m_nMarginBottom, View().m_nMarginLeft,
                                    View().m_nMarginRight),
              std::vector<std::string>{});
    const int last = static_cast<int>(pdf.pages.size()) - 1;
    EXPECT_TRUE(pdf.PageHas(last, QStringLiteral("备注"))) << "the remarks print under the last row";
    EXPECT_TRUE(pdf.PageHas(last, QStringLiteral("校核："))) << "the sign-off line prints on the last page";
    // Every point of the table is printed: its first column, page by page.
    QString all;
    for (int p = 0; p <= last; ++p) all += pdf.PageText(p);
    for (int r = 1; r <= rows; ++r) {
      const QString point = QString::fromStdString(View().GetCellText(r, 1));
      EXPECT_TRUE(all.contains(point)) << "row " << r;
    }
    // A print height the paper cannot hold is made smaller, and the plan says so.
    EXPECT_LE(plan.printHeight, c.printHeight);
    EXPECT_EQ(plan.printHeight < c.printHeight, !plan.note.empty()) << plan.note;
  }
  View().m_bFitWidth = true;
}

}  // namespace
