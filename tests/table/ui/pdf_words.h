#pragma once
// The words of a printed PDF with their boxes in points, as poppler's pdftotext
// -bbox reads them, and the check that every one lies on the paper inside the
// margins. Empty (no pages) when pdftotext is missing or fails.
#include <algorithm>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <string>
#include <vector>

namespace pdftest {

// The printer set to write `file` as a PDF on A4 at high resolution.
inline void SetA4Pdf(QPrinter& printer, const QString& file, QPageLayout::Orientation orientation) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(orientation);
}

struct Word {
  int page = 0;  // 0-based
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  QString text;
};

struct Page {
  double width = 0, height = 0;  // points
};

struct PdfText {
  std::vector<Page> pages;
  std::vector<Word> words;
  // The lowest bottom of a word on any page, in points from the top of its page.
  double MaxY() const {
    double y = 0;
    for (const Word& w : words) y = std::max(y, w.yMax);
    return y;
  }
  // True when a word of page p contains `text`.
  bool PageHas(int p, const QString& text) const {
    for (const Word& w : words)
      if (w.page == p && w.text.contains(text)) return true;
    return false;
  }
  QString PageText(int p) const {
    QString s;
    for (const Word& w : words)
      if (w.page == p) s += w.text;
    return s;
  }
};

inline PdfText ReadPdfText(const QString& path) {
  PdfText out;
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return out;
  QProcess p;
  p.start(tool, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return out;
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
  static const QRegularExpression either(page.pattern() + QStringLiteral("|") + word.pattern());
  auto it = either.globalMatch(html);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(1).isEmpty()) {
      out.pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    } else if (!out.pages.empty()) {
      Word w;
      w.page = static_cast<int>(out.pages.size()) - 1;
      w.xMin = m.captured(3).toDouble();
      w.yMin = m.captured(4).toDouble();
      w.xMax = m.captured(5).toDouble();
      w.yMax = m.captured(6).toDouble();
      QString t = m.captured(7);
      t.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
      t.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
      t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      w.text = t;
      out.words.push_back(w);
    }
  }
  return out;
}

constexpr double kPtPerMm = 72.0 / 25.4;

// The words that leave the paper less its margins (mm), each as "page N: text
// (x0,y0)-(x1,y1)", the first five and then how many more; `slack` points are
// allowed for the glyph boxes.
inline std::vector<std::string> WordsOutside(const PdfText& pdf, int top, int bottom, int left, int right,
                                             double slack = 1.0) {
  std::vector<std::string> out;
  for (const Word& w : pdf.words) {
    const Page& pg = pdf.pages[static_cast<std::size_t>(w.page)];
    const bool inside = w.xMin >= left * kPtPerMm - slack && w.xMax <= pg.width - right * kPtPerMm + slack &&
                        w.yMin >= top * kPtPerMm - slack && w.yMax <= pg.height - bottom * kPtPerMm + slack;
    if (inside) continue;
    if (out.size() == 5) out.emplace_back();
    if (out.size() > 5) {
      out.back() = "and further words";
      continue;
    }
    out.push_back("page " + std::to_string(w.page + 1) + ": " + w.text.toStdString() + " (" +
                    std::to_string(w.xMin) + "," + std::to_string(w.yMin) + ")-(" + std::to_string(w.xMax) + "," +
                    std::to_string(w.yMax) + ")");
  }
  return out;
}

}  // namespace pdftest
