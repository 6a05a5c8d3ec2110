/*
 * Keeps the levelling field book in its three modes and reduces it to height differences. In
 * single-face mode each row is one set-up, and the difference is the back reading minus the fore
 * reading. The other two modes use three rows per station: back, fore and result. Those rows give
 * sight distances, the difference d and its running sum ∑d, black and red (basic and auxiliary)
 * differences, staff checks and a mean height difference. Both paths chain stations whose
 * backsight is a turning point into one section. They push a leg to the LegLog each time a
 * foresight is a named point.
 */
#include "records/shzh_shb.h"

#include <cmath>

#include "platform/ports.h"
#include "records/shb_grid.h"
#include "records/shb_read.h"
#include "records/shb_text.h"
#include "table/table_view.h"

namespace {

using records::Num;

constexpr int kDigits = 1, kDecimal = 3, kSignedDecimal = 4;
// Grid rows are 1-based: row 1 gives index 1, "后"; row 2 gives "前"; row 3 gives 0, "后-前".
const char* const kLabels[3] = {"后-前", "后", "前"};  // by grid row mod 3

std::string PageTitle(std::size_t page) { return "水准记录第" + records::Int(static_cast<int>(page) + 1) + "页 "; }

}  // namespace

// Rounds down, so the default 40 rows give 39, and no station's three rows are split across pages.
int CShzhShb::RowsPerPage() const { return 3 * (m_nTableRows / 3); }

bool CShzhShb::AddPage() {
  records::AppendPage(m_arrPages, RowsPerPage());
  return true;
}

void CShzhShb::Reset() {
  m_nLinesAbove = 2;
  m_nLinesBelow = 0;
  m_strTitle = kTitle;
  m_dPrintHeight = 3.0;
  m_nTableRows = 40;
  m_nLevellingMode = kLevelDoubleScale;
  m_bOmitDecimalPoint = 1;
  m_dStaffConstant = 301550.0;
  m_bDoubledReadings = 0;
  m_arrPages.clear();
  AddPage();
  m_bComputed = 0;
}

bool CShzhShb::SetupGrid(CTableView& g, int page, bool newTable) {
  const int rows = RowsPerPage();
  const bool single = m_nLevellingMode == kLevelSingleFace;
  // Single-face mode uses 6 columns; the three-row modes use 10.
  if (!g.NewTable(rows, single ? 6 : 10, m_strTitle, newTable)) return false;
  g.SetReadOnly(false, false, false);
  if (single) {
    g.SetColumnHeader(1, "后视点名", "", 1, 10);
    g.SetColumnHeader(2, "前视点名", "", 1, 10);
    g.SetColumnHeader(3, "后视读数", "( m )", 1, 10);
    g.SetColumnInputType(3, kSignedDecimal);
    g.SetColumnHeader(4, "前视读数", "( m )", 1, 10);
    g.SetColumnInputType(4, kSignedDecimal);
    g.SetColumnHeader(5, "高差", "( m )", 1, 10);
    g.SetColumnHeader(6, "备注", "", 1, 12);
  } else {
    const bool precise = m_nLevellingMode == kLevelPrecise;
    const std::string unit = m_bOmitDecimalPoint ? "( mm )" : "( m )";
    auto head = [&g](int c, const char* l1, const std::string& l2, const std::string& l3, int span) {
      g.SetColumnHeader(c, l1, l2, span, 4);
      g.SetColumnHeaderLines(c, l3, "");
    };
    g.SetColumnHeader(1, "测站编号", "", 1, 4);
    g.SetColumnHeader(2, "后视点名", "前视点名", 1, 4);
    head(3, "后尺下丝", "后尺上丝", "后视距", 1);
    head(4, "前尺下丝", "前尺上丝", "前视距", 1);
    head(5, "视距差d(m)", "∑d(m)", "测段长", 1);
    head(6, "方向", "及", "尺号", 1);
    if (precise) {
      head(7, "水准尺读数", "基 本", "分 划", 2);
      head(8, "", "辅 助", "分 划", 1);
      head(9, "K", " + 基 ", " - 辅 ", 1);
    } else {
      head(7, "水准尺读数", "黑 面", unit, 2);
      head(8, "", "红 面", unit, 1);
      head(9, "K + 黑", " - 红 ", unit, 1);
    }
    g.SetColumnHeader(10, "高差中数", "", 1, 4);
    // The four reading columns take whole digits when the decimal point is omitted and decimals
    // otherwise.
    for (int c : {3, 4, 7, 8}) g.SetColumnInputType(c, m_bOmitDecimalPoint ? kDigits : kDecimal);
  }
  g.m_nLinesAbove = m_nLinesAbove;
  g.m_nLineBelow = m_nLinesBelow;
  if (single) {
    records::LockAll(g, false);
    for (int r = 1; r <= rows; ++r) g.SetCellLocked(r, 5, true);
  } else {
    // Everything starts locked. Grid row r % 3 is 1 for a station's back row, 2 for its fore row
    // and 0 for its result row; the result row stays locked apart from the label column.
    records::LockAll(g, true);
    for (int r = 1; r <= rows; ++r) {
      const int p = r % 3;
      if (p == 1)
        g.SetCellLocked(r, 1, false);
      else
        g.SetCellNoBorder(r, 1, true);
      if (p != 0)
        for (int c : {2, 3, 4, 7, 8}) g.SetCellLocked(r, c, false);
      // The mean column keeps a border only on the first row, so the three rows show one cell.
      if (p != 1) g.SetCellNoBorder(r, 10, true);
    }
  }
  return LoadPageToGrid(g, page);
}

