/*
 * Builds the traverse book's grid and reduces its pages. Grid columns map onto the 15 page cells
 * through CellOfColumn. With directly typed distances it leaves out the vertical-circle cells 6–9;
 * otherwise it leaves out the observed height difference, cell 12. SetupGrid, LoadPageToGrid,
 * SavePageFromGrid and ClearResults all go through that mapping. Compute walks every page one
 * station block at a time, reads the typed cells as exact Ratio values, writes the reduced figures
 * back into the page and appends each distance and height leg to the caller's log. While
 * m_bComputed is 0, LoadPageToGrid blanks the result cells in the grid.
 */
#include "records/dx_shb.h"

#include <array>
#include <cmath>

#include "platform/ports.h"
#include "records/angle_mean.h"
#include "records/shb_grid.h"
#include "records/shb_read.h"
#include "records/shb_text.h"
#include "survey/angle.h"
#include "survey/geometry.h"
#include "table/table_view.h"

namespace {

using records::Ratio;

// Input types passed to SetColumnInputType: circle readings, distances, and heights that may carry
// a sign.
constexpr int kAngle = 5, kDecimal = 3, kSignedDecimal = 4;

}  // namespace

int CDxShb::RowsPerPage() { return records::SetRowsPerPage(m_nSets, m_nTableRows, m_bSetsRepaired); }

bool CDxShb::AddPage() {
  // The page gets RowsPerPage rows, so it always holds whole station blocks for the current 测回数
  // and 表格行数.
  records::AppendPage(m_arrPages, RowsPerPage());
  return true;
}

void CDxShb::Reset() {
  m_nSets = 2;
  m_nDistanceType = kDistanceDirect;
  m_nLinesAbove = 2;
  m_nLinesBelow = 0;
  m_strTitle = kTitle;
  m_dRefraction = 0.14;
  m_bVerticalFrom90 = 1;
  m_nTableRows = 40;
  m_dPrintHeight = 3.0;
  m_dEdmConstant = 0;
  m_dEdmScale = 0;
  m_arrPages.clear();
  // Reset leaves exactly one empty page and drops the computed flag, so no earlier result
  // survives.
  AddPage();
  m_bComputed = 0;
}

int CDxShb::GridColumns() const { return m_nDistanceType == kDistanceDirect ? 11 : 14; }

// For direct distances, columns 1–6 give cells 0–5 and columns 7–11 give cells 10–14 (column 9 →
// cell 12, observed height difference). Otherwise columns 1–12 give cells 0–11 and columns 13–14
// give cells 13–14. Column 0 and anything past the last column give -1.
int CDxShb::CellOfColumn(int col) const {
  if (col < 1) return -1;
  if (m_nDistanceType == kDistanceDirect) {
    if (col <= 6) return col - 1;
    return col <= 11 ? col + 3 : -1;
  }
  if (col <= 12) return col - 1;
  return col <= 14 ? col : -1;
}

// A 测回数 below 1 is taken as 2 here, as in Compute, so the block size is never zero.
int CDxShb::BlockPosition(int row) const { return records::BlockPos(row, 2 * (m_nSets < 1 ? 2 : m_nSets)); }