bool CShzhShb::LoadPageToGrid(CTableView& g, int page) {
  const CPage* pg = records::PageAt(m_arrPages, page);
  if (!pg) return false;
  records::PageToGrid(g, *pg, records::SameCell<CPage>);
  // Before a successful computation, stored results in locked cells are hidden.
  if (!m_bComputed)
    for (int r = 1; r <= g.GetRowCount(); ++r)
      for (int c = 1; c <= g.GetColCount(); ++c)
        if (g.IsCellLocked(r, c)) g.SetCellText(r, c, "");
  if (m_nLevellingMode != kLevelSingleFace)
    for (int r = 1; r <= g.GetRowCount(); ++r) g.SetCellText(r, 6, kLabels[r % 3]);
  return true;
}

bool CShzhShb::SavePageFromGrid(const CTableView& g, int page) {
  return records::SaveGridToPage(*this, g, page, records::SameCell<CPage>);
}

void CShzhShb::ClearResults(CTableView& g, int page) {
  // The fixed labels of column 6 ("后-前", "后", "前") stay.
  records::ClearLockedCells(*this, g, page, records::SameCell<CPage>, m_nLevellingMode != kLevelSingleFace ? 6 : 0);
}

// Page rows are 0-based: r % 3 == 2 is the result row, where every computed cell is cleared,
// including the sight distances in cells 2 and 3. The other rows hold only d, ∑d and the staff
// checks.
void CShzhShb::ClearComputedCells() {
  const bool single = m_nLevellingMode == kLevelSingleFace;
  for (CPage& pg : m_arrPages)
    for (int r = 0; r < pg.RowCount(); ++r) {
      if (single) {
        pg.At(r, 4).clear();
      } else if (r % 3 == 2) {
        for (int cell : {2, 3, 4, 6, 7, 8, 9}) pg.At(r, cell).clear();
      } else {
        pg.At(r, 4).clear();
        pg.At(r, 8).clear();
      }
    }
}

bool CShzhShb::Compute(const records::Decimals& dec, records::LegLog& legs) {
  m_bComputed = 0;
  // Results of an earlier computation, on every page, never outlive this one.
  ClearComputedCells();
  // Single-face mode rounds to the height decimals; the station modes keep the form's own units.
  const bool ok = m_nLevellingMode == kLevelSingleFace ? ComputeSingleFace(dec, legs) : ComputeStations(legs);
  if (ok) m_bComputed = 1;
  return ok;
}

bool CShzhShb::ComputeSingleFace(const records::Decimals& dec, records::LegLog& legs) {
  auto& msg = platform::Messages();
  std::string start, previousFore;
  records::Ratio sum;  // the section: the sum of the differences as shown, exactly
  int count = 0;
  for (std::size_t pi = 0; pi < m_arrPages.size(); ++pi) {
    CPage& pg = m_arrPages[pi];
    for (int r = 0; r < pg.RowCount(); ++r) {
      const std::string back = pg.Cell(r, 0), fore = pg.Cell(r, 1);
      // A row without both point names is skipped without a message.
      if (back.empty() || fore.empty()) continue;
      if (pg.Cell(r, 2).empty() || pg.Cell(r, 3).empty()) {
        msg.ShowMessage(PageTitle(pi) + back + "与" + fore + "之间数据输入不完整");
        return false;
      }
      records::Ratio reading[2] = {};
      for (int t = 0; t < 2; ++t) {
        const std::string& text = pg.Cell(r, 2 + t);
        const records::CellValue v = records::ReadNumberCell(text);
        if (!v.Ok()) {
          msg.ShowMessage(PageTitle(pi) + back + "与" + fore + (t == 0 ? "之间的后视读数“" : "之间的前视读数“") +
                          std::string(records::TrimBlanks(text)) + "”" + v.error + "！");
          return false;
        }
        reading[t] = v.exact;
      }
      pg.At(r, 4) = records::SignedFixedText(reading[0] - reading[1], dec.height, 4);
      // A named backsight starts a new section. A turning-point backsight must equal the last
      // foresight, which is carried across pages. So a first row whose backsight is a turning
      // point fails, because previousFore is still empty.
      if (!IsTurningPoint(back)) {
        start = back;
        // The sum re-reads the rounded text just written.
        sum = records::ExactNumber(pg.Cell(r, 4));
        count = 1;
      } else if (back != previousFore) {
        msg.ShowMessage(PageTitle(pi) + "第" + records::Int(r + 1) + "行后视点是转点,\n应该与前一站的前视点同名！");
        return false;
      } else {
        sum += records::ExactNumber(pg.Cell(r, 4));
        ++count;
      }
      previousFore = fore;
      // Each named foresight closes the section so far and logs start, end, summed difference and
      // set-up count.
      if (!IsTurningPoint(fore)) legs.push_back({start, fore, records::kLegHeight, 0, sum, records::Ratio(-1), count});
    }
  }
  return true;
}