bool CDxShb::SetupGrid(CTableView& g, int page, bool newTable) {
  const int rows = RowsPerPage();
  const int cols = GridColumns();
  if (!g.NewTable(rows, cols, m_strTitle, newTable)) return false;
  g.SetReadOnly(false, false, false);
  const bool direct = m_nDistanceType == kDistanceDirect;
  // The third argument is how many columns the upper header spans: 水平角 covers columns 3–6, and 距离
  // covers two columns.
  g.SetColumnHeader(1, "测站名", "仪高", 1, 4);
  g.SetColumnTip(1, "测站名必须输入，否则会忽略该站的计算而不作提示");
  g.SetColumnHeader(2, "照准点", "", 1, 4);
  g.SetColumnHeader(3, "水平角(°' \")", "盘左读数", 4, 4);
  g.SetColumnInputType(3, kAngle);
  g.SetColumnHeader(4, "", "盘右读数", 1, 4);
  g.SetColumnInputType(4, kAngle);
  g.SetColumnHeader(5, "", "2C(\")", 1, 4);
  g.SetColumnHeader(6, "", "角值", 1, 4);
  if (direct) {
    g.SetColumnHeader(7, "距离( m )", "平距", 2, 4);
    g.SetColumnInputType(7, kDecimal);
    g.SetColumnTip(7, "可在项目设置中更改为斜距或视距");
    g.SetColumnHeader(8, "", "平均距离", 1, 4);
    g.SetColumnHeader(9, "高差( m )", "观测高差", 3, 4);
    g.SetColumnInputType(9, kSignedDecimal);
    g.SetColumnTip(9, "可在项目设置中更改为按垂直角计算");
    g.SetColumnHeader(10, "", "目标高", 1, 4);
    g.SetColumnInputType(10, kSignedDecimal);
    g.SetColumnHeader(11, "", "平均高差", 1, 4);
  } else {
    g.SetColumnHeader(7, "垂直角(°' \")", "盘左读数", 4, 4);
    g.SetColumnInputType(7, kAngle);
    g.SetColumnHeader(8, "", "盘右读数", 1, 4);
    g.SetColumnInputType(8, kAngle);
    g.SetColumnHeader(9, "", "i(\")", 1, 4);
    g.SetColumnHeader(10, "", "角值", 1, 4);
    g.SetColumnHeader(11, "距离( m )", m_nDistanceType == kDistanceSlope ? "斜距" : "视距", 2, 4);
    g.SetColumnInputType(11, kDecimal);
    g.SetColumnTip(11, "可在项目设置中更改距离类型");
    g.SetColumnHeader(12, "", "平均距离", 1, 4);
    g.SetColumnHeader(13, "高差( m )", "目标高", 2, 4);
    g.SetColumnInputType(13, kSignedDecimal);
    g.SetColumnHeader(14, "", "平均高差", 1, 4);
  }
  g.m_nLinesAbove = m_nLinesAbove;
  g.m_nLineBelow = m_nLinesBelow;

  // Everything starts locked, and only typed cells are unlocked. Station, instrument height,
  // targets and target height exist only on the first two rows of a block; the circle readings and
  // distances exist on every row.
  records::LockAll(g, true);
  for (int r = 1; r <= rows; ++r) {
    const int p = BlockPosition(r);
    const bool firstTwo = p == 1 || p == 2;
    if (firstTwo) {
      g.SetCellLocked(r, 1, false);
      g.SetCellLocked(r, 2, false);
    }
    g.SetCellLocked(r, 3, false);
    g.SetCellLocked(r, 4, false);
    if (direct) {
      g.SetCellLocked(r, 7, false);
      g.SetCellLocked(r, 9, false);
      if (firstTwo) g.SetCellLocked(r, 10, false);
    } else {
      g.SetCellLocked(r, 7, false);
      g.SetCellLocked(r, 8, false);
      g.SetCellLocked(r, 11, false);
      if (firstTwo) g.SetCellLocked(r, 13, false);
    }
    // The station and mean-angle columns draw no border below the block's first row, so each reads
    // as one cell for the whole block.
    if (p != 1) {
      g.SetCellNoBorder(r, 1, true);
      g.SetCellNoBorder(r, 6, true);
    }
    // From the fourth row of a block on, these columns draw no border.
    if (p != 1 && p != 2 && p != 3) {
      for (int c : direct ? std::array<int, 3>{8, 10, 11} : std::array<int, 3>{10, 12, 14}) g.SetCellNoBorder(r, c, true);
    }
  }
  // The layout depends only on the settings; the page's texts come in afterwards.
  return LoadPageToGrid(g, page);
}

bool CDxShb::LoadPageToGrid(CTableView& g, int page) {
  const CPage* pg = records::PageAt(m_arrPages, page);
  if (!pg) return false;
  records::PageToGrid(g, *pg, [this](int c) { return CellOfColumn(c); });
  // Result cells of a page that was not reduced by a finished Compute are emptied in the grid. The
  // page cells keep any partial figures.
  if (!m_bComputed) ClearResults(g, page);
  return true;
}

bool CDxShb::SavePageFromGrid(const CTableView& g, int page) {
  return records::SaveGridToPage(*this, g, page, [this](int c) { return CellOfColumn(c); });
}