bool CShzhShb::ComputeStations(records::LegLog& legs) {
  auto& msg = platform::Messages();
  const bool precise = m_nLevellingMode == kLevelPrecise;
  const bool omit = m_bOmitDecimalPoint != 0;
  // Every figure of a station in exact units of the readings (records/exact.h).
  using records::Ratio;
  using records::ExactNumber;
  // For double-scale staffs, a pair's constants are K and K + Δ: 4687 and 4787 with the point
  // omitted, or 4.687 and 4.787 m with it. Precise staffs have one constant, the setting, and Δ is
  // 0.
  const Ratio K = precise ? records::ExactSetting(m_dStaffConstant) : (omit ? Ratio(4687) : Ratio::Of(4687, 1000));
  const Ratio delta = precise ? Ratio(0) : (omit ? Ratio(100) : Ratio::Of(1, 10));
  const Ratio thousand(1000), ten(10), two(2);
  std::string start, previousFore;
  Ratio sum, length;  // the section: sums of the figures as shown, exactly
  Ratio sumD;
  int count = 0;
  // Readings as the form writes them in each mode.
  auto diffText = [&](const Ratio& v) {
    if (!omit) return records::TrimmedText(v);
    return records::SignedFixedText(v, 0, precise ? 6 : 4);
  };
  auto checkText = [&](const Ratio& c) {
    if (precise) return omit ? records::SignedFixedText(c, 0, 4) : records::TrimmedText(c * thousand);
    return records::SignedFixedText(omit ? c : c * thousand, 0, 4);
  };
  for (std::size_t pi = 0; pi < m_arrPages.size(); ++pi) {
    CPage& pg = m_arrPages[pi];
    const std::string title = PageTitle(pi);
    // Stations start every third row; a group whose first row has no station number is skipped.
    for (int r = 0; r + 2 < pg.RowCount(); r += 3) {
      const std::string station = pg.Cell(r, 0);
      if (station.empty()) continue;
      const std::string back = pg.Cell(r, 1), fore = pg.Cell(r + 1, 1);
      if (back.empty()) {
        msg.ShowMessage(title + station + "　测站的后视点不能为空！");
        return false;
      }
      if (fore.empty()) {
        msg.ShowMessage(title + station + "　测站的前视点不能为空！");
        return false;
      }
      // Every reading of the station, before anything is reduced.
      {
        const char* const black = precise ? "基本分划读数" : "黑面读数";
        const char* const red = precise ? "辅助分划读数" : "红面读数";
        const struct {
          int row, cell;
          std::string field;
        } readings[] = {
            {r, 2, "后尺下丝读数"}, {r + 1, 2, "后尺上丝读数"}, {r, 3, "前尺下丝读数"}, {r + 1, 3, "前尺上丝读数"},
            {r, 6, std::string("后尺") + black}, {r + 1, 6, std::string("前尺") + black},
            {r, 7, std::string("后尺") + red}, {r + 1, 7, std::string("前尺") + red},
        };
        // Reports the first unreadable reading by its field name and stops before anything of the
        // station is written.
        for (const auto& rd : readings) {
          const std::string& text = pg.Cell(rd.row, rd.cell);
          const records::CellValue v = records::ReadNumberCell(text);
          if (v.Ok()) continue;
          msg.ShowMessage(title + station + "　测站的" + rd.field + "“" + std::string(records::TrimBlanks(text)) + "”" +
                          v.error + "！");
          return false;
        }
      }
      // Sight distances from the stadia hairs.
      for (int cell : {2, 3}) {
        const std::string& lower = pg.Cell(r, cell);
        const std::string& upper = pg.Cell(r + 1, cell);
        if (lower.empty() || upper.empty()) {
          msg.ShowMessage(title + station + (cell == 2 ? "　测站的后视上、下丝读数不完整！" : "　测站的前视上、下丝读数不完整！"));
          return false;
        }
        // Example with the point omitted: lower 1832 and upper 1568 give 264, and 264 / 10 = 26.4
        // m. With the point, 1.832 − 1.568 = 0.264, and × 100 = 26.4 m.
        Ratio d = (ExactNumber(lower) - ExactNumber(upper)).Abs();
        d = omit ? d / ten : d * Ratio(100);
        if (precise && m_bDoubledReadings) d = d / two;
        pg.At(r + 2, cell) = records::FixedText(d, 1);
      }
      // Re-reads the distances rounded to 0.1 m, so d, ∑d and the station length agree with the
      // figures shown.
      const Ratio backDist = ExactNumber(pg.Cell(r + 2, 2)), foreDist = ExactNumber(pg.Cell(r + 2, 3));
      pg.At(r, 4) = records::FixedText(backDist - foreDist, 1);
      pg.At(r + 2, 4) = records::FixedText(backDist + foreDist, 1);
      // sumD is never reset, so ∑d runs across every station on every page, not per section.
      sumD += backDist - foreDist;
      pg.At(r + 1, 4) = records::FixedText(sumD, 1);

      // Black (basic) and red (auxiliary) height differences.
      for (int cell : {6, 7}) {
        const std::string& b = pg.Cell(r, cell);
        const std::string& f = pg.Cell(r + 1, cell);
        // A difference is written only when both readings of that column are present.
        pg.At(r + 2, cell) = !b.empty() && !f.empty() ? diffText(ExactNumber(b) - ExactNumber(f)) : std::string();
      }
      // Staff checks K + black − red; the second staff of a pair is K + Δ.
      Ratio kBack = K, kFore = K;
      for (int t = 0; t < 2; ++t) {
        Ratio& k = t == 0 ? kBack : kFore;
        const std::string& black = pg.Cell(r + t, 6);
        const std::string& red = pg.Cell(r + t, 7);
        if (black.empty() || red.empty()) {
          pg.At(r + t, 8).clear();
          continue;
        }
        // A check below −Δ/2 means this staff is the second of the pair. Example: K 4687, black
        // 1523, red 6310 give −100, which is below −50, so the check becomes 0 and this staff's
        // constant becomes 4787.
        Ratio c = k + ExactNumber(black) - ExactNumber(red);
        if (c < -delta / two) {
          c += delta;
          k += delta;
        }
        pg.At(r + t, 8) = checkText(c);
      }
      if (!pg.Cell(r, 8).empty() && !pg.Cell(r + 1, 8).empty()) {
        const Ratio d = ExactNumber(pg.Cell(r, 8)) - ExactNumber(pg.Cell(r + 1, 8));
        // The check difference is written only when both rows have a check.
        pg.At(r + 2, 8) = precise && !omit ? records::TrimmedText(d) : records::SignedFixedText(d, 0, 4);
      } else {
        pg.At(r + 2, 8).clear();
      }
      // Mean height difference.
      Ratio u;
      int n = 0;
      if (!pg.Cell(r + 2, 6).empty()) {
        u += ExactNumber(pg.Cell(r + 2, 6));
        n = 1;
      }
      if (!pg.Cell(r + 2, 7).empty()) {
        // The red difference is raised by the back constant and lowered by the fore constant. With
        // 4687 back and 4787 fore, the red difference is 100 below the black one until this adds
        // back kFore − kBack = 100.
        u += ExactNumber(pg.Cell(r + 2, 7)) - kBack + kFore;
        ++n;
      }
      if (n == 0) {
        // A station without staff readings has no height difference: counting it as
        // 0 m would close the section on a made-up value.
        pg.At(r + 2, 9).clear();
        msg.ShowMessage(title + station + (precise ? "　测站没有基本、辅助分划读数！" : "　测站没有黑、红面读数！"));
        return false;
      }
      Ratio mean = u / Ratio(n);
      if (precise) {
        if (m_bDoubledReadings) mean = mean / two;
        // With the point omitted, the mean is written × 10 with no decimals: a double-scale mean
        // of 264 mm is stored as 2640.
        pg.At(r + 2, 9) = omit ? records::SignedFixedText(mean * ten, 0) : records::TrimmedText(mean);
      } else {
        pg.At(r + 2, 9) = omit ? records::SignedFixedText(mean * ten, 0) : records::SignedFixedText(mean, 4);
      }
      // The section.
      const Ratio h = ExactNumber(pg.Cell(r + 2, 9)), l = ExactNumber(pg.Cell(r + 2, 4));
      if (!IsTurningPoint(back)) {
        start = back;
        sum = h;
        count = 1;
        length = l;
      } else if (back != previousFore) {
        msg.ShowMessage(title + station + "　测站的后视点是转点,\n应该与前一站的前视点同名！");
        return false;
      } else {
        sum += h;
        ++count;
        length += l;
      }
      previousFore = fore;
      if (!IsTurningPoint(fore)) {
        Ratio metres = sum;
        // Undoes the stored scale: 2640 / 10000 = 0.264 m for double-scale staffs. Precise
        // readings use the larger divisor.
        if (omit) metres = metres / Ratio(precise ? 1000000 : 10000);
        legs.push_back({start, fore, records::kLegHeight, 0, metres, length, count});
      }
    }
  }
  return true;
}