void CDxShb::ClearResults(CTableView& g, int page) {
  records::ClearLockedCells(*this, g, page, [this](int c) { return CellOfColumn(c); });
}

void CDxShb::ClearComputedCells() {
  const int block = 2 * (m_nSets < 1 ? 2 : m_nSets);
  for (CPage& pg : m_arrPages)
    for (int r = 0; r < pg.RowCount(); ++r) {
      // These are the 2C, mean angle, index error, vertical angle, mean distance and mean height
      // difference cells, the ones Compute writes.
      for (int cell : {4, 5, 8, 9, 11, 14}) pg.At(r, cell).clear();
      if (r % block >= 2) pg.At(r, 1).clear();  // target names copied into the later sets
    }
}

bool CDxShb::Compute(const records::Decimals& dec, records::LegLog& legs) {
  using records::CellValue;
  // The flag drops before anything is cleared. On any early return below, the pages keep the
  // figures written so far but the grid hides them. Legs already appended stay in `legs`.
  m_bComputed = 0;
  // Results of an earlier computation, on every page, never outlive this one.
  ClearComputedCells();
  auto& msg = platform::Messages();
  const int s = m_nSets < 1 ? 2 : m_nSets;
  const int block = 2 * s;
  const bool direct = m_nDistanceType == kDistanceDirect;
  // Legs carry the figures the page shows, exactly: the summary rounds them once more
  // only where it shows fewer decimals.
  auto leg = [&legs](const std::string& from, const std::string& to, int kind, const Ratio& d, const Ratio& h,
                     const Ratio& len) { legs.push_back({from, to, kind, d, h, len, 1}); };
  for (std::size_t pi = 0; pi < m_arrPages.size(); ++pi) {
    CPage& pg = m_arrPages[pi];
    const std::string title = "导线记录第" + records::Int(static_cast<int>(pi) + 1) + "页 ";
    // Trailing rows too few for a whole block are not reduced.
    for (int f = 0; f + block <= pg.RowCount(); f += block) {
      // References into rows f and f+1, which the loop below never resizes.
      const std::string& station = pg.Cell(f, 0);
      // A block without a station name is skipped without a message, as the column tip says.
      if (station.empty()) continue;
      const std::array<const std::string*, 2> targets = {&pg.Cell(f, 1), &pg.Cell(f + 1, 1)};
      auto target = [&targets](std::size_t t) -> const std::string& { return *targets[t]; };
      if (target(0).empty() || target(1).empty()) {
        msg.ShowMessage(title + station + "　测站的目标点不能为空！");
        return false;
      }
      // A cell the computation cannot read stops it, naming the station and the field.
      auto read = [&](const std::string& text, bool angle, const std::string& what, CellValue* out) {
        *out = angle ? records::ReadAngleCell(text) : records::ReadNumberCell(text);
        if (out->Ok()) return true;
        msg.ShowMessage(title + station + "　测站" + what + "“" + std::string(records::TrimBlanks(text)) + "”" +
                        out->error + "！");
        return false;
      };
      auto setField = [&](std::size_t t, int k, const char* field) {
        return "照准" + target(t) + "第" + records::Int(k + 1) + "测回的" + field;
      };
      // The instrument height is typed on the block's second row, under the station name; the
      // target heights are typed on the first two rows.
      const std::string& iText = pg.Cell(f + 1, 0);
      CellValue iCell;
      if (!read(iText, false, "的仪高", &iCell)) return false;
      const double i = iCell.value;
      const std::array<const std::string*, 2> vTexts = {&pg.Cell(f, 13), &pg.Cell(f + 1, 13)};
      auto vText = [&vTexts](std::size_t t) -> const std::string& { return *vTexts[t]; };
      std::array<double, 2> vHeight{};
      std::array<Ratio, 2> vExact{};
      for (std::size_t t = 0; t < 2; ++t) {
        CellValue v;
        if (!read(vText(t), false, "照准" + target(t) + "的目标高", &v)) return false;
        vHeight[t] = v.value;
        vExact[t] = v.exact;
      }
      records::AngleMean horizontal;
      std::array<records::AngleMean, 2> vertical;
      std::array<Ratio, 2> dSum{}, hSum{};
      std::array<int, 2> dCount{}, hCount{};
      // Set k occupies rows f+2k and f+2k+1, one row for each target.
      for (int k = 0; k < s; ++k) {
        const int c = f + 2 * k;
        if (k > 0) {
          // The target names are copied into the later sets so that each row of the page names its
          // target; ClearComputedCells removes these copies again.
          pg.At(c, 1) = target(0);
          pg.At(c + 1, 1) = target(1);
        }
        const std::string* h[4] = {&pg.Cell(c, 2), &pg.Cell(c, 3), &pg.Cell(c + 1, 2), &pg.Cell(c + 1, 3)};
        // A set with all four horizontal readings is reduced, and a set with none is skipped. Any
        // other count stops the computation with a message.
        const int present = !h[0]->empty() + !h[1]->empty() + !h[2]->empty() + !h[3]->empty();
        if (present == 4) {
          std::array<Ratio, 4> a{};
          for (std::size_t n = 0; n < 4; ++n) {
            CellValue v;
            if (!read(*h[n], true, setField(n / 2, k, n % 2 == 0 ? "水平角盘左读数" : "水平角盘右读数"), &v))
              return false;
            a[n] = v.exact;
          }
          const Ratio &L1 = a[0], &R1 = a[1], &L2 = a[2], &R2 = a[3];
          // 2C is written on each target's row. The set angle averages the face-left and
          // face-right differences, and horizontal.Add averages the sets around the first set.
          pg.At(c, 4) = records::SecondsText(records::TwoC(L1, R1), dec.angle);
          pg.At(c + 1, 4) = records::SecondsText(records::TwoC(L2, R2), dec.angle);
          horizontal.Add(records::SetAngle(L1, R1, L2, R2));
        } else if (present > 0) {
          msg.ShowMessage(title + station + " 测站的第" + records::Int(k + 1) + "测回数据不全");
          return false;
        }
        for (int t = 0; t < 2 && !direct; ++t) {
          const auto ti = static_cast<std::size_t>(t);
          const std::string& vl = pg.Cell(c + t, 6);
          const std::string& vr = pg.Cell(c + t, 7);
          if (!vl.empty() && !vr.empty()) {
            CellValue l, r;
            if (!read(vl, true, setField(ti, k, "垂直角盘左读数"), &l) ||
                !read(vr, true, setField(ti, k, "垂直角盘右读数"), &r))
              return false;
            const Ratio &VL = l.exact, &VR = r.exact;
            const Ratio two(2), quarter(records::kCircle / 4);  // 90°
            // Index error is (VL + VR − 360°) / 2. The vertical angle is the mean of (VR − 270°)
            // and (90° − VL). For VL = 85°, VR = 275°: index error 0 and angle (5° + 5°) / 2 = 5°.
            pg.At(c + t, 8) = records::SecondsText((VL + VR - records::kCircle) / two, dec.angle);
            vertical[ti].AddPlain(((VR - 3 * quarter) + (quarter - VL)) / two);
          } else if (!vl.empty() || !vr.empty()) {
            msg.ShowMessage(title + station + " 测站的垂直角第" + records::Int(k + 1) + "测回数据不全");
            return false;
          }
        }
        for (int t = 0; t < 2; ++t) {
          const auto ti = static_cast<std::size_t>(t);
          const std::string& d = pg.Cell(c + t, 10);
          // Distances of all sets are summed for each target; a set without a distance adds
          // nothing to the mean.
          if (!d.empty()) {
            CellValue v;
            if (!read(d, false, setField(ti, k, "距离"), &v)) return false;
            dSum[ti] += v.exact;
            ++dCount[ti];
          }
          if (direct && !iText.empty()) {
            const std::string& dh = pg.Cell(c + t, 12);
            if (!dh.empty() && !vText(ti).empty()) {
              CellValue v;
              if (!read(dh, false, setField(ti, k, "观测高差"), &v)) return false;
              // Height difference is observed difference + instrument height − target height:
              // 1.200 + 1.500 − 1.700 = 1.000.
              hSum[ti] += v.exact + iCell.exact - vExact[ti];
              ++hCount[ti];
            }
          }
        }
      }
      // The mean angle goes on the block's first row and stays empty when no set was complete.
      pg.At(f, 5) = horizontal.Count() > 0 ? records::AngleText(horizontal.Mean(), dec.angle) : "";

      std::array<Ratio, 2> D{};
      for (int t = 0; t < 2; ++t) {
        const auto ti = static_cast<std::size_t>(t);
        const int row = f + t;
        if (dCount[ti] == 0) continue;
        if (direct) {
          const Ratio S = dSum[ti] / Ratio(dCount[ti]);
          // D = S·(1 + scale) + constant, exactly. With S = 100, a scale of 10 ppm (0.00001) and a
          // constant of 0.002 m, D = 100.001 + 0.002 = 100.003.
          D[ti] = S * records::ExactSetting(m_dEdmScale) + records::ExactSetting(m_dEdmConstant) + S;
          pg.At(row, 11) = records::FixedText(D[ti], dec.dist);
          leg(station, target(ti), records::kLegDistance, D[ti], 0, D[ti]);
        }
      }
      if (direct) {
        for (int t = 0; t < 2; ++t) {
          const auto ti = static_cast<std::size_t>(t);
          if (hCount[ti] == 0) continue;
          const Ratio exactH = hSum[ti] / Ratio(hCount[ti]);
          pg.At(f + t, 14) = records::FixedText(exactH, dec.height);
          // A height leg carries the reduced distance of the same target, or 0 when that target
          // has no distance.
          leg(station, target(ti), records::kLegHeight, 0, exactH, dCount[ti] > 0 ? D[ti] : Ratio(0));
        }
        // Direct distances have no vertical angles, so the block ends here.
        continue;
      }
      for (int t = 0; t < 2; ++t) {
        const auto ti = static_cast<std::size_t>(t);
        const int row = f + t;
        if (vertical[ti].Count() == 0) continue;
        Ratio exactAlpha = vertical[ti].PlainMean();
        // With 90-盘左 off, the angle's sign is turned.
        if (!m_bVerticalFrom90) exactAlpha = -exactAlpha;
        const double alpha = records::MicroToRadians(exactAlpha);
        // Like every other figure of the book, one that shows zero has no sign.
        const std::string shown = records::AngleText(exactAlpha.Abs(), dec.angle);
        // For example, −0.4″ shown with 0 decimals reads "  0 00 00", so no minus is put before
        // it.
        const bool zero = shown.find_first_of("123456789") == std::string::npos;
        pg.At(row, 9) = (exactAlpha.Negative() && !zero ? "-" : "") + shown;
        // Without a distance, only the vertical angle is written for this target.
        if (dCount[ti] == 0) continue;
        const Ratio exactS = dSum[ti] / Ratio(dCount[ti]);
        const double S = exactS.ToDouble();
        const double v = vHeight[ti];
        double d = 0, h = 0;
        Ratio exactD;
        if (m_nDistanceType == kDistanceSlope) {
          // Only slope distances get the EDM constants. The stadia branch reduces S by cos²α.
          const double S2 = S * m_dEdmScale + m_dEdmConstant + S;
          survey::TrigHeightFromSlope(alpha, S2, i, v, m_dRefraction, &d, &h);
          exactD = records::ExactBinary(d);
        } else {
          d = S * std::cos(alpha) * std::cos(alpha);
          survey::TrigHeightFromHorizontal(alpha, d, i, v, m_dRefraction, &h);
          // A level sight reduces nothing: the stadia mean is the distance, exactly.
          exactD = exactAlpha == Ratio(0) ? exactS : records::ExactBinary(d);
        }
        pg.At(row, 11) = records::FixedText(exactD, t == 0 ? dec.dist : 3);
        leg(station, target(ti), records::kLegDistance, exactD, 0, 0);
        // A height difference needs both the instrument height and this target's height.
        if (!iText.empty() && !vText(ti).empty()) {
          const Ratio exactH = records::ExactBinary(h);
          pg.At(row, 14) = records::FixedText(exactH, t == 0 ? dec.height : 3);
          leg(station, target(ti), records::kLegHeight, 0, exactH, exactD);
        }
      }
    }
  }
  // The flag is set only when every page has been reduced without a message.
  m_bComputed = 1;
  return true;
}
